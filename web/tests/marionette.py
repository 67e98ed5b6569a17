"""A small client of Firefox's remote protocol, Marionette.

Debian's firefox-esr is started with --marionette and a fresh profile whose
prefs name the port; each message is its length in decimal, a colon and a
JSON text: a command [0, id, name, parameters], an answer [1, id, error,
result]. Nothing else is needed (no geckodriver, which Debian lacks)."""

import json
import os
import shutil
import socket
import subprocess
import tempfile
import time


class MarionetteError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Firefox:
    def __init__(self, display, downloads, prefs=None):
        exe = shutil.which("firefox-esr") or shutil.which("firefox")
        if not exe:
            raise MarionetteError("firefox-esr is not on PATH (Debian package firefox-esr)")
        self.profile = tempfile.mkdtemp(prefix="kavren-firefox-")
        port = free_port()
        settings = {
            "marionette.port": port,
            "browser.shell.checkDefaultBrowser": False,
            "browser.startup.homepage_override.mstone": "ignore",
            "browser.aboutwelcome.enabled": False,
            "datareporting.policy.dataSubmissionEnabled": False,
            "toolkit.telemetry.reportingpolicy.firstRun": False,
            "app.update.disabledForTesting": True,
            "browser.download.folderList": 2,
            "browser.download.dir": downloads,
            "browser.download.useDownloadDir": True,
            "browser.download.always_ask_before_handling_new_types": False,
            # As a new user has it: the downloads panel opens with each download.
            "browser.download.alwaysOpenPanel": True,
        }
        settings.update(prefs or {})
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in settings.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        env = dict(os.environ, DISPLAY=display, MOZ_CRASHREPORTER_DISABLE="1")
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen([exe, "--marionette", "-remote-allow-system-access", "--no-remote", "--profile", self.profile,
                                         "about:blank"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 90
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise MarionetteError("firefox's remote protocol never answered on port %d" % port)
                time.sleep(0.2)
        self.sock.settimeout(120)
        self._buffer = b""
        self._next = 0
        self._read()  # the server's greeting
        self.command("WebDriver:NewSession", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": True}}})

    def _read(self):
        while b":" not in self._buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise MarionetteError("firefox closed its remote connection")
            self._buffer += chunk
        size, rest = self._buffer.split(b":", 1)
        size = int(size)
        while len(rest) < size:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise MarionetteError("firefox closed its remote connection")
            rest += chunk
        self._buffer = rest[size:]
        return json.loads(rest[:size])

    def command(self, name, params=None):
        self._next += 1
        data = json.dumps([0, self._next, name, params or {}]).encode()
        self.sock.sendall(str(len(data)).encode() + b":" + data)
        while True:
            message = self._read()
            if message[0] == 1 and message[1] == self._next:
                break
        if message[2]:
            raise MarionetteError("%s: %s" % (name, message[2]))
        return message[3]

    def navigate(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def evaluate(self, expression):
        return self.command("WebDriver:ExecuteScript", {"script": "return (%s);" % expression,
                                                        "args": []}).get("value")

    def wait_for(self, expression, timeout=60, poll=0.05):
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise MarionetteError("timed out waiting for " + expression)
            time.sleep(poll)

    def close(self):
        try:
            self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
        except (MarionetteError, OSError):
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait(timeout=10)  # SIGKILL: at once
        try:
            self.sock.close()
        except (AttributeError, OSError):
            pass
        shutil.rmtree(self.profile, ignore_errors=True)
