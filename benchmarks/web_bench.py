#!/usr/bin/python3
"""The browser build's figures beside those of an in-browser DOS emulator,
npm's js-dos 8.4.1 running /work/shared/bench's POLL.COM (a DOS program
that waits for a key, polling the retrace and the keyboard: what a DOS
program does while it waits for its reader), both served from 127.0.0.1 by
web/serve.py (compressed) into one headless Chromium. For the table of
benchmarks/run_all.sh, one line each, tab-separated as
FIGURE VALUE UNIT AIM_OP AIM.

    benchmarks/web_bench.py WWW_DIR [SECONDS]

- zine.wasm + zine.data gzipped (-9), and the download of a first visit,
  compressed as served: the magazine's page, programs, files and offline
  copy; the emulator's player, emulator and bundle;
- navigation to the first picture on a reload by the page's own clock
  (median of 7), and for both, cold (nothing cached) and on a reload
  (median of three, min and max named), taken the same way: screenshots
  until one is not black;
- the page's main thread while idle on the main menu and with music, as
  before (CPU time of the busiest renderer's main thread);
- CPU, all of Chromium's processes summed (/proc, schedstat), at three
  window sizes (1280x960, 800x600, 3840x2160): the magazine idle on its main
  menu without a sound card, with the issue's Sound Blaster 16 playing its
  music, and gliding through an article (a key script keeps the scene
  quotes moving, Down or Up every 100 ms, no input events), against the
  emulator idling. Subjects take turns over three rounds of SECONDS / 4
  each; each figure is the median of its rounds, and its ratio to the
  emulator the median of the rounds' ratios (min and max named).
The emulator comes from scripts/fetch-npm.sh (scripts/deps-npm.txt)."""

import gzip
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO, "tests", "web"))
sys.path.insert(0, os.path.join(REPO, "web"))
import cdp  # noqa: E402
import serve  # noqa: E402

POLL_COM = os.environ.get("POLL_COM", "/work/shared/bench/POLL.COM")
SIZES = [(1280, 960), (800, 600), (3840, 2160)]
# SOUND.CFG of no sound card, and the Sound Blaster 16, laid over
# the shipped one as a reader's saved setup would be.
NO_CARD = [0, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC]
SB16 = [4, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC]
GLIDE = " ".join(["Down wait:100"] * 25 + ["Up wait:100"] * 25)
TO_QUOTES = "wait:2500 Down Enter wait:2500 Down Down Down Enter wait:1500"


def row(figure, value, unit, op, aim):
    print(f"{figure}\t{value}\t{unit}\t{op}\t{aim}", flush=True)


def spread(values):
    """median (min, max) as text."""
    return statistics.median(values), f"min {min(values):.2f}, max {max(values):.2f}"


# The emulator's page: its player, and a bundle whose [autoexec] runs POLL.COM.
DOS_CONF = """[sdl]
autolock=false
[cpu]
core=auto
cycles=auto
[autoexec]
echo off
mount c .
c:
POLL.COM
"""
DOS_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>js-dos</title>
<link rel="stylesheet" href="js-dos.css"><script src="js-dos.js"></script>
<style>html, body { margin: 0; width: 100%; height: 100%; background: #000; overflow: hidden }
#dos { width: 100%; height: 100% }</style></head>
<body><div id="dos"></div><script>
Dos(document.getElementById('dos'), { url: 'poll.jsdos', pathPrefix: 'emulators/', autoStart: true, kiosk: true,
                                      noCloud: true });
</script></body></html>
"""


def emulator_site(work):
    package = subprocess.run([os.path.join(REPO, "scripts", "fetch-npm.sh")], check=True, capture_output=True,
                             text=True).stdout.split()[0]
    site = os.path.join(work, "js-dos")
    shutil.copytree(os.path.join(package, "dist"), site)
    with zipfile.ZipFile(os.path.join(site, "poll.jsdos"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(".jsdos/dosbox.conf", DOS_CONF)
        z.write(POLL_COM, "POLL.COM")
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write(DOS_PAGE)
    return site


class Counted(serve.Handler):
    """web/serve.py's handler, counting the bytes of each answer's body."""
    sent = {}

    def send_header(self, keyword, value):
        if keyword == "Content-Length":
            path = urllib.parse.urlsplit(self.path).path
            Counted.sent[path] = Counted.sent.get(path, 0) + int(value)
        super().send_header(keyword, value)


def start_server(folder):
    handler = lambda *a, **k: Counted(*a, directory=folder, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


# CPU of every process of the browser, from /proc.
def process_tree(root):
    children = {}
    for p in os.listdir("/proc"):
        if not p.isdigit():
            continue
        try:
            with open(f"/proc/{p}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            children.setdefault(parent, []).append(int(p))
        except OSError:
            pass
    found, todo = [], [root]
    while todo:
        p = todo.pop()
        found.append(p)
        todo += children.get(p, [])
    return found


def run_ns(pid):
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except OSError:
        pass
    return total


def chromium_share(browser, seconds):
    """Percent of one core, all of the browser's processes over `seconds`."""
    pids = process_tree(browser.process.pid)
    before = {p: run_ns(p) for p in pids}
    time.sleep(seconds)
    pids = set(pids) | set(process_tree(browser.process.pid))
    return sum(run_ns(p) - before.get(p, 0) for p in pids) / 1e9 / seconds * 100


def set_viewport(browser, w, h):
    """The window sized so its page is w x h CSS pixels."""
    target = [t for t in browser.call("Target.getTargets")["targetInfos"] if t["type"] == "page"][0]["targetId"]
    window = browser.call("Browser.getWindowForTarget", {"targetId": target})["windowId"]
    iw, ih, ow, oh = browser.evaluate("[innerWidth, innerHeight, outerWidth, outerHeight]")
    browser.call("Browser.setWindowBounds", {"windowId": window, "bounds": {"width": w + ow - iw,
                                                                            "height": h + oh - ih}})


def saved_sound_config(browser, base, card):
    """SOUND.CFG saved for the magazine's origin, as its setup page saves it."""
    browser.navigate(base + "icon.svg")
    browser.evaluate("""new Promise((done) => {
      const r = indexedDB.open('/saved', 21);
      r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
      r.onsuccess = () => {
        const tx = r.result.transaction('FILE_DATA', 'readwrite');
        tx.objectStore('FILE_DATA').put({timestamp: new Date(), mode: 33206, contents: new Uint8Array(%s)},
                                        '/saved/SOUND.CFG');
        tx.oncomplete = () => { r.result.close(); done(1); };
      };
    })""" % card)


def forget_everything(browser, base):
    """Cache, offline copy and saved files of `base` gone, with no page of it
    open (one could hold its saved files while they are cleared)."""
    browser.navigate("about:blank")
    browser.page("Network.clearBrowserCache")
    browser.page("Storage.clearDataForOrigin", {"origin": base.rstrip("/"), "storageTypes": "all"})


def first_picture_ms(browser, url):
    """Navigation to the first screenshot with a lit pixel in the top half."""
    import base64
    import io
    from PIL import Image
    browser.navigate("about:blank")
    w, h = browser.evaluate("[innerWidth, innerHeight]")
    start = time.monotonic()
    browser.page("Page.navigate", {"url": url})
    while time.monotonic() - start < 60:
        try:
            data = browser.page("Page.captureScreenshot", {"format": "png", "clip": {"x": 0, "y": 0, "width": w,
                                                                                       "height": h / 2, "scale": 0.25}})
        except cdp.CdpError:  # between two documents
            time.sleep(0.01)
            continue
        elapsed = (time.monotonic() - start) * 1000
        if Image.open(io.BytesIO(base64.b64decode(data["data"]))).convert("L").getextrema()[1] > 40:
            return elapsed
        time.sleep(0.01)
    raise RuntimeError(f"no picture from {url} in 60 s")


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def main_thread_ns(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
            return int(f.read().split()[0])
    except OSError:
        return 0


def main_thread_share(browser, seconds):
    """Percent of one core used by the busiest renderer's main thread (the
    page's; the others are idle) over `seconds`."""
    pids = [p["id"] for p in browser.call("SystemInfo.getProcessInfo")["processInfo"] if p["type"] == "renderer"]
    before = {pid: main_thread_ns(pid) for pid in pids}
    time.sleep(seconds)
    return max(main_thread_ns(pid) - before[pid] for pid in pids) / 1e9 / seconds * 100


def main():
    www = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    work = tempfile.mkdtemp(prefix="mq-web-bench-")
    servers = []
    try:
        dos = emulator_site(work)
        zine_server, zine = start_server(www)
        dos_server, emulator = start_server(dos)
        servers = [zine_server, dos_server]
        with cdp.Browser() as browser:
            browser.page("Network.enable")
            set_viewport(browser, *SIZES[0])
            # Downloads of a first visit, as served; and the first pictures.
            firsts = {"zine": {"cold": [], "reload": []}, "dos": {"cold": [], "reload": []}}
            for _ in range(3):
                for subject, base, page in (("zine", zine, "index.html"), ("dos", emulator, "index.html")):
                    forget_everything(browser, base)
                    Counted.sent.clear()
                    firsts[subject]["cold"].append(first_picture_ms(browser, base + page))
                    if subject == "zine":  # the offline copy is part of a first visit
                        browser.wait_for("navigator.serviceWorker.ready.then((r) => !!r.active)", 60)
                    time.sleep(3)
                    size = sum(Counted.sent.values())
                    firsts[subject]["size"] = size
                    firsts[subject]["reload"].append(first_picture_ms(browser, base + page))
            size = sum(gzipped(os.path.join(www, f)) for f in ("zine.wasm", "zine.data"))
            row("browser: zine.wasm + zine.data, gzipped", f"{size / 1024:.0f}", "KiB", "<=", 1024)
            zine_kib, dos_kib = firsts["zine"]["size"] / 1024, firsts["dos"]["size"] / 1024
            row(f"browser: a first visit, offline copy too (js-dos {dos_kib:.0f} KiB)", f"{zine_kib:.0f}", "KiB",
                "<=", "-")
            row("  as a share of js-dos's", f"{zine_kib / dos_kib:.2f}", "x", "<=", "-")
            forget_everything(browser, zine)
            browser.navigate(zine + "index.html")
            browser.wait_for("moonquill.firstPictureMs", 60)
            own = []
            for _ in range(7):
                browser.reload()
                own.append(browser.wait_for("moonquill.firstPictureMs", 60))
            row(f"browser: first picture on a reload, page's clock (min {min(own):.0f}, max {max(own):.0f})",
                f"{statistics.median(own):.0f}", "ms", "<=", 300)
            for when in ("cold", "reload"):
                z, zr = spread(firsts["zine"][when])
                d, _ = spread(firsts["dos"][when])
                row(f"browser: first picture on the screen, {when} ({zr}; js-dos {d:.0f})", f"{z:.0f}", "ms", "<=",
                    "-")
                ratios = [a / b for a, b in zip(firsts["zine"][when], firsts["dos"][when])]
                r, rr = spread(ratios)
                row(f"  as a share of js-dos's ({rr})", f"{r:.2f}", "x", "<=", "-")

            # The page's main thread, as the table measured it before the
            # page had touch and offline reading: idle without a card, and
            # with music.
            forget_everything(browser, zine)
            saved_sound_config(browser, zine, NO_CARD)
            browser.navigate(zine + "index.html")
            browser.wait_for("moonquill.firstPictureMs", 60)
            time.sleep(6)
            shares = sorted(main_thread_share(browser, seconds / 3) for _ in range(3))
            row(f"browser idle on the main menu, main thread (min {shares[0]:.2f}, max {shares[2]:.2f})",
                f"{shares[1]:.2f}", "% core", "<=", 1)
            saved_sound_config(browser, zine, SB16)
            browser.navigate(zine + "index.html")
            browser.wait_for("moonquill.firstPictureMs", 60)
            browser.click("screen")
            time.sleep(6)
            shares = sorted(main_thread_share(browser, seconds / 3) for _ in range(3))
            row(f"browser with music, main thread (min {shares[0]:.2f}, max {shares[2]:.2f})", f"{shares[1]:.2f}",
                "% core", "<=", 3)

            # CPU at three sizes, the subjects taking turns. Scrolling aims
            # at a quarter of the emulator idling; idle and music have their
            # aims in the main thread's rows above, and stand here beside
            # the emulator (Chromium's audio output alone is most of the
            # music's share).
            round_seconds = seconds / 4
            aims = {"idle": "-", "music": "-", "scrolling": 0.25}
            for w, h in SIZES:
                set_viewport(browser, w, h)
                shares = {k: [] for k in ("dos", "idle", "music", "scrolling")}
                for _ in range(3):
                    browser.navigate(emulator + "index.html")
                    time.sleep(8)
                    shares["dos"].append(chromium_share(browser, round_seconds))

                    forget_everything(browser, zine)
                    saved_sound_config(browser, zine, NO_CARD)
                    browser.navigate(zine + "index.html")
                    browser.wait_for("moonquill.firstPictureMs", 60)
                    time.sleep(6)
                    shares["idle"].append(chromium_share(browser, round_seconds))

                    keys = f"{TO_QUOTES} {' '.join([GLIDE] * 10)}"
                    browser.navigate("about:blank")
                    browser.navigate(zine + "index.html#keys=" + urllib.parse.quote(keys))
                    browser.wait_for("location.hash.startsWith('#article=')", 60)
                    time.sleep(1)
                    shares["scrolling"].append(chromium_share(browser, round_seconds))

                    saved_sound_config(browser, zine, SB16)
                    browser.navigate(zine + "index.html")
                    browser.wait_for("moonquill.firstPictureMs", 60)
                    browser.click("screen")  # the page may start its sound after a click
                    time.sleep(6)
                    if not browser.evaluate("moonquill.soundBatches > 0"):
                        raise RuntimeError("no sound reached the worklet")
                    shares["music"].append(chromium_share(browser, round_seconds))
                dos_median, dos_range = spread(shares["dos"])
                row(f"js-dos idle, {w}x{h}, all processes ({dos_range})", f"{dos_median:.1f}", "% core", "<=", "-")
                for what in ("idle", "music", "scrolling"):
                    median, r = spread(shares[what])
                    name = {"idle": "idle on the main menu", "music": "with music",
                            "scrolling": "scrolling an article"}[what]
                    row(f"browser {name}, {w}x{h} ({r})", f"{median:.1f}", "% core", "<=", "-")
                    ratios = [a / b for a, b in zip(shares[what], shares["dos"])]
                    ratio, rr = spread(ratios)
                    row(f"  as a share of js-dos idle ({rr})", f"{ratio:.3f}", "x", "<=", aims[what])
    finally:
        for s in servers:
            s.shutdown()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
