"""Not a test: what the web pages cost in Debian's chromium, headless.

The pages are served from build/web by python's static server; chromium is
driven through its DevTools protocol (web/tests/cdp.py), which also tells the
CPU time of each of its processes (SystemInfo.getProcessInfo, in 10 ms
ticks) and of the page's main thread (Performance.getMetrics). Every process
of each kind counts: all renderers (the browser's own interface has one too)
and the GPU process, where the compositor draws the frames. The browser's own
start (its interface's renderer loads for a second or so after the first
page) is let pass first: the measuring begins once chromium is quiet.

For each run: the loader's page from the start of its run to its end, then
appgen's page left at its menu, waiting for a key with the cursor blinking;
then the floor, chromium's own cost, on bare pages with the same canvas as
the page (720x400, scaled to 960x720, the same context): nothing changing at
all; one 9x16 cell put 8.75 times a second (the cursor's blink); the whole
canvas put 25 times a second (about the loader's rate of frames). The bare
puts are also measured on a plain context (not desynchronized), as the page
had it before.

With --threads, each of those is measured once more under chromium's
tracing (which costs something itself) and the CPU of the main thread, the
compositor thread and the rest of the page's renderer, and of the GPU
process's display compositor, is given per frame drawn.

    python3 bench/web_cost.py [--web build/web] [--runs 3] [--idle 10] [--threads]
"""

import argparse
import collections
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


class Window:
    """CPU of the renderers, the GPU process and the page's main thread
    over a stretch of wall time."""

    tracing = False  # the next windows measured under tracing as well

    def __init__(self, browser, page):
        self.browser, self.page = browser, page
        self.traced = Window.tracing
        if self.traced:
            browser.send("Tracing.start", {"categories": "toplevel,__metadata", "transferMode": "ReportEvents"})
        self.before, self.main_before = cpu_by_type(browser), self.main_thread()
        self.start = time.monotonic()

    def main_thread(self):
        metrics = self.page.send("Performance.getMetrics")["metrics"]
        return next((m["value"] for m in metrics if m["name"] == "ThreadTime"), 0.0)

    def end(self):
        self.wall = time.monotonic() - self.start
        after = cpu_by_type(self.browser)
        self.renderer = after.get("renderer", 0.0) - self.before.get("renderer", 0.0)
        self.gpu = after.get("GPU", 0.0) - self.before.get("GPU", 0.0)
        self.main = self.main_thread() - self.main_before
        if self.traced:
            self.threads = thread_times(self.browser)
        return self

    def share(self):
        return 100 * (self.renderer + self.gpu) / self.wall


def wait_quiet(browser, timeout=TIMEOUT):
    """Until chromium's renderers and GPU process spend at most a tick in a
    second (the browser's own start over); false if they never do."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        times = cpu_by_type(browser)
        now = times.get("renderer", 0.0) + times.get("GPU", 0.0)
        if last is not None and now - last <= 0.011:
            return True
        last = now
        time.sleep(1)
    return False


def loader_run(browser, page, url):
    page.navigate(url)
    page.wait_for("window.kavren && kavren.state === 'running'", timeout=TIMEOUT, poll=0.005)
    window = Window(browser, page)
    page.wait_for("window.kavren && kavren.state === 'ended'", timeout=TIMEOUT, poll=0.05)
    window.end()
    window.lasted = page.evaluate("kavren.runEndMs - kavren.runStartMs")
    window.frames = page.evaluate("kavren.frames")
    return window


def appgen_idle(browser, page, url, seconds):
    page.navigate(url)
    page.wait_for("window.kavren && kavren.state === 'key'", timeout=TIMEOUT)
    time.sleep(1)  # the page's own start settled
    frames = page.evaluate("kavren.frames")
    window = Window(browser, page)
    time.sleep(seconds)
    window.end()
    window.frames = page.evaluate("kavren.frames") - frames
    return window


# The floor: bare pages with the page's canvas, scaled as on a 1280x800
# window. Two pictures made beforehand, put in turn: no work of the page's
# own per frame but the put.
def bare_page(put, every_ms, options):
    script = ("const x=document.getElementById('c').getContext('2d',%s);"
              "const p=[0,255].map((v)=>{const d=new ImageData(720,400);"
              "for(let i=0;i<d.data.length;i+=4){d.data[i]=v;d.data[i+3]=255;}return d;});"
              "let n=0;x.putImageData(p[0],0,0);window.frames_put=0;" % options)
    if put:
        script += "setInterval(()=>{n^=1;x.putImageData(p[n],0,0,%s);window.frames_put++;},%s);" % (put, every_ms)
    return ("data:text/html,<body style='background:%23000'><canvas id=c width=720 height=400 "
            "style='width:960px;height:720px;image-rendering:pixelated'></canvas><script>" + script + "</script>")


PAGE_CONTEXT = "{alpha:false,desynchronized:true}"
PLAIN_CONTEXT = "{alpha:false}"
CELL = "100,96,9,16"
WHOLE = "0,0,720,400"
FLOORS = [
    ("nothing changes", bare_page(None, 0, PAGE_CONTEXT)),
    ("one cell 8.75/s", bare_page(CELL, "1000/8.75", PAGE_CONTEXT)),
    ("whole canvas 25/s", bare_page(WHOLE, "40", PAGE_CONTEXT)),
    ("one cell 8.75/s, plain context", bare_page(CELL, "1000/8.75", PLAIN_CONTEXT)),
    ("whole canvas 25/s, plain context", bare_page(WHOLE, "40", PLAIN_CONTEXT)),
]


def bare(browser, page, url, seconds):
    page.navigate(url)
    page.wait_for("document.readyState === 'complete'", timeout=TIMEOUT)
    time.sleep(1)
    frames = page.evaluate("window.frames_put || 0")
    window = Window(browser, page)
    time.sleep(seconds)
    window.end()
    window.frames = page.evaluate("window.frames_put || 0") - frames
    return window


# Tracing: the top-level tasks of each thread (category toplevel), their
# thread time summed.
THREADS = [("main", "Renderer", "CrRendererMain"), ("compositor", "Renderer", "Compositor"),
           ("renderer, other", "Renderer", None), ("display compositor", "GPU Process", "VizCompositorThread"),
           ("GPU process, other", "GPU Process", None), ("interface renderer", "WebUI Top Renderer", None)]


def thread_times(browser):
    browser.send("Tracing.end")
    browser.wait_event("Tracing.tracingComplete", timeout=TIMEOUT)
    events = [e for chunk in browser.events("Tracing.dataCollected") for e in chunk["value"]]
    with browser._cond:
        browser._events = [e for e in browser._events if e["method"] != "Tracing.dataCollected"]
    process, thread = {}, {}
    for e in events:
        if e.get("ph") == "M" and e["name"] == "process_name":
            process[e["pid"]] = e["args"]["name"]
        elif e.get("ph") == "M" and e["name"] == "thread_name":
            thread[(e["pid"], e["tid"])] = e["args"]["name"]
    tasks = collections.defaultdict(list)
    for e in events:
        if e.get("ph") == "X" and e.get("cat") == "toplevel" and "tdur" in e:
            tasks[(e["pid"], e["tid"])].append(e)
    spent = collections.Counter()
    for key, runs in tasks.items():
        runs.sort(key=lambda e: e["ts"])
        end = -1
        for e in runs:
            if e["ts"] < end:
                continue  # nested in the one before
            end = e["ts"] + e["dur"]
            for label, kind, name in THREADS:
                if process.get(key[0]) == kind and (name is None or thread.get(key) == name):
                    spent[label] += e["tdur"] / 1000.0
                    break
    return spent


def print_threads(rows):
    print()
    print("| under tracing, CPU ms a frame (no frames: in all) | frames | "
          + " | ".join(t[0] for t in THREADS) + " |")
    print("|---|---|" + "---|" * len(THREADS))
    for name, window in rows:
        frames = max(window.frames, 1)
        print("| %s | %d | %s |" % (name, window.frames,
                                    " | ".join("%.2f" % (window.threads[t[0]] / frames) for t in THREADS)))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", default=os.path.join(root, "build", "web"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--threads", action="store_true")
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
        print("| run | loader's run | renderer + GPU process | of wall | main thread | frames "
              "| appgen idle: renderer + GPU | of wall | main thread | frames | "
              + " | ".join("%s: of wall" % name for name, _ in FLOORS) + " |")
        print("|---|---|---|---|---|---|---|---|---|---|" + "---|" * len(FLOORS))
        thread_rows = []
        for run in range(1, args.runs + 1):
            browser = cdp.Chromium(width=1280, height=800)
            try:
                page = browser.open_page()
                page.send("Performance.enable")
                page.navigate("about:blank")
                if not wait_quiet(browser):
                    print("(chromium never fell quiet before the run)")
                loader = loader_run(browser, page, base + "loader.html")
                idle = appgen_idle(browser, page, base + "appgen.html", args.idle)
                floors = [bare(browser, page, url, args.idle) for _, url in FLOORS]
                if args.threads and run == 1:
                    Window.tracing = True
                    thread_rows.append(("loader's run", loader_run(browser, page, base + "loader.html")))
                    thread_rows.append(("appgen idle", appgen_idle(browser, page, base + "appgen.html", args.idle)))
                    thread_rows += [(name, bare(browser, page, url, args.idle)) for name, url in FLOORS]
            finally:
                Window.tracing = False
                browser.close()
            print("| %d | %.1f ms | %.0f + %.0f ms | %.2f%% | %.0f ms | %d | %.0f + %.0f ms | %.2f%% | %.0f ms | %d | %s |" % (
                run, loader.lasted, loader.renderer * 1000, loader.gpu * 1000, loader.share(), loader.main * 1000,
                loader.frames, idle.renderer * 1000, idle.gpu * 1000, idle.share(), idle.main * 1000, idle.frames,
                " | ".join("%.2f%%" % w.share() for w in floors)))
            sys.stdout.flush()
        if thread_rows:
            print_threads(thread_rows)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
