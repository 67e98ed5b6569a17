"""The share tool's asciicasts in the npm web player, in Debian's chromium.

The player comes from the npm registry at the version package-lock.json in
tools/share/tests/player pins, installed with `npm ci` into the build folder
(never into the source tree); when the registry cannot be reached the test
fails saying so. A page with the player and a cast the tool wrote is served
on loopback, chromium headless is driven through its DevTools protocol (the
web tests' client), and the player is sought with its own API to moments of
the run: at each event's refresh, then back to an earlier one (the player
resets its terminal and plays from the start). What the player then shows is
read from its DOM, cell by cell: the text spans' characters (block elements
are spans with a cp-XXXX class) and their colour, and the background
rectangles' fills. Each cell is compared with the card's cell at that refresh,
worked out on the headless host apart from the recorder (share_player_expected).

    python3 player_test.py --share BIN --expected BIN --lock DIR --npm DIR [unittest args]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "web", "tests"))
import browser_test  # noqa: E402
import cdp  # noqa: E402

ARGS = None
REFRESH_HZ = 70
# The player's own files, as its package ships them.
BUNDLE = ("asciinema-player.min.js", "asciinema-player.css")

PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="asciinema-player.css"></head>
<body><div id="player"></div>
<script src="asciinema-player.min.js"></script>
<script>
// The player merges output events less than minFrameTime apart (1/60 s
// unless the source says otherwise) into one, at the first one's time; the
// refreshes of a run are 1/70 s apart, so half a refresh keeps each apart.
window.player = AsciinemaPlayer.create({url: "run.cast", minFrameTime: 1 / 140},
                                       document.getElementById("player"));

// The player sought to t seconds, once it has drawn that moment: it asks for
// an animation frame when its terminal changes, before the seek returns, so
// two frames later the DOM is the player's picture of t.
window.seekAndRead = async (t) => {
  await window.player.seek(t);
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  return {time: await window.player.getCurrentTime(), cells: readCells()};
};

// Every cell as "GLYPH FG BG [MARKS]": the code point in hex, the colours as
// rrggbb, and any mark the player adds beyond glyph and colour.
function readCells() {
  const probe = document.createElement("span");
  document.body.appendChild(probe);
  const hex = (css) => {
    probe.style.color = "";
    probe.style.color = css.trim();
    const m = getComputedStyle(probe).color.match(/^rgba?\\((\\d+), (\\d+), (\\d+)(, [\\d.]+)?\\)$/);
    if (!m) throw new Error("not a colour: " + css);
    if (m[4] !== undefined) throw new Error("a colour with transparency: " + css);
    return [m[1], m[2], m[3]].map(v => (+v).toString(16).padStart(2, "0")).join("");
  };
  const text = document.querySelector(".ap-term-text");
  const cols = +getComputedStyle(text).getPropertyValue("--term-cols");
  const rows = +getComputedStyle(text).getPropertyValue("--term-rows");
  const fg0 = hex(getComputedStyle(text).color);
  const bg0 = hex(getComputedStyle(text).getPropertyValue("--term-color-background"));
  const cells = [];
  for (let i = 0; i < cols * rows; ++i) cells.push({g: 0x20, fg: fg0, bg: bg0, marks: []});
  const at = (x, y) => {
    if (!(x >= 0 && x < cols && y >= 0 && y < rows)) throw new Error("a cell outside: " + x + "," + y);
    return cells[y * cols + x];
  };
  for (const rect of document.querySelectorAll(".ap-term-bg rect")) {
    const x = +rect.getAttribute("x"), y = +rect.getAttribute("y"), w = +rect.getAttribute("width");
    const fill = hex(getComputedStyle(rect).fill);
    for (let i = x; i < x + w; ++i) at(i, y).bg = fill;
  }
  const lines = text.querySelectorAll(".ap-line");
  for (const line of lines) {
    const y = +line.style.getPropertyValue("--row");
    for (const span of line.children) {
      const x = +span.style.getPropertyValue("--offset");
      const style = getComputedStyle(span);
      const fg = hex(style.getPropertyValue("--fg"));
      const marks = [];
      for (const c of span.classList) {
        // Cursor and symbol placement change no cell; the rest would.
        if (c === "ap-cursor" || c === "ap-symbol" || c.startsWith("cp-")) continue;
        marks.push(c);
      }
      if (style.opacity !== "1") marks.push("opacity " + style.opacity);
      const cp = [...span.classList].find(c => c.startsWith("cp-"));
      const glyphs = cp ? [parseInt(cp.substring(3), 16)] : [...span.textContent].map(ch => ch.codePointAt(0));
      glyphs.forEach((g, i) => {
        const cell = at(x + i, y);
        cell.g = g;
        cell.fg = fg;
        cell.marks = marks;
      });
    }
  }
  probe.remove();
  return {cols, rows, lines: lines.length,
          cells: cells.map(c => [c.g.toString(16), c.fg, c.bg].concat(c.marks).join(" "))};
}
</script></body></html>
"""


def look(cell):
    """What a cell shows: a blank and a full block are each one colour."""
    glyph, fg, bg = cell.split(" ")[:3]
    marks = cell.split(" ")[3:]
    if glyph in ("20", "0", "a0"):
        return ["20", bg, bg] + marks
    if glyph == "2588":
        return ["20", fg, fg] + marks
    return [glyph, fg, bg] + marks


def pinned_version(lock):
    with open(os.path.join(lock, "package-lock.json")) as f:
        return json.load(f)["packages"]["node_modules/asciinema-player"]["version"]


def fetch_player(lock, folder):
    """`npm ci` of the pinned player into folder; its bundle folder."""
    version = pinned_version(lock)
    npm = shutil.which("npm")
    if not npm:
        raise RuntimeError("npm is not on PATH (tools/install_packages.sh installs it): cannot fetch "
                           "asciinema-player " + version)
    folder = os.path.abspath(folder)
    os.makedirs(folder, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copyfile(os.path.join(lock, name), os.path.join(folder, name))
    try:
        r = subprocess.run([npm, "ci", "--no-audit", "--no-fund", "--prefix", folder], cwd=folder,
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired:
        raise RuntimeError("npm ci did not fetch asciinema-player %s from the registry within 300 s" % version)
    if r.returncode != 0:
        raise RuntimeError("npm ci could not fetch asciinema-player %s from the registry (status %d): %s"
                           % (version, r.returncode, (r.stderr or r.stdout).strip()[:600]))
    package = os.path.join(folder, "node_modules", "asciinema-player")
    with open(os.path.join(package, "package.json")) as f:
        got = json.load(f)["version"]
    if got != version:
        raise RuntimeError("npm installed asciinema-player %s, not the pinned %s" % (got, version))
    return os.path.join(package, "dist", "bundle")


def read_cast(path):
    with open(path, encoding="utf-8") as f:
        header = json.loads(f.readline())
        events = [json.loads(line) for line in f if line.strip()]
    return header, events


class AsciinemaPlayerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.bundle = fetch_player(ARGS.lock, ARGS.npm)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="kavren-player-test-")
        self.server = None
        self.browser = None

    def tearDown(self):
        if self.browser:
            self.browser.close()
        if self.server:
            self.server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)

    def record(self, program):
        """The cast of the run the share tests record, written by the tool."""
        r = subprocess.run([ARGS.expected, "args", program, self.folder], capture_output=True, text=True,
                           timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        cast = os.path.join(self.folder, "run.cast")
        r = subprocess.run([ARGS.share] + r.stdout.split() + ["--out", cast], capture_output=True, text=True,
                           timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)
        return read_cast(cast)

    def expected(self, program, refreshes):
        r = subprocess.run([ARGS.expected, "cells", program] + [str(n) for n in refreshes],
                           capture_output=True, text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)
        return {int(n): cells for n, cells in json.loads(r.stdout).items()}

    def plays_cell_for_cell(self, program):
        header, events = self.record(program)
        self.assertEqual((header["width"], header["height"]), (80, 25))
        refreshes = sorted({round(e[0] * REFRESH_HZ) for e in events})
        self.assertGreater(len(refreshes), 10)
        # Forward through every event's refresh, then back to one in the
        # middle.
        moments = refreshes + [refreshes[len(refreshes) // 2]]
        want = self.expected(program, refreshes)

        for name in BUNDLE:
            shutil.copyfile(os.path.join(self.bundle, name), os.path.join(self.folder, name))
        with open(os.path.join(self.folder, "index.html"), "w") as f:
            f.write(PAGE)
        self.server = browser_test.Server(self.folder)
        self.browser = cdp.Chromium()
        page = self.browser.open_page()
        page.navigate(self.server.url("index.html"))
        page.wait_for("window.player !== undefined && document.querySelector('.ap-term-text') !== null",
                      timeout=browser_test.TIMEOUT)

        wrong = []
        for n in moments:
            # Halfway through refresh n: the events up to n have been played.
            t = (n + 0.5) / REFRESH_HZ
            t = min(t, header["duration"])
            got = page.evaluate("window.seekAndRead(%r)" % t)
            self.assertAlmostEqual(got["time"], t, places=3, msg="the player did not seek to %s s" % t)
            shown = got["cells"]
            self.assertEqual((shown["cols"], shown["rows"], shown["lines"]), (80, 25, 25), "refresh %d" % n)
            bad = [i for i in range(80 * 25) if look(shown["cells"][i]) != look(want[n][i])]
            for i in bad[:3]:
                wrong.append("refresh %d (%.6f s): cell %d,%d shows %s, not %s"
                             % (n, t, i % 80, i // 80, shown["cells"][i], want[n][i]))
            if bad:
                wrong.append("refresh %d: %d cells differ" % (n, len(bad)))
            if len(wrong) > 20:
                break
        self.assertEqual(wrong, [], "\n".join(wrong))

    def test_loader_run(self):
        self.plays_cell_for_cell("loader")

    def test_scripted_appgen_session(self):
        self.plays_cell_for_cell("appgen")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--share", required=True, help="the share tool")
    parser.add_argument("--expected", required=True, help="share_player_expected")
    parser.add_argument("--lock", required=True, help="the folder of package.json and package-lock.json")
    parser.add_argument("--npm", required=True, help="where npm installs the player (in the build folder)")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
