"""Both pages in Debian's chromium, headless, as a visitor uses them.

The pages are served from build/web by python's own static server on a free
loopback port. Keys go in as the browser's own key events (DevTools Input
domain), pasted text as a paste event. What the canvas shows is read back dot
for dot and compared with the renderer's pictures of the same state, drawn on
the headless host for the same key codes (web_expected_frames). The files the
page hands over as downloads are compared byte for byte with the files the
terminal host writes for the same keys, and with the bytes the form's format
gives.

    python3 browser_test.py --web build/web --bin build/bin [--out DIR] [unittest args]
"""

import argparse
import base64
import fcntl
import os
import pty
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import marionette  # noqa: E402

WIDTH, HEIGHT = 720, 400
TIMEOUT = 60  # seconds for anything to appear, however loaded the machine is
ARGS = None

# Keys as the PC keyboard gives them to getch (the BIOS's codes): Enter,
# Backspace and Tab as ASCII, the cursor keys as 0 and their scan code.
BIOS = {"Enter": [13], "Backspace": [8], "Tab": [9], "ArrowUp": [0, 72], "ArrowDown": [0, 80],
        "ArrowLeft": [0, 75]}
# The same keys as a terminal (xterm) sends them.
TERMINAL = {"Enter": b"\r", "Backspace": b"\x7f", "Tab": b"\t", "ArrowUp": b"\x1b[A",
            "ArrowDown": b"\x1b[B", "ArrowLeft": b"\x1b[D"}
# The DOM's code of each named key, as a keyboard reports it.
DOM_CODE = {"Enter": "Enter", "Backspace": "Backspace", "Tab": "Tab", "ArrowUp": "ArrowUp",
            "ArrowDown": "ArrowDown", "ArrowLeft": "ArrowLeft"}
# Characters beyond ASCII in the scripts, and their code page 437 codes.
CP437 = {"\u00e9": 0x82}


def text(s):
    return ("text", s)


def key(name):
    return ("key", name)


def paste(s):
    return ("paste", s)


def codes_of(actions):
    out = []
    for kind, value in actions:
        if kind == "key":
            out += BIOS[value]
            continue
        for ch in value.replace("\r\n", "\n"):
            if ch in "\r\n":
                out.append(13)  # a line break in a paste is typed as Enter
            elif ch == "\t":
                out.append(9)
            else:
                out.append(CP437.get(ch, ord(ch)))
    return out


def terminal_bytes(actions):
    out = b""
    for kind, value in actions:
        if kind == "key":
            out += TERMINAL[value]
        else:
            # A terminal sends a pasted line break as CR.
            out += value.replace("\r\n", "\r").replace("\n", "\r").encode("utf-8")
    return out


# A whole artist application with its mistakes mended, then a distro one,
# in steps; after each step marked True the program waits for a key and the
# canvas is compared with the renderer's picture.
ARTIST_ANSWERS = [
    [text("Tallx"), key("Backspace"), text("ow"), key("Enter")],
    [text("TLX"), key("Enter")],
    [text("Jon %s"), key("Enter")],
    [text("Montr\u00e9al"), key("Enter")],
    [text("555"), key("Enter"), text("123"), key("Enter"), text("45678"), key("Enter")],
    [key("Enter"), key("Enter"), key("Enter")],
    [text("a"), key("Tab"), text("b"), key("Enter")],
    [key("Enter")],
    [text("3 yearz"), key("ArrowLeft"), text("s"), key("Enter")],
    [paste("ansi\n")],
    [text("x" * 40), key("Enter")],
    [text("line one"), key("Enter")],
    [paste("c2\r\n\r\n")],
]
ARTIST_FILE = (b"\x09\xFA\xF9\xC4 KAVREN ARTiST APPLiCATiON \xC4\xF9\xFA \r\n\r\n"
               b"yOur handle: Tallow\r\n"
               b"yOur alias abb: TL\r\n"
               b"yOur real name: Jon %s\r\n"
               b"yOur city stateprO: Montr\x82al\r\n"
               b"yOur vOice numbah: 555-123-4567\r\n"
               b"yOur data numbah: --\r\n"
               b"your inet address: a\tb\r\n"
               b"Other grOups yOur in:  \r\n"
               b"hOw lOng to draw an ansi: 3 years \r\n"
               b"what else dO yOu dO?: ansi \r\n"
               b"yOur interests: " + b"x" * 33 + b" \r\n"
               b"cOmments?:\r\n line one \r\n"
               b"c2\r\n"
               b"\r\n")
DISTRO_ANSWERS = [text("Sysop\n4\nBor"), key("Backspace"), text("ard %n\nTurku/FI\n\n\n\n555\n999\n0000\n"
                  "bbs@x\nnone\n2 yrs\n2 gig\n28800\n"), key("Tab"), text("\n\nbye\n")]
DISTRO_FILE = (b"\x09\xFA\xF9\xC4 KAVREN DiSTRO APPLiCATiON \xC4\xF9\xFA \r\n\r\n"
               b"yOur alias: Sysop\r\n"
               b"numbah Of nOdes: 4\r\n"
               b"bOard name: Board %n\r\n"
               b"yOur city state/prO: Turku/FI\r\n"
               b"yOur vOice numbah: --\r\n"
               b"yOur main data numbah: 555-999-0000\r\n"
               b"your inet address: bbs@x\r\n"
               b"Other grOups yOur in: none \r\n"
               b"hOw lOng has da bOard been up: 2 yrs \r\n"
               b"max storage: 2 gig \r\n"
               b"max speed: 28800 \r\n"
               b"aff/cOmments?:\r\n"
               b" \t \r\n"
               b"\r\n"
               b"bye\r\n")


def distro_typed(actions):
    # Typed, not pasted: each line break of the text above is the Enter key.
    out = []
    for kind, value in actions:
        if kind == "key":
            out.append((kind, value))
            continue
        parts = value.split("\n")
        for i, part in enumerate(parts):
            if part:
                out.append(text(part))
            if i < len(parts) - 1:
                out.append(key("Enter"))
    return out


# (name, actions, check the canvas afterwards)
APPGEN_STEPS = (
    [("menu", [], True), ("artist form", [key("Enter")], True)]
    + [("artist answer %d" % i, a, i in (0, 8)) for i, a in enumerate(ARTIST_ANSWERS)]
    + [("artist file named", [], True),
       ("artist thanks", [text(" ")], True),
       ("menu again", [text(" ")], True),
       ("distro form", [key("ArrowDown"), key("Enter")] + distro_typed(DISTRO_ANSWERS), True),
       ("distro thanks", [text(" ")], True),
       ("menu after distro", [text(" ")], True),
       ("exit", [key("ArrowUp"), key("Enter")], False)])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def end_process(process, what):
    """Ends a child the tests started: SIGTERM, then SIGKILL when it has not
    ended within TIMEOUT; says what it was when even that does not end it."""
    process.terminate()
    try:
        process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            raise RuntimeError("%s (pid %d) did not end on SIGKILL" % (what, process.pid))


class Server:
    """python3 -m http.server on build/web, as the README says to serve it."""

    def __init__(self, folder):
        self.port = free_port()
        self.process = subprocess.Popen([sys.executable, "-m", "http.server", str(self.port), "--bind",
                                         "127.0.0.1"], cwd=folder, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError("the static server did not start")
                time.sleep(0.05)

    def url(self, page):
        return "http://127.0.0.1:%d/%s" % (self.port, page)

    def stop(self):
        end_process(self.process, "the static server")


def run_terminal_host(binary, keys, folder):
    """Runs the terminal host's program in a pseudo-terminal of 80x25 in
    `folder`, types `keys` once it has started and waits for it to end."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(folder)
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.environ["TERM"] = "xterm-256color"
            os.execv(binary, [binary])
        finally:
            os._exit(127)
    sent = False
    deadline = time.monotonic() + 4 * TIMEOUT
    status = None
    while status is None:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                if not os.read(fd, 65536):
                    pass
            except OSError:
                pass
            if not sent:
                os.write(fd, keys)
                sent = True
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
        elif time.monotonic() > deadline:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            raise RuntimeError("the terminal host did not end")
    os.close(fd)
    return os.waitstatus_to_exitcode(status)


def expected_pictures(program, codes, moments, folder):
    os.makedirs(folder, exist_ok=True)
    codes_file = os.path.join(folder, "codes")
    with open(codes_file, "wb") as f:
        f.write(bytes(codes))
    subprocess.run([os.path.join(ARGS.bin, "web_expected_frames"), program, codes_file, folder]
                   + [str(m) for m in moments], check=True, timeout=4 * TIMEOUT)

    def load(name):
        with open(os.path.join(folder, name), "rb") as f:
            return f.read()

    return {m: (load("%s-lit.rgb" % m), load("%s-dark.rgb" % m)) for m in list(moments) + ["end"]}


CANVAS_RGB = """(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rgb = new Uint8Array(c.width * c.height * 3);
  for (let i = 0, j = 0; i < d.length; i += 4, j += 3) { rgb[j] = d[i]; rgb[j + 1] = d[i + 1]; rgb[j + 2] = d[i + 2]; }
  let s = '';
  for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
  return [c.width, c.height, kavren.state, kavren.codesTaken, btoa(s)];
})()"""


def differing_dots(a, b):
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


class PageTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kavren-web-test-")
        self.downloads = os.path.join(self.work, "downloads")
        os.makedirs(self.downloads)
        self.server = Server(ARGS.web)
        self.browser = cdp.Chromium(width=1280, height=800)
        # Each download kept under its own id, its name told by the events.
        self.browser.send("Browser.setDownloadBehavior", {"behavior": "allowAndName", "downloadPath": self.downloads,
                                                          "eventsEnabled": True})
        self.page = self.browser.open_page()

    def tearDown(self):
        self.browser.close()
        self.server.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def act(self, actions):
        for kind, value in actions:
            if kind == "key":
                self.page.key(value, code=DOM_CODE[value])
            elif kind == "text":
                for ch in value:
                    self.page.key(ch, code="Key" + ch.upper() if ch.isalpha() and ch.isascii() else "",
                                  text=ch)
            else:
                self.page.evaluate("(() => { const d = new DataTransfer(); d.setData('text/plain', %s); "
                                   "document.getElementById('typing').dispatchEvent(new ClipboardEvent('paste', "
                                   "{clipboardData: d, bubbles: true})); })()" % repr(value).replace("\\\\", "\\"))

    def wait_for_key_wait(self, codes):
        self.page.wait_for("window.kavren && kavren.state === 'key' && kavren.codesTaken === %d" % codes,
                           timeout=TIMEOUT)

    def canvas(self):
        width, height, state, taken, data = self.page.evaluate(CANVAS_RGB)
        self.assertEqual((width, height), (WIDTH, HEIGHT))
        return state, taken, base64.b64decode(data)

    def assert_shows(self, name, pictures, state=None, blinking=True):
        """The canvas shows the expected picture; with a cursor, both of its
        blink phases come by in turn. Once the program has ended (not
        blinking) the last picture stays as it was, in either phase."""
        lit, dark = pictures
        wanted = {lit, dark}
        seen = set()
        deadline = time.monotonic() + TIMEOUT
        last = b""
        while seen != wanted:
            now_state, _, dots = self.canvas()
            if state:
                self.assertEqual(now_state, state, name)
            if dots in wanted:
                seen.add(dots)
                if not blinking:
                    break
            last = dots
            if time.monotonic() > deadline:
                self.fail("%s: the canvas never showed %s; %d dots differ from the lit picture" % (
                    name, "the cursor's other phase" if seen else "the renderer's picture",
                    differing_dots(last, lit)))
            time.sleep(0.01)

    def downloaded(self, name):
        """The bytes of every finished download offered under `name`."""
        names = {e["guid"]: e["suggestedFilename"] for e in self.browser.events("Browser.downloadWillBegin")}
        done = [e["guid"] for e in self.browser.events("Browser.downloadProgress") if e["state"] == "completed"]
        out = []
        for guid in done:
            if names.get(guid) == name:
                with open(os.path.join(self.downloads, guid), "rb") as f:
                    out.append(f.read())
        return out

    def wait_for_download(self, name, count=1):
        """The bytes of the count-th download of `name`."""
        deadline = time.monotonic() + TIMEOUT
        while len(self.downloaded(name)) < count:
            if time.monotonic() > deadline:
                self.fail("download %d of %s never came; finished: %s" % (
                    count, name, [e["suggestedFilename"] for e in self.browser.events("Browser.downloadWillBegin")]))
            time.sleep(0.05)
        return self.downloaded(name)[count - 1]

    def click_link(self, name):
        box = self.page.evaluate("(() => { const a = [...document.querySelectorAll('#files a')].find(a => "
                                 "a.textContent === %r); if (!a || !a.offsetWidth) return null; const r = "
                                 "a.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()" % name)
        self.assertIsNotNone(box, "no visible link " + name)
        self.page.click(*box)


class AppgenPage(PageTest):
    def test_both_forms_downloads_exit_and_replay(self):
        all_actions = [a for _, actions, _ in APPGEN_STEPS for a in actions]
        # The terminal host's files for the same keys, made while the page runs.
        terminal_folder = os.path.join(self.work, "terminal")
        os.makedirs(terminal_folder)
        moments = []
        taken = 0
        for _, actions, check in APPGEN_STEPS:
            taken += len(codes_of(actions))
            moments.append(taken)
        # Every step but the last (the exit) ends at a key wait.
        pictures = expected_pictures("appgen", codes_of(all_actions), sorted(set(moments[:-1])),
                                     os.path.join(self.work, "expected"))
        terminal = {}
        terminal_run = threading.Thread(target=lambda: terminal.update(status=run_terminal_host(
            os.path.join(ARGS.bin, "appgen"), terminal_bytes(all_actions), terminal_folder)))
        terminal_run.start()

        self.page.navigate(self.server.url("appgen.html"))
        self.page.wait_for("window.kavren && kavren.state !== 'loading'", timeout=TIMEOUT)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "typing", "focus on the program's field")
        taken = 0
        screenshot_taken = False
        for (name, actions, check), moment in zip(APPGEN_STEPS, moments):
            self.act(actions)
            taken = moment
            if name == "exit":
                break
            self.wait_for_key_wait(taken)
            if check:
                self.assert_shows(name, pictures[taken], state="key")
            if name == "artist answer 8" and ARGS.out and not screenshot_taken:
                with open(os.path.join(ARGS.out, "web_appgen.png"), "wb") as f:
                    f.write(self.page.screenshot())
                screenshot_taken = True
            if name == "artist file named":
                # Offered once the file's name is on the form.
                self.assertEqual(self.wait_for_download("kvrn_an.APP"), ARTIST_FILE)
                self.assertEqual(self.page.evaluate("kavren.files['kvrn_an.APP']"), len(ARTIST_FILE))
            if name == "menu after distro":
                self.assertEqual(self.wait_for_download("kvrn_ds.APP"), DISTRO_FILE)
            if name == "menu again":
                # The link beside the canvas hands the same file over again,
                # and the keys go on to the program afterwards.
                self.click_link("kvrn_an.APP")
                self.assertEqual(self.wait_for_download("kvrn_an.APP", 2), ARTIST_FILE)
                # Given back from a task the click queued, so on a busy machine
                # it may come a moment after the download.
                self.page.wait_for("document.activeElement.id === 'typing'", timeout=TIMEOUT)

        # The end: the last picture stays, the page says so and offers a new run.
        self.page.wait_for("kavren.state === 'ended'", timeout=TIMEOUT)
        self.assertEqual(self.page.evaluate("kavren.status"), 0)
        self.assert_shows("exit screen", pictures["end"], state="ended", blinking=False)
        notice = self.page.evaluate("(() => { const e = document.getElementById('ended'); "
                                    "return e.hidden ? '' : e.innerText; })()")
        self.assertIn("the program has ended", notice)
        self.assertIn("the program has ended", self.page.evaluate("document.getElementById('announce').textContent"),
                      "the end read out")

        terminal_run.join()
        self.assertEqual(terminal.get("status"), 0)
        for name, expected in (("kvrn_an.APP", ARTIST_FILE), ("kvrn_ds.APP", DISTRO_FILE)):
            with open(os.path.join(terminal_folder, name), "rb") as f:
                terminal_file = f.read()
            self.assertEqual(self.downloaded(name)[0], terminal_file, name + ": the page's file and the terminal's")
            self.assertEqual(terminal_file, expected, name)

        box = self.page.evaluate("(() => { const r = document.getElementById('again').getBoundingClientRect(); "
                                 "return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        self.page.click(*box)
        self.page.wait_for("kavren.runs === 2", timeout=TIMEOUT)
        self.wait_for_key_wait(0)
        self.assert_shows("menu of the second run", pictures[0], state="key")
        self.assertTrue(self.page.evaluate("document.getElementById('ended').hidden"))

    def test_keys_stay_with_the_program(self):
        self.page.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)
        # Keys the browser would act on itself: none scrolls, leaves the
        # canvas or navigates.
        for name in ("ArrowDown", "Tab", "Backspace", "ArrowUp"):
            prevented = self.page.evaluate(
                "(() => { const e = new KeyboardEvent('keydown', {key: %r, bubbles: true, cancelable: true}); "
                "document.getElementById('typing').dispatchEvent(e); return e.defaultPrevented; })()" % name)
            self.assertTrue(prevented, name)
        # A Ctrl chord (copy, paste, reload) stays the browser's.
        prevented = self.page.evaluate(
            "(() => { const e = new KeyboardEvent('keydown', {key: 'v', ctrlKey: true, bubbles: true, "
            "cancelable: true}); document.getElementById('typing').dispatchEvent(e); return e.defaultPrevented; })()")
        self.assertFalse(prevented)
        # Down, Tab (no key of the menu's), Backspace, Up: 2 + 1 + 1 + 2 codes read.
        self.wait_for_key_wait(6)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "typing")


    def compose(self, dead, letter):
        """A dead key then a letter, as the browser's input method layer
        hands them to a text field: a composition of the accent, then the
        accented letter committed."""
        self.page.send("Input.imeSetComposition", {"text": dead, "selectionStart": 1, "selectionEnd": 1})
        self.page.send("Input.insertText", {"text": letter})

    def test_accents_from_dead_keys_and_input_methods_section_and_alt(self):
        self.page.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)
        self.act([key("Enter")])
        self.wait_for_key_wait(1)
        for dead, letter in (("\u00b4", "\u00e9"), ("^", "\u00e2"), ("\u00a8", "\u00fc")):
            self.compose(dead, letter)
        # A German keyboard's section sign (Shift+3) and a pilcrow, as the
        # keyboard types them; Alt+X, the PC's chord, which the field passes by.
        self.page.key("\u00a7", code="Digit3", text="\u00a7", shift=True)
        self.page.key("\u00b6", code="KeyR", text="\u00b6")
        for kind in ("keyDown", "keyUp"):
            self.page.send("Input.dispatchKeyEvent", {"type": kind, "key": "x", "code": "KeyX", "modifiers": 1,
                                                      "windowsVirtualKeyCode": 88})
        self.act([key("Enter")])
        # Menu's Enter, three accented letters, two signs, Alt+X's 0 and 2Dh, Enter.
        self.wait_for_key_wait(1 + 3 + 2 + 2 + 1)
        self.act([a for answers in ARTIST_ANSWERS[1:] for a in answers])
        self.assertEqual(self.wait_for_download("kvrn_an.APP"),
                         ARTIST_FILE.replace(b"yOur handle: Tallow", b"yOur handle: \x82\x83\x81\x15\x14"))

    def keydown_prevented(self, init):
        return self.page.evaluate(
            "(() => { const e = new KeyboardEvent('keydown', Object.assign({bubbles: true, cancelable: true}, %s)); "
            "document.getElementById('typing').dispatchEvent(e); return e.defaultPrevented; })()" % init)

    def test_keyboard_user_leaves_the_screen_and_comes_back(self):
        self.page.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)
        # Help, the next pane, caret browsing and the menu bar stay the browser's.
        for name in ("F1", "F6", "F7", "F10"):
            self.assertFalse(self.keydown_prevented("{key: %r, code: %r}" % (name, name)), name)
        # Alt+X is the PC's chord: 0 and the scan code 2Dh, which the menu
        # reads and passes by.
        self.assertTrue(self.keydown_prevented("{key: 'x', code: 'KeyX', altKey: true}"))
        self.wait_for_key_wait(2)
        # Esc twice quickly takes the keys off the screen, and neither Esc
        # reaches the program (in a field it would be typed there); Shift+Tab
        # comes back to it.
        self.page.key("Escape")
        self.page.key("Escape")
        self.page.wait_for("document.activeElement.id === 'keys'", timeout=TIMEOUT)
        self.page.key("x", code="KeyX", text="x")
        self.page.key("Tab", shift=True)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "typing")
        # One Esc alone is the program's once the time for a second one is
        # past, and the one code it makes is the only one since Alt+X: the
        # pair gave none.
        self.page.key("Escape")
        self.wait_for_key_wait(3)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "typing")
        # Ctrl+] leaves too, without a key for the program; a click on the
        # picture comes back.
        for kind in ("keyDown", "keyUp"):
            self.page.send("Input.dispatchKeyEvent", {"type": kind, "key": "]", "code": "BracketRight",
                                                      "modifiers": 2, "windowsVirtualKeyCode": 221})
        self.assertNotEqual(self.page.evaluate("document.activeElement.id"), "typing")
        box = self.page.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
                                 "return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        self.page.click(*box)
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "typing")
        self.act([key("ArrowDown")])
        self.wait_for_key_wait(5)
        # The help line tells the way out; the focus ring shows.
        self.assertIn("Esc twice", self.page.evaluate("document.getElementById('keys').textContent"))
        self.assertNotEqual(self.page.evaluate("getComputedStyle(document.getElementById('frame')).outlineStyle"),
                            "none")
        # Text outside the picture can be selected.
        self.assertTrue(self.page.evaluate(
            "(() => { const r = document.createRange(); r.selectNodeContents(document.getElementById('keys')); "
            "getSelection().removeAllRanges(); getSelection().addRange(r); "
            "return getSelection().toString().includes('Esc twice'); })()"))

    def test_a_page_that_cannot_run_says_how_to_serve_it(self):
        self.page.navigate("file://" + os.path.join(ARGS.web, "appgen.html"))
        self.page.wait_for("(document.getElementById('failure') || {hidden: true}).hidden === false", timeout=TIMEOUT)
        self.assertIn("python3 -m http.server", self.page.evaluate("document.getElementById('failure').textContent"))
        # Served, but without the program's WebAssembly.
        broken = os.path.join(self.work, "broken")
        shutil.copytree(ARGS.web, broken)
        os.remove(os.path.join(broken, "appgen.wasm"))
        server = Server(broken)
        try:
            self.page.navigate(server.url("appgen.html"))
            self.page.wait_for("location.port == %d && (document.getElementById('failure') || {textContent: ''}).textContent.includes('did not load')" % server.port, timeout=TIMEOUT)
            self.assertIn("did not load", self.page.evaluate("document.getElementById('failure').textContent"))
        finally:
            server.stop()

    def test_works_offline_once_opened_and_has_its_icon(self):
        self.page.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)
        self.assertEqual(self.page.evaluate(
            "fetch('favicon.png').then(r => r.blob()).then(createImageBitmap).then(i => [i.width, i.height])"), [64, 64])
        self.assertEqual(self.page.evaluate(
            "fetch(document.querySelector('link[rel=manifest]').href).then(r => r.json()).then(m => m.start_url)"),
            "index.html")
        self.page.wait_for("navigator.serviceWorker.ready.then(r => !!r.active)", timeout=TIMEOUT)
        self.page.wait_for("caches.open('kavren-pages').then(c => c.keys()).then(k => k.length >= 12)", timeout=TIMEOUT)
        self.server.stop()
        self.server = Server(self.work)  # something for tearDown to stop; the pages are gone
        self.page.send("Page.reload", {"ignoreCache": False})
        self.page.wait_for("window.kavren && kavren.runs === 1 && kavren.state === 'key'", timeout=TIMEOUT)
        self.page.wait_for("document.getElementById('screen-text').textContent.includes(%r)" % MENU_ITEMS[0],
                           timeout=TIMEOUT)

    def test_canvas_fills_the_window_at_four_to_three_with_sharp_dots(self):
        self.page.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)
        for width, height in ((1280, 800), (800, 600), (1920, 1080)):
            self.page.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                                  "deviceScaleFactor": 1, "mobile": False})
            # 4:3 within the window, and as large as it allows: most of its
            # height or of its width taken up.
            self.page.wait_for(
                "(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
                "return innerWidth === %d && Math.abs(r.height * 4 / 3 - r.width) <= 2 && r.x >= 0 && "
                "r.right <= innerWidth && r.bottom <= innerHeight && "
                "(r.height > 0.75 * innerHeight || r.width > 0.9 * innerWidth); })()" % width, timeout=TIMEOUT)
            self.assertEqual(self.page.evaluate("document.getElementById('ended').getClientRects().length"), 0,
                             "%dx%d: no end notice while the program runs" % (width, height))
        self.assertEqual(self.page.evaluate("getComputedStyle(document.getElementById('screen')).imageRendering"),
                         "pixelated")
        self.assertEqual(self.page.evaluate("getComputedStyle(document.body).backgroundColor"), "rgb(0, 0, 0)")

    def test_the_screen_shows_the_canvas_dot_for_dot_in_both_phases(self):
        # What reaches the screen, not only what the canvas holds: the page
        # photographed over the canvas's box at the scale that makes a dot of
        # the canvas one dot of the photograph across (the box is 4:3, so a
        # dot is 1.35 rows high there), decoded by the browser; of each
        # canvas row the photograph's row under the row's middle is taken.
        lit, dark = expected_pictures("appgen", [], [0], os.path.join(self.work, "expected"))[0]
        self.page.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)
        x, y, width, height = self.page.evaluate(
            "(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
            "return [r.x, r.y, r.width, r.height]; })()")
        seen = set()
        deadline = time.monotonic() + TIMEOUT
        while seen != {lit, dark}:
            shot = self.page.send("Page.captureScreenshot", {"format": "png", "clip": {
                "x": x, "y": y, "width": width, "height": height, "scale": WIDTH / width}})["data"]
            size, data = self.page.evaluate(SHOT_RGB % (shot, HEIGHT))
            self.assertEqual(size[0], WIDTH)
            self.assertAlmostEqual(size[1], WIDTH * 3 / 4, delta=1)
            dots = base64.b64decode(data)
            if dots in (lit, dark):
                seen.add(dots)
            elif time.monotonic() > deadline:
                self.fail("the screen never showed %s; %d dots differ from the lit picture" % (
                    "the cursor's other phase" if seen else "the renderer's picture", differing_dots(dots, lit)))


# A photograph of the page (PNG, base64) decoded: its size, and as RGB,
# base64, the rows under the middles of the given number of rows it shows
# stretched.
SHOT_RGB = """(async () => {
  const image = new Image();
  image.src = 'data:image/png;base64,%s';
  await image.decode();
  const rows = %d;
  const c = new OffscreenCanvas(image.width, image.height);
  const x = c.getContext('2d');
  x.drawImage(image, 0, 0);
  const d = x.getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let row = 0; row < rows; row++) {
    const y = Math.floor((row + 0.5) * c.height / rows);
    for (let i = y * c.width * 4; i < (y + 1) * c.width * 4; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
  }
  return [[c.width, c.height], btoa(s)];
})()"""


# The menu's four items, as the program writes them.
MENU_ITEMS = ["jump in as an  ansi guy", "check in  as distrO", "infO On  kavren", "exit Out a here"]


class PhonePage(PageTest):
    """A phone's browser: 390x844 CSS px at 3 device dots each, touch, the
    page's text field typed into as a phone keyboard does (insertText input
    events), the keys the keyboard lacks from the page's bar, tapped."""

    PORTRAIT = (390, 844, {"type": "portraitPrimary", "angle": 0})
    LANDSCAPE = (844, 390, {"type": "landscapePrimary", "angle": 90})

    def emulate(self, shape):
        width, height, orientation = shape
        self.page.send("Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": 3,
                                                              "mobile": True, "screenOrientation": orientation})
        self.page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def open_phone_page(self):
        self.emulate(self.PORTRAIT)
        self.page.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)

    def tap_key(self, name):
        """Taps the bar's key; the program's field keeps the focus."""
        box = self.page.evaluate(
            "(() => { const b = document.querySelector('#touchkeys [data-%s=\"%s\"]'); if (!b || !b.offsetWidth) "
            "return null; const r = b.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"
            % (("text", name) if name == " " else ("key", name)))
        self.assertIsNotNone(box, "no key %r on the bar" % name)
        self.page.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": box[0], "y": box[1]}]})
        self.page.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
        self.assertEqual(self.page.evaluate("document.activeElement.id"), "typing", "tapping " + name)

    def type_as_phone(self, actions):
        for kind, value in actions:
            if kind == "key":
                self.tap_key(value)
                continue
            parts = value.replace("\r\n", "\n").split("\n")
            for i, part in enumerate(parts):
                if part:
                    self.page.send("Input.insertText", {"text": part})
                if i < len(parts) - 1:
                    self.tap_key("Enter")

    def screen_text(self):
        return self.page.evaluate("document.getElementById('screen-text').textContent")

    def test_canvas_within_the_view_at_four_to_three_upright_and_sideways(self):
        self.open_phone_page()
        for shape in (self.PORTRAIT, self.LANDSCAPE, self.PORTRAIT):
            self.emulate(shape)
            width, height = shape[0], shape[1]
            # Wholly inside the view, 4:3 to a device dot, and not a stamp: at
            # least half of the view's width or height.
            self.page.wait_for(
                "(() => { const r = document.getElementById('screen').getBoundingClientRect(); "
                "return innerWidth === %d && innerHeight === %d && r.x >= 0 && r.y >= 0 && "
                "r.right <= innerWidth && r.bottom <= innerHeight && Math.abs(r.width * 3 - r.height * 4) <= 4 / 3 && "
                "(r.width >= innerWidth / 2 || r.height >= innerHeight / 2); })()" % (width, height), timeout=TIMEOUT)
            # Sharp: nearest dot, and a size of whole device dots.
            self.assertEqual(self.page.evaluate(
                "getComputedStyle(document.getElementById('screen')).imageRendering"), "pixelated")
            dots = self.page.evaluate("document.getElementById('screen').getBoundingClientRect().width * "
                                      "devicePixelRatio")
            self.assertLess(abs(dots - round(dots)), 0.05, "%s: %f device dots wide" % (shape, dots))
            # Every key of the bar shown, 44 CSS px at least each way.
            sizes = self.page.evaluate("[...document.querySelectorAll('#touchkeys button')].map(b => { "
                                       "const r = b.getBoundingClientRect(); return [r.width, r.height, r.bottom]; })")
            self.assertEqual(len(sizes), 9)
            for w, h, bottom in sizes:
                self.assertGreaterEqual(min(w, h), 44, shape)
            if ARGS.out:
                with open(os.path.join(ARGS.out, "web_phone_%dx%d.png" % (width, height)), "wb") as f:
                    f.write(self.page.screenshot())
        self.assertEqual(self.page.evaluate("document.querySelector('meta[name=viewport]').content.split(',')[0]"),
                         "width=device-width")

    def test_artist_form_typed_on_a_phone(self):
        self.open_phone_page()
        text = self.screen_text()
        for item in MENU_ITEMS:
            self.assertIn(item, text)
        heard = self.page.evaluate("document.getElementById('announce').textContent")
        self.assertIn("jump in as an ansi guy", heard, "the new screen's words read out")
        self.assertIn("use the arrOw keys and hit enter", heard)
        # Its words only: no glyph of the drawing, no stroke of the logo.
        for drawn in ("|", "_", "\\", "/", "\u2588", "\u2591", "\u00b7", "----"):
            self.assertNotIn(drawn, heard, "read out: %r" % heard)
        taken = 0
        steps = [[key("Enter")]] + ARTIST_ANSWERS
        for i, actions in enumerate(steps):
            self.type_as_phone(actions)
            taken += len(codes_of(actions))
            self.wait_for_key_wait(taken)
            if i == 1:
                # The handle's field, confirmed with Enter, read out with its
                # label (on the row above) and what was typed, not its dots.
                self.page.wait_for("document.getElementById('announce').textContent.includes('ALAiS: Tallow')",
                                   timeout=TIMEOUT)
                said = self.page.evaluate("[...document.getElementById('announce').children]"
                                          ".map((p) => p.textContent).find((t) => t.includes('ALAiS: Tallow'))")
                self.assertNotIn("..", said)
        text = self.screen_text()
        for answer in ("Tallow", "Jon %s", "Montr\u00e9al", "3 years", "line one"):
            self.assertIn(answer, text, "the form's answers in the screen's text")
        for label in ("ALAiS", "YOUR REAL NAME", "CiTY  STATE/PROViNCE", "NAME OF PHiLE TO CREATE"):
            self.assertIn(label, text, "the form's labels in the screen's text")
        self.assertEqual(self.wait_for_download("kvrn_an.APP"), ARTIST_FILE)
        self.assertIn("your file kvrn_an.APP", self.page.evaluate("document.getElementById('announce').textContent"))
        # The file stays linked beside the picture; the thank-you page goes
        # on with the bar's "any key", and so does the menu that follows.
        self.assertEqual(self.page.evaluate("[...document.querySelectorAll('#files a')].map(a => a.textContent)"),
                         ["kvrn_an.APP"])
        self.page.wait_for("(() => { const r = document.querySelector('#files a').getBoundingClientRect(); "
                           "return r.width > 0 && r.top >= 0 && r.bottom <= innerHeight; })()", timeout=TIMEOUT)
        self.tap_key(" ")
        self.wait_for_key_wait(taken + 1)
        self.assertIn("THANKS FOR APPLYiNG", self.screen_text())
        self.tap_key(" ")
        self.wait_for_key_wait(taken + 2)
        text = self.screen_text()
        for item in MENU_ITEMS:
            self.assertIn(item, text, "the menu again")


XDOTOOL_KEY = {"Enter": "Return", "Backspace": "BackSpace", "Tab": "Tab", "ArrowLeft": "Left", "ArrowUp": "Up",
               "ArrowDown": "Down", " ": "space"}


class XDisplay:
    """Xvfb on a display number it picks itself, with openbox managing its
    windows, as a desktop has."""

    def __init__(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        number = b""
        deadline = time.monotonic() + TIMEOUT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read], [], [], 1)
            if ready:
                chunk = os.read(read, 16)
                if not chunk:
                    break
                number += chunk
            if time.monotonic() > deadline:
                break
        os.close(read)
        if not number.strip():
            self.xvfb.kill()
            raise RuntimeError("Xvfb told no display")
        self.display = ":" + number.decode().strip()
        # xdotool reads the text it types in the locale's character set: UTF-8,
        # whatever the caller's.
        self.env = dict(os.environ, DISPLAY=self.display, LC_ALL="C.UTF-8")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)

    def xdotool(self, *args):
        # --sync waits for the window system without a deadline of its own.
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=False, timeout=TIMEOUT)

    def stop(self):
        for process, what in ((self.wm, "openbox"), (self.xvfb, "Xvfb")):
            end_process(process, what)


class FirefoxPage(unittest.TestCase):
    """Debian's firefox-esr on Xvfb, its page read through Marionette and
    typed into with xdotool, as real keys of the X keyboard."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kavren-firefox-test-")
        self.downloads = os.path.join(self.work, "downloads")
        os.makedirs(self.downloads)
        self.server = Server(ARGS.web)
        self.x = XDisplay()
        self.firefox = marionette.Firefox(self.x.display, self.downloads)

    def tearDown(self):
        self.firefox.close()
        self.x.stop()
        self.server.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def wait_for_key_wait(self, codes):
        self.firefox.wait_for("window.kavren && kavren.state === 'key' && kavren.codesTaken === %d" % codes,
                              timeout=TIMEOUT)

    def type(self, actions):
        for kind, value in actions:
            if kind == "key":
                self.x.xdotool("key", "--delay", "30", XDOTOOL_KEY[value])
                continue
            parts = value.replace("\r\n", "\n").split("\n")
            for i, part in enumerate(parts):
                if part:
                    self.x.xdotool("type", "--delay", "30", part)
                if i < len(parts) - 1:
                    self.x.xdotool("key", "Return")

    def downloaded(self, name):
        # Firefox makes the file empty first and writes it through NAME.part;
        # it is whole when it has the size the page offered.
        size = self.firefox.wait_for("window.kavren && kavren.files[%r]" % name, timeout=TIMEOUT)
        path = os.path.join(self.downloads, name)
        deadline = time.monotonic() + TIMEOUT
        while (not os.path.exists(path) or os.path.exists(path + ".part") or os.path.getsize(path) < size):
            if time.monotonic() > deadline:
                self.fail("no download of %s: %s" % (name, os.listdir(self.downloads)))
            time.sleep(0.1)
        with open(path, "rb") as f:
            return f.read()

    def click_at_link(self, name):
        """A real click of the X pointer on the file's link."""
        box = self.firefox.evaluate(
            "(() => { const a = [...document.querySelectorAll('#files a')].find(a => a.textContent === %r); "
            "const r = a.getBoundingClientRect(); return [mozInnerScreenX + r.x + r.width / 2, "
            "mozInnerScreenY + r.y + r.height / 2]; })()" % name)
        self.x.xdotool("mousemove", "--sync", str(round(box[0])), str(round(box[1])))
        self.x.xdotool("click", "1")

    def panel_state(self):
        self.firefox.command("Marionette:SetContext", {"value": "chrome"})
        try:
            return self.firefox.evaluate("(document.getElementById('downloadsPanel') || {state: 'none'}).state")
        finally:
            self.firefox.command("Marionette:SetContext", {"value": "content"})

    def test_artist_form_typed_its_file_and_the_keys_after_it(self):
        self.firefox.navigate(self.server.url("appgen.html"))
        self.wait_for_key_wait(0)
        window = self.x.xdotool("search", "--onlyvisible", "--class", "firefox").split()
        self.assertTrue(window, "no firefox window")
        self.x.xdotool("windowactivate", "--sync", window[-1])
        self.assertEqual(self.firefox.evaluate("document.activeElement.id"), "typing")
        # The X keyboard has no e acute for xdotool to type: a plain e here.
        answers = [[(kind, value.replace("\u00e9", "e")) for kind, value in step] for step in ARTIST_ANSWERS]
        steps = [[key("Enter")]] + answers
        taken = 0
        for actions in steps:
            self.type(actions)
            taken += len(codes_of(actions))
            self.wait_for_key_wait(taken)
        # The file is linked beside the picture, in sight.
        self.firefox.wait_for("(() => { const a = document.querySelector('#files a'); if (!a) return false; "
                              "const r = a.getBoundingClientRect(); return r.width > 0 && r.top >= 0 && "
                              "r.bottom <= innerHeight; })()", timeout=TIMEOUT)
        # The key for the thank-you page reaches the program.
        self.type([text(" ")])
        self.wait_for_key_wait(taken + 1)
        # The link hands the file over; Firefox's downloads panel opens and
        # holds the keys until Esc, and then they are the program's again.
        self.click_at_link("kvrn_an.APP")
        self.assertEqual(self.downloaded("kvrn_an.APP"), ARTIST_FILE.replace(b"Montr\x82al", b"Montreal"))
        deadline = time.monotonic() + TIMEOUT
        while self.panel_state() != "open" and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.panel_state(), "open", "the downloads panel")
        if ARGS.out:
            self.x.screenshot(os.path.join(ARGS.out, "web_firefox_panel.png"))
        self.x.xdotool("key", "Escape")
        while self.panel_state() == "open" and time.monotonic() < deadline:
            time.sleep(0.1)
        self.firefox.wait_for("document.hasFocus() && document.activeElement.id === 'typing'", timeout=TIMEOUT)
        self.type([key("ArrowDown")])
        self.wait_for_key_wait(taken + 3)


class LoaderPage(PageTest):
    def test_plays_for_its_waits_and_again(self):
        pictures = expected_pictures("loader", [], [], os.path.join(self.work, "expected"))
        self.page.navigate(self.server.url("loader.html"))
        for run in (1, 2):
            self.page.wait_for("window.kavren && kavren.runs === %d && kavren.state === 'ended'" % run,
                               timeout=TIMEOUT)
            self.assertEqual(self.page.evaluate("kavren.status"), 0)
            lasted = self.page.evaluate("kavren.runEndMs - kavren.runStartMs")
            # 13,675 ms of the script's own waits and 501 ms of fade steps,
            # counted from the run's clock: the page never cuts them short. How
            # little longer it takes is a figure of the machine's load, not a
            # test's to judge.
            self.assertGreaterEqual(lasted, 14176 - 1, "run %d lasted %.1f ms" % (run, lasted))
            self.assert_shows("the signature left on the screen", pictures["end"], state="ended", blinking=False)
            self.assertGreater(self.page.evaluate("kavren.frames"), 100 * run, "the fades were shown")
            if run == 1:
                self.click_button("again")

    def click_button(self, ident):
        box = self.page.evaluate("(() => { const r = document.getElementById(%r).getBoundingClientRect(); "
                                 "return [r.x + r.width / 2, r.y + r.height / 2]; })()" % ident)
        self.page.click(*box)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", required=True, help="the folder of the pages (build/web)")
    parser.add_argument("--bin", required=True, help="the native build's bin folder")
    parser.add_argument("--out", help="where the page's screenshot is written")
    ARGS, rest = parser.parse_known_args()
    ARGS.web, ARGS.bin = os.path.abspath(ARGS.web), os.path.abspath(ARGS.bin)
    for page in ("appgen.html", "loader.html", "appgen.wasm", "loader.wasm"):
        if not os.path.exists(os.path.join(ARGS.web, page)):
            sys.exit("%s has no %s: build the pages first (bash web/build.sh)" % (ARGS.web, page))
    if ARGS.out:
        os.makedirs(ARGS.out, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
