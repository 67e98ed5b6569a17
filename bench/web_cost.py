"""Not a test: what the web pages cost in Debian's chromium, headless.

The pages are served from build/web by python's static server; chromium is
driven through its DevTools protocol (web/tests/cdp.py), which also tells the
CPU time of each of its processes (SystemInfo.getProcessInfo). For each run:
the loader's page from the start of its run to its end (the renderer's and
the GPU process's CPU over the run's wall time), then appgen's page left at
its menu for 10 s, waiting for a key with the cursor blinking; then, for
the floor of the browser's own cost of a frame, a bare page whose 720x400
canvas has one cell put as often as the cursor blinks (8.75 times a second).

    python3 bench/web_cost.py [--web build/web] [--runs 3] [--idle 10]
"""

import argparse
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "tests"))
import cdp  # noqa: E402

TIMEOUT = 60


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_by_type(browser):
    """Seconds of CPU so far of chromium's processes, summed by their type."""
    times = {}
    for process in browser.send("SystemInfo.getProcessInfo")["processInfo"]:
        times[process["type"]] = times.get(process["type"], 0.0) + process["cpuTime"]
    return times


def spent(before, after, kind):
    return after.get(kind, 0.0) - before.get(kind, 0.0)


def loader_run(browser, page, url):
    page.navigate(url)
    page.wait_for("window.kavren && kavren.state === 'running'", timeout=TIMEOUT, poll=0.005)
    before = cpu_by_type(browser)
    start = time.monotonic()
    page.wait_for("window.kavren && kavren.state === 'ended'", timeout=TIMEOUT, poll=0.05)
    wall = time.monotonic() - start
    after = cpu_by_type(browser)
    lasted = page.evaluate("kavren.runEndMs - kavren.runStartMs")
    frames = page.evaluate("kavren.frames")
    return wall, lasted, spent(before, after, "renderer"), spent(before, after, "GPU"), frames


def appgen_idle(browser, page, url, seconds):
    page.navigate(url)
    page.wait_for("window.kavren && kavren.state === 'key'", timeout=TIMEOUT)
    time.sleep(1)  # the page's own start settled
    frames = page.evaluate("kavren.frames")
    before = cpu_by_type(browser)
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    after = cpu_by_type(browser)
    frames = page.evaluate("kavren.frames") - frames
    return wall, spent(before, after, "renderer"), spent(before, after, "GPU"), frames


# The floor: chromium's own cost of a small change of a canvas, at the blink's rate.
BARE = ("data:text/html,<body style='background:%23000'><canvas id=c width=720 height=400 "
        "style='width:960px;height:533px;image-rendering:pixelated'></canvas><script>"
        "const x=document.getElementById('c').getContext('2d',{alpha:false});"
        "const d=x.createImageData(720,400);let on=false;"
        "setInterval(()=>{on=!on;for(let i=0;i<d.data.length;i+=4){d.data[i]=on?255:0;d.data[i+3]=255;}"
        "x.putImageData(d,0,0,100,100,9,16);},1000/8.75);</script>")


def bare_canvas(browser, page, seconds):
    page.navigate(BARE)
    time.sleep(1)
    before = cpu_by_type(browser)
    start = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - start
    after = cpu_by_type(browser)
    return wall, spent(before, after, "renderer"), spent(before, after, "GPU")


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", default=os.path.join(root, "build", "web"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--idle", type=float, default=10.0)
    args = parser.parse_args()
    for name in ("loader.html", "appgen.html"):
        if not os.path.exists(os.path.join(args.web, name)):
            sys.exit("%s has no %s: build the pages first (bash web/build.sh)" % (args.web, name))
    port = free_port()
    server = subprocess.Popen([sys.executable, "-m", "http.server", str(port), "--bind", "127.0.0.1"],
                              cwd=args.web, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or server.poll() is not None:
                    sys.exit("the static server did not start")
                time.sleep(0.05)
        base = "http://127.0.0.1:%d/" % port
        print("| run | loader's run | renderer CPU | GPU process CPU | both, of wall | frames "
              "| appgen idle: renderer + GPU | of wall | frames | bare canvas: of wall |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for run in range(1, args.runs + 1):
            browser = cdp.Chromium(width=1280, height=800)
            try:
                page = browser.open_page()
                wall, lasted, renderer, gpu, frames = loader_run(browser, page, base + "loader.html")
                idle_wall, idle_renderer, idle_gpu, idle_frames = appgen_idle(browser, page, base + "appgen.html",
                                                                              args.idle)
                bare_wall, bare_renderer, bare_gpu = bare_canvas(browser, page, args.idle)
            finally:
                browser.close()
            print("| %d | %.1f ms | %.1f ms | %.1f ms | %.2f%% | %d | %.1f + %.1f ms | %.2f%% | %d | %.2f%% |" % (
                run, lasted, renderer * 1000, gpu * 1000, 100 * (renderer + gpu) / wall, frames,
                idle_renderer * 1000, idle_gpu * 1000, 100 * (idle_renderer + idle_gpu) / idle_wall, idle_frames,
                100 * (bare_renderer + bare_gpu) / bare_wall))
            sys.stdout.flush()
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
