"""The page's own promises, each checked in headless Chromium over the tests'
DevTools client: a phone's touch, offline reading, the text layer and what
a screen reader is told, links, saved files that cannot lock a reader out,
and failures said in words. Where a picture is compared, it is compared
pixel for pixel with a headless run of the same keys.

Each check is a function (browser, site) that raises Failure with the
reason; browser_tests.py runs them after its cases."""

import base64
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

from PIL import Image

import cdp


class Failure(Exception):
    pass


SETTLE = 2.0  # seconds: a fade and a marquee
PHONE = (390, 844)


class Site:
    """What the checks share: the served folder, the native build, scratch
    space, and the server (which a check may stop and start again)."""

    def __init__(self, native, www, work, keep, serve):
        self.native, self.www, self.work, self.keep = native, www, work, keep
        self.magazine = os.path.join(os.path.dirname(www), "magazine")  # the web build's copy
        self._serve = serve
        self.server, self.base = serve(www)

    def restart_server(self, folder=None):
        self.stop_server()
        self.server, self.base = self._serve(folder or self.www)

    def stop_server(self):
        if self.server:
            self.server.terminate()
            self.server.wait()
            self.server = None

    def fresh_folder(self, name):
        """A copy of the magazine the page preloads."""
        folder = os.path.join(self.work, name)
        os.makedirs(folder)
        for f in os.listdir(self.magazine):
            if f != "stamp":
                shutil.copy(os.path.join(self.magazine, f), folder)
        return folder

    def headless(self, keys, folder, extra=()):
        """The pictures a headless run of `keys` writes, in order, and its transcript."""
        png = tempfile.mkdtemp(prefix="mq-page-png-", dir=self.work)
        transcript = os.path.join(png, "transcript.jsonl")
        r = subprocess.run([os.path.join(self.native, "bin", "zine"), "--headless", "--png", png, "--transcript",
                            transcript, "--keys", keys, *extra], cwd=folder, capture_output=True, text=True,
                           timeout=120)
        pictures = [Image.open(os.path.join(png, n)).convert("RGB") for n in sorted(os.listdir(png))
                    if n.endswith(".png")]
        with open(transcript) as f:
            snaps = [json.loads(line) for line in f if line.strip()]
        if r.returncode not in (0, 255):
            raise Failure(f"the headless run ended with {r.returncode}: {r.stderr.strip()}")
        return pictures, snaps


def fresh_page(browser, site, address):
    browser.page("Storage.clearDataForOrigin", {"origin": site.base.rstrip("/"), "storageTypes": "all"})
    browser.navigate("about:blank")
    browser.navigate(site.base + address)


def picture(data):
    return Image.frombytes("RGBA", (720, 400), base64.b64decode(data)).convert("RGB")


def same(name, expected, got, keep):
    if expected.tobytes() == got.tobytes():
        return
    os.makedirs(keep, exist_ok=True)
    stem = os.path.join(keep, name.replace(" ", "-"))
    expected.save(f"{stem}-headless.png")
    got.save(f"{stem}-browser.png")
    raise Failure(f"{name}: the picture differs from the headless one (both kept in {keep})")


def settle(browser, seconds=0.6, timeout=20):
    """Waits until the picture (where it stands, what is drawn of it) and its
    text stop changing for `seconds`."""
    deadline = time.monotonic() + timeout
    last, since = None, time.monotonic()
    while time.monotonic() < deadline:
        now = browser.evaluate("JSON.stringify([moonquill.top(), moonquill.bandsDrawn, moonquill.screenText()])")
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= seconds:
            return
        time.sleep(0.05)
    raise Failure("the picture never came to rest")


def shot(browser):
    """The adapter's picture now, as Ctrl+F5 hands it over."""
    count = browser.evaluate("moonquill.shots.length")
    browser.press("F5", cdp.CTRL)
    browser.wait_for(f"moonquill.shots.length > {count}", 10)
    return picture(browser.evaluate(f"moonquill.shotBase64({count})"))


CATCH_SHOTS = """(() => {
  moonquill.shots = [];
  moonquill.savePicture = (rgba) => moonquill.shots.push(new Uint8ClampedArray(rgba));
  moonquill.shotBase64 = (i) => {
    const bytes = moonquill.shots[i];
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    return btoa(text);
  };
})()"""


def sent_keys(browser, since):
    keys = browser.evaluate(f"moonquill.sentKeys.slice({since})")
    return [k for k in keys if k != "F5"]


def touch_everything(browser, site):
    """On a phone's screen: the articles screen and an article opened by
    taps, the article glided by a swipe and stopped by a tap, Back, an
    answer typed into the competition through the field over its line, and
    the magazine left, each picture the headless picture of the keys the
    page sent."""
    browser.phone(*PHONE)
    try:
        fresh_page(browser, site, "index.html")
        browser.wait_for("moonquill.reading() && moonquill.reading().menu.found", 30)
        browser.evaluate(CATCH_SHOTS)
        if browser.evaluate("getComputedStyle(document.getElementById('controls')).display") == "none":
            raise Failure("no controls on a touch screen")
        if not browser.evaluate("(() => { const s = document.getElementById('screen').getBoundingClientRect(),"
                                " c = document.getElementById('controls').getBoundingClientRect();"
                                " return s.width === innerWidth && c.top >= s.bottom; })()"):
            raise Failure("in portrait the picture does not span the width with the controls below it")
        time.sleep(SETTLE)
        script, shots = ["wait:2000"], []

        def step(action, keys_to_expect=None, wait="wait:2000"):
            before = browser.evaluate("moonquill.sentKeys.length")
            action()
            time.sleep(0.3)
            settle(browser)
            keys = sent_keys(browser, before)
            if keys_to_expect is not None and keys != keys_to_expect:
                raise Failure(f"the page sent {keys}, not {keys_to_expect}")
            script.extend(keys)
            script.append(wait)
            return keys

        def tap_cell(column, row):
            return lambda: browser.tap(*browser.evaluate(f"moonquill.cellPoint({column}, {row})"))

        def snap():
            shots.append(shot(browser))
            script.append("snap")

        # The second entry of the main menu, then the fourth of the articles.
        step(tap_cell(50, 14), ["Down", "Enter"])
        snap()
        step(tap_cell(50, 16), ["Down", "Down", "Down", "Enter"], "wait:1000")
        snap()
        phase_at = len(script)  # where the glide's keys begin
        # A swipe up glides the article down; it comes to rest by itself.
        top_before = browser.evaluate("moonquill.top()")
        x, y = browser.evaluate("moonquill.cellPoint(40, 18)")
        glide = step(lambda: browser.swipe(x, y, y - 250, 0.12), None, "wait:3000")
        if not glide or glide[0] != "Down" or browser.evaluate("moonquill.top()") <= top_before:
            raise Failure(f"a swipe up did not glide the article (keys {glide})")
        snap()
        # Another swipe, stopped by a tap while it glides.
        before = browser.evaluate("moonquill.sentKeys.length")
        browser.swipe(x, y, y - 300, 0.1)
        time.sleep(0.15)
        browser.tap(x, y)
        settle(browser)
        stopped_keys = sent_keys(browser, before)
        if not stopped_keys or stopped_keys[-1] != "Space":
            raise Failure(f"a tap during a glide sent {stopped_keys}, not Space")
        stopped, stopped_top = shot(browser), browser.evaluate("moonquill.top()")
        height = browser.evaluate("moonquill.viewSize().h")
        trajectory_keys = script + stopped_keys[:-1] + ["wait:3000"]
        script.extend(stopped_keys + ["wait:3000"])
        # Back, twice, then the competition by a tap on its entry.
        back = "document.querySelector('#controls .back').click()"
        step(lambda: browser.evaluate(back), ["Esc"])
        snap()
        step(lambda: browser.evaluate(back), ["Esc"])
        step(tap_cell(50, 19), ["Down"] * 6 + ["Enter"], "wait:1000")
        if browser.evaluate("document.getElementById('field').hidden"):
            raise Failure("no text field over the competition's line")
        box = browser.evaluate("(() => { const r = document.getElementById('field').getBoundingClientRect();"
                               " return [r.x + r.width / 2, r.y + r.height / 2, r.x, r.width]; })()")
        first_cell = browser.evaluate("moonquill.cellPoint(40, 9)")
        if abs(box[2] + browser.evaluate("document.getElementById('screen').getBoundingClientRect().width") / 160
               - first_cell[0]) > 2:
            raise Failure("the text field is not over the edited line")
        browser.tap(box[0], box[1])
        if not browser.evaluate("document.activeElement === document.getElementById('field')"):
            raise Failure("a tap on the edited line does not focus the text field (no system keyboard)")

        def type_answer():
            browser.page("Input.insertText", {"text": "nlhn ygtj"})
            browser.press("Enter")
        step(type_answer, ['"n"', '"l"', '"h"', '"n"', 'Space', '"y"', '"g"', '"t"', '"j"', "Enter"], "wait:500")
        snap()
        enter = "document.querySelector('#controls [data-key=Enter]').click()"
        for _ in range(4):
            step(lambda: browser.evaluate(enter), ["Enter"], "wait:300")
        snap()
        step(lambda: browser.evaluate(back), ["Esc"])  # the result waits for any key
        step(lambda: browser.evaluate(back), ["Esc"])
        browser.wait_for("moonquill.exitCode !== null", 60)

        # The viewer slows a glide every third frame, counted from when the
        # article opened: the same keys glide the same way when they come at
        # the same place in that count, which a swipe's keys do at any of
        # the three. So the glides are compared with headless runs that give
        # them up to five frames later (a wait lands on a frame by the clock,
        # so six waits are sure to meet all three places).
        def at_phase(keys, phase):
            return keys[:phase_at] + [f"wait:{round(phase * 1000 / 70.086)}"] + keys[phase_at:]

        got = shots + [picture(browser.evaluate(f"moonquill.snapBase64({browser.evaluate('moonquill.snaps.length')} - 1)"))]
        names = ["articles screen", "article", "article glided", "articles screen again", "first answer typed",
                 "competition result", "end screen"]
        runs = [site.headless(" ".join(at_phase(script, phase)), site.fresh_folder(f"touch-{phase}"))[0]
                for phase in range(6)]
        for run in runs:
            if len(run) != len(got):
                raise Failure(f"{len(got)} pictures on the phone, {len(run)} headless")
        # The end screen's cursor blinks on time, not on keys: its other
        # phase is the run whose last key comes eight frames later.
        last_esc = len(script) - 1 - script[::-1].index("Esc")
        later = script[:last_esc] + ["wait:114"] + script[last_esc:]
        end_later = site.headless(" ".join(later), site.fresh_folder("touch-later"))[0][-1]
        for i, (name, g) in enumerate(zip(names, got)):
            if name == "article glided" and any(run[i].tobytes() == g.tobytes() for run in runs):
                continue
            if name == "end screen" and end_later.tobytes() == g.tobytes():
                continue
            try:
                same(f"touch {name}", runs[0][i], g, site.keep)
            except Failure as f:
                raise Failure(f"{f}; the keys: {' '.join(script)}") from None

        # The glide stopped by the tap shows a picture the glide of the same
        # keys passes through, frame by frame in a headless run.
        for phase in range(6):
            trajectory, frames = site.headless(" ".join(at_phase(trajectory_keys, phase)),
                                               site.fresh_folder(f"touch-glide-{phase}"), ("--snap-every", "1"))
            where = [i for i, f in enumerate(frames) if f["display_start"] * height // 400 == stopped_top]
            if any(trajectory[i].tobytes() == stopped.tobytes() for i in where):
                break
        else:
            same("touch stopped glide", trajectory[where[0]] if where else trajectory[-1], stopped, site.keep)
            raise Failure("the glide stopped by a tap stands where the glide of its keys never passes")
    finally:
        browser.desktop()


def offline(browser, site):
    """After one visit, with the network off and the server gone, a reload
    shows the magazine and plays its music."""
    fresh_page(browser, site, "index.html")
    browser.wait_for("moonquill.firstPictureMs", 60)
    browser.wait_for("navigator.serviceWorker.ready.then((r) => !!r.active)", 30)
    browser.wait_for("caches.keys().then((k) => k.some((n) => n.startsWith('moonquill-')))", 30)
    site.stop_server()
    browser.page("Network.enable")
    browser.page("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                      "uploadThroughput": -1})
    try:
        browser.reload()
        browser.wait_for("moonquill.firstPictureMs", 60)
        browser.click("screen")  # the page may start its sound after a click
        browser.wait_for("moonquill.soundBatches > 0", 20)
        if browser.evaluate("document.getElementById('status').textContent"):
            raise Failure("offline: " + browser.evaluate("document.getElementById('status').textContent"))
    finally:
        browser.page("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                          "uploadThroughput": -1})
        browser.page("Network.disable")
        site.restart_server()
        browser.evaluate("navigator.serviceWorker.getRegistrations().then((rs) => Promise.all(rs.map((r) => r.unregister())))")


def text_layer(browser, site):
    """The text layer is the screen's text on the main menu and in an
    article, and a screen reader's view of the page has the entry under the
    bar; an open article can be found in."""
    keys = "wait:2000 Down Down wait:500 snap wait:100 Up Enter wait:2000 Down Down Down Enter wait:1000 snap"
    _, snaps = site.headless(keys + " Esc Esc Esc", site.fresh_folder("text"))
    fresh_page(browser, site, "index.html#keys=" + urllib.parse.quote(keys.replace("wait:100 Up", "wait:3000 Up")))
    browser.wait_for("moonquill.snaps.length >= 1", 30)
    menu = browser.evaluate("moonquill.screenText()")
    tree = browser.page("Accessibility.getFullAXTree")["nodes"]
    said = " ".join(str(n.get("name", {}).get("value", "")) for n in tree)
    if "The Moon Library" not in said:
        raise Failure("a screen reader is not told the entry under the bar (The Moon Library)")
    browser.wait_for("moonquill.snaps.length >= 2", 30)
    article = browser.evaluate("moonquill.screenText()")
    for name, headless_rows, page_rows in (("main menu", snaps[0]["rows"], menu), ("article", snaps[1]["rows"], article)):
        for i, (h, p) in enumerate(zip(headless_rows, page_rows)):
            if h.rstrip() != p:
                raise Failure(f"{name}, row {i + 1}: the text layer has {p!r}, the screen {h.rstrip()!r}")
    if not browser.evaluate("window.find('Bitrot')"):
        raise Failure("the browser's find does not find a word of the open article")


def article_link(browser, site):
    """#article=QUOTES: the quotes article is the first picture, and the
    address follows what is open."""
    watch = browser.page("Page.addScriptToEvaluateOnNewDocument", {"source": """
      addEventListener('load', () => {
        const view = moonquill.view;
        moonquill.view = (y) => { view(y); if (!window.firstText) setTimeout(() => { window.firstText = moonquill.screenText(); }); };
      });"""})
    fresh_page(browser, site, "index.html#article=QUOTES")
    first = browser.wait_for("window.firstText", 30)
    _, snaps = site.headless("Down Enter Down Down Down Enter wait:300 snap", site.fresh_folder("link"))
    for i, (h, p) in enumerate(zip(snaps[0]["rows"], first)):
        if h.rstrip() != p:
            raise Failure(f"the first picture, row {i + 1}: {p!r}, not the article's {h.rstrip()!r}")
    browser.page("Page.removeScriptToEvaluateOnNewDocument", {"identifier": watch["identifier"]})
    browser.press("Esc")
    browser.wait_for("location.hash === ''", 10)
    browser.press("Enter")  # the first article of the screen: the address names it
    browser.wait_for("location.hash === '#article=ETN'", 10)


SAVE_RECORD = """new Promise((done, fail) => {
  const r = indexedDB.open('/saved', 21);
  r.onupgradeneeded = () => r.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
  r.onsuccess = () => {
    const tx = r.result.transaction('FILE_DATA', 'readwrite');
    tx.objectStore('FILE_DATA').put(%s, '/saved/%s');
    tx.oncomplete = () => { r.result.close(); done(1); };
    tx.onerror = () => fail(tx.error);
  };
})"""

READ_RECORD = """new Promise((done) => {
  const r = indexedDB.open('/saved', 21);
  r.onsuccess = () => {
    const g = r.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/saved/%s');
    g.onsuccess = () => { r.result.close(); done(g.result && g.result.contents ? Array.from(g.result.contents) : null); };
  };
})"""


def plant(browser, site, record, name):
    """A saved record written while no program runs (one would save over it)."""
    browser.navigate(site.base + "icon.svg")
    browser.evaluate(SAVE_RECORD % (record, name))


def saved_files(browser, site):
    """A saved settings file of two bytes: the runtime error is the
    program's, and one button puts the shipped file back; a saved record
    that is not a file's, and a save that fails once: saving goes on."""
    fresh_page(browser, site, "icon.svg")
    plant(browser, site, "{timestamp: new Date(), mode: 33206, contents: new Uint8Array([1, 0])}", "mq-03.cfg")
    browser.navigate(site.base + "index.html")
    browser.wait_for("moonquill.exitCode !== null", 60)
    if browser.evaluate("moonquill.exitCode") != 100:
        raise Failure(f"a two-byte mq-03.cfg ended with {browser.evaluate('moonquill.exitCode')}, not 100")
    label = browser.evaluate("(document.querySelector('#status button') || {}).textContent || ''")
    said = browser.evaluate("document.getElementById('status').textContent")
    if "mq-03.cfg" not in label:
        raise Failure(f"no button to put the shipped mq-03.cfg back (the page says {said!r})")
    if "zine: mq-03.cfg: " not in said:
        raise Failure(f"the page does not say what the program said of the file (it says {said!r})")
    browser.evaluate("document.querySelector('#status button').click()")
    browser.wait_event("Page.loadEventFired", 20)
    browser.wait_for("moonquill.reading() && moonquill.reading().menu.found", 30)

    # A record that is not a file's, and one failed save: the settings are
    # saved anyway, and again after a later change.
    plant(browser, site, "{timestamp: 'yesterday', mode: 33206, contents: new Uint8Array([9])}", "OLD.TXT")
    failing = browser.page("Page.addScriptToEvaluateOnNewDocument", {"source": """
      (() => { const put = IDBObjectStore.prototype.put; let failed = false;
        IDBObjectStore.prototype.put = function (...a) {
          if (!failed && String(a[1]).startsWith('/saved/')) { failed = true; throw new DOMException('a full disk', 'QuotaExceededError'); }
          return put.apply(this, a); }; })();"""})
    browser.navigate(site.base + "index.html#keys=" + urllib.parse.quote("wait:2000 Esc"))
    browser.wait_for("moonquill.exitCode !== null && !moonquill.saving", 40)
    runs = browser.evaluate(READ_RECORD % "mq-03.cfg")
    if not runs or len(runs) < 3:
        raise Failure("the settings were not saved after a bad record and a failed save")
    browser.navigate("about:blank")
    browser.navigate(site.base + "index.html#keys=" + urllib.parse.quote("wait:2000 Esc"))
    browser.wait_for("moonquill.exitCode !== null && !moonquill.saving", 40)
    again = browser.evaluate(READ_RECORD % "mq-03.cfg")
    browser.page("Page.removeScriptToEvaluateOnNewDocument", {"identifier": failing["identifier"]})
    if not again or again[0] != (runs[0] + 1) % 256:
        raise Failure(f"the run count was not saved again ({runs} then {again})")


def failures_speak(browser, site):
    """A missing file named in words, the page opened as a file told to be
    served, a progress bar on a slow line, Tab out of an ended program, a
    favicon, and the server's compressed answers."""
    broken = os.path.join(site.work, "no-data")
    shutil.copytree(site.www, broken)
    os.remove(os.path.join(broken, "zine.data"))
    site.restart_server(broken)
    try:
        fresh_page(browser, site, "index.html")
        said = browser.wait_for("document.getElementById('status').textContent", 30)
        if "zine.data is missing" not in said:
            raise Failure(f"a missing zine.data is said as {said!r}")
    finally:
        site.restart_server()
    browser.navigate("file://" + os.path.join(site.www, "index.html"))
    said = browser.wait_for("document.getElementById('status').textContent", 10)
    if "make serve-web" not in said:
        raise Failure(f"opened as a file, the page says {said!r}")

    browser.page("Network.enable")
    browser.page("Network.emulateNetworkConditions", {"offline": False, "latency": 20, "downloadThroughput": 256 * 1024,
                                                      "uploadThroughput": -1})
    try:
        fresh_page(browser, site, "index.html")
        browser.page("Network.setCacheDisabled", {"cacheDisabled": True})
        seen = set()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and not browser.evaluate("moonquill.firstPictureMs"):
            seen.add(browser.evaluate("document.querySelector('#loading span').textContent"))
            time.sleep(0.2)
        if len([s for s in seen if "KiB" in s]) < 2:
            raise Failure(f"no progress shown while loading slowly: {seen}")
    finally:
        browser.page("Network.emulateNetworkConditions", {"offline": False, "latency": 0, "downloadThroughput": -1,
                                                          "uploadThroughput": -1})
        browser.page("Network.setCacheDisabled", {"cacheDisabled": False})
        browser.page("Network.disable")

    fresh_page(browser, site, "index.html#keys=" + urllib.parse.quote("wait:2000 Esc"))
    try:
        browser.wait_for("moonquill.exitCode !== null", 60)
    except cdp.CdpError:
        raise Failure("the magazine did not end: " + browser.evaluate("JSON.stringify([document.getElementById('status').textContent, moonquill.firstPictureMs, document.getElementById('loading').hidden, document.querySelector('#loading span').textContent, typeof Module, !!navigator.serviceWorker.controller])"))
    browser.press("Tab")
    if browser.evaluate("document.activeElement.tagName") != "A":
        raise Failure("Tab does not leave the picture for the link once the program has ended")

    request = urllib.request.Request(site.base + "zine.wasm", headers={"Accept-Encoding": "gzip"})
    with urllib.request.urlopen(request) as r:
        body = r.read()
        if r.headers.get("Content-Encoding") != "gzip":
            raise Failure("the server sends zine.wasm uncompressed")
        if gzip.decompress(body) != open(os.path.join(site.www, "zine.wasm"), "rb").read():
            raise Failure("the compressed zine.wasm is not zine.wasm")
    with urllib.request.urlopen(site.base + "icon.svg") as r:
        if r.status != 200:
            raise Failure("no favicon")


CHECKS = [
    ("touch on a phone", touch_everything),
    ("text layer and screen reader", text_layer),
    ("link to an article", article_link),
    ("saved files never lock a reader out", saved_files),
    ("failures said in words", failures_speak),
    ("offline after one visit", offline),
]
