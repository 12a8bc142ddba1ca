"""A small client of the Chrome DevTools Protocol over python3-websocket:
starts headless Chromium with a profile of its own, opens one page, and lets
a test navigate, evaluate JavaScript, type keys and read the page's metrics.
Nothing from npm is needed."""

import json
import os
import shutil
import subprocess
import tempfile
import time

import websocket


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError("no Chromium found (scripts/deps-web.txt installs Debian's chromium)")


class CdpError(RuntimeError):
    pass


# Modifiers of Input.dispatchKeyEvent.
ALT, CTRL, META, SHIFT = 1, 2, 4, 8

# Key names as a key script writes them -> (DOM key, DOM code, Windows key code).
KEYS = {
    "Enter": ("Enter", "Enter", 13),
    "Esc": ("Escape", "Escape", 27),
    "Space": (" ", "Space", 32),
    "Backspace": ("Backspace", "Backspace", 8),
    "Tab": ("Tab", "Tab", 9),
    "Up": ("ArrowUp", "ArrowUp", 38),
    "Down": ("ArrowDown", "ArrowDown", 40),
    "Left": ("ArrowLeft", "ArrowLeft", 37),
    "Right": ("ArrowRight", "ArrowRight", 39),
    "Home": ("Home", "Home", 36),
    "End": ("End", "End", 35),
    "PgUp": ("PageUp", "PageUp", 33),
    "PgDn": ("PageDown", "PageDown", 34),
    "Ins": ("Insert", "Insert", 45),
    "Del": ("Delete", "Delete", 46),
    "Pause": ("Pause", "Pause", 19),
    "F5": ("F5", "F5", 116),
}


class Browser:
    """One headless Chromium and one page in it."""

    def __init__(self, width=1024, height=768, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="mq-chromium-")
        args = [
            find_chromium(),
            "--headless=new",
            "--remote-debugging-port=0",
            "--remote-debugging-address=127.0.0.1",
            f"--user-data-dir={self.profile}",
            f"--window-size={width},{height}",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-extensions",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--mute-audio",
            "--disable-gpu",
            "--disable-quic",
            *extra_args,
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root otherwise
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)
        self.ws = None
        try:
            self.ws = websocket.create_connection(self._devtools_url(), timeout=30,
                                                  suppress_origin=True)
            self._next_id = 0
            self._events = []
            target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            self.session = self.call("Target.attachToTarget",
                                     {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime", "Performance"):
                self.page(f"{domain}.enable")
        except BaseException:
            self.close()
            raise

    def _devtools_url(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            if line.startswith("DevTools listening on "):
                return line.split(" on ", 1)[1].strip()
        raise CdpError("Chromium did not open its debugging port")

    def close(self):
        if self.ws:
            try:
                self.call("Browser.close", timeout=5)
            except Exception:
                pass
            self.ws.close()
            self.ws = None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # The protocol: a command is answered by a message with its id; events
    # that arrive meanwhile are kept for wait_event.
    def call(self, method, params=None, session=None, timeout=30):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        while True:
            reply = self._receive(deadline, method)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise CdpError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            if "method" in reply:
                self._events.append(reply)

    def page(self, method, params=None, timeout=30):
        return self.call(method, params, self.session, timeout)

    def _receive(self, deadline, what):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            raise CdpError(f"no answer to {what} in time")
        self.ws.settimeout(remaining)
        try:
            return json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            raise CdpError(f"no answer to {what} in time") from None

    def wait_event(self, method, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            for i, e in enumerate(self._events):
                if e["method"] == method:
                    return self._events.pop(i).get("params", {})
            self._events.append(self._receive(deadline, method))

    def navigate(self, url, timeout=30):
        self._events = [e for e in self._events if e["method"] != "Page.loadEventFired"]
        self.page("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired", timeout)

    def reload(self, timeout=30):
        self._events = [e for e in self._events if e["method"] != "Page.loadEventFired"]
        self.page("Page.reload", {"ignoreCache": False})
        self.wait_event("Page.loadEventFired", timeout)

    def evaluate(self, expression, timeout=30):
        """The value of a JavaScript expression (a promise is awaited)."""
        result = self.page("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise CdpError(f"JavaScript failed: {text}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, interval=0.05):
        """Evaluates `expression` until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError(f"still false after {timeout} s: {expression}")
            time.sleep(interval)

    def press(self, name, modifiers=0):
        """Presses and releases a key by its key-script name (Up, Enter, ...,
        and Pause) or a single character, with modifiers (ALT, CTRL, ...)."""
        if name in KEYS:
            key, code, vk = KEYS[name]
            text = {"Enter": "\r", "Space": " "}.get(name, "")
        else:
            key, text = name, name
            code = f"Key{name.upper()}" if name.isalpha() else ""
            vk = ord(name.upper()) if name.isalnum() else 0
        if modifiers & 3:
            text = ""  # Ctrl and Alt combinations type nothing
        down = {"type": "keyDown" if text else "rawKeyDown", "key": key, "code": code,
                "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.page("Input.dispatchKeyEvent", down)
        self.page("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code,
                                             "windowsVirtualKeyCode": vk, "modifiers": modifiers})

    def click(self, element_id):
        """A left click in the middle of the element with that id."""
        box = self.evaluate(f"(() => {{ const r = document.getElementById('{element_id}')"
                            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.page("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1], "button": "left",
                                                   "clickCount": 1})

    # Touch, on a phone's screen: `phone` emulates one (CSS pixels, device
    # pixels to one), `desktop` goes back to the window as it is.
    def phone(self, width, height, scale=3):
        self.page("Emulation.setDeviceMetricsOverride", {"width": width, "height": height,
                                                          "deviceScaleFactor": scale, "mobile": True})
        self.page("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def desktop(self):
        self.page("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.page("Emulation.clearDeviceMetricsOverride")

    def touch(self, kind, x=0, y=0):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
        self.page("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def swipe(self, x, y0, y1, seconds, steps=8):
        """A finger from (x, y0) to (x, y1) in `seconds`, let go while moving."""
        self.touch("touchStart", x, y0)
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            self.touch("touchMove", x, y0 + (y1 - y0) * i / steps)
        self.touch("touchEnd")

    def metrics(self):
        """The page's performance metrics by name (TaskDuration: seconds of
        main-thread work so far, and so on)."""
        return {m["name"]: m["value"] for m in self.page("Performance.getMetrics")["metrics"]}
