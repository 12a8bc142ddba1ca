#!/usr/bin/python3
"""The browser build in a real browser: headless Chromium loads the pages
from a local server, each with a key script in its address, and every
picture the script snaps, and the last one, must equal pixel for pixel the
PNG that a headless run of the same script writes. Files the programs write
must outlive a reload and reach the other page.

    tests/web/browser_tests.py NATIVE_BUILD WWW_DIR
"""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_checks  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETTLE = "wait:2000"
# Setup: Select Hardware, Sound Blaster Pro (the issue ships a Sound Blaster
# 16), the offered port, IRQ, DMA and rate, then Save and Exit.
SETUP_SBPRO = "Enter Down Down Enter Enter Enter Enter Enter snap Enter"

# NAME, PROGRAM, KEYS, STATE, HOW. STATE "fresh" starts with nothing saved;
# "kept" keeps what the cases before it saved (and the headless run goes on
# in the same folder). HOW "script" plays KEYS from the address; "typed"
# types them on the page's keyboard instead, as a person would (wait:N then
# is real time, and the picture compared is the last one); "sound" plays
# the script after a click, which lets the page's sound start; "article:NAME"
# opens the article NAME from the address (#article=NAME), as --article NAME
# does headless, and plays the script after it.
CASES = [
    ("start screen", "zine", f"{SETTLE} snap Ctrl-Break", "fresh", "script"),
    ("sub-menu", "zine", f"{SETTLE} Down Enter {SETTLE} snap Ctrl-Break", "fresh", "script"),
    ("article", "zine", f"{SETTLE} Down Enter {SETTLE} Down Down Down Enter wait:500 snap Up Up wait:1500 snap Ctrl-Break",
     "fresh", "script"),
    ("font screen", "zine", f"{SETTLE} End Enter {SETTLE} Enter {SETTLE} Down Down Enter {SETTLE} snap Ctrl-Break",
     "fresh", "script"),
    ("end screen", "zine", f"{SETTLE} Esc", "fresh", "script"),
    ("Ctrl-Break in a sub-menu", "zine", f"{SETTLE} Down Enter {SETTLE} Ctrl-Break", "fresh", "script"),
    ("keys typed on the page", "zine", f"{SETTLE} Down Enter {SETTLE} Ctrl-Break", "fresh", "typed"),
    ("settings kept across a reload", "zine", f"{SETTLE} Esc", "kept", "script"),
    ("setup: Sound Blaster Pro", "setup", SETUP_SBPRO, "fresh", "script"),
    ("start screen with the card setup saved", "zine", f"{SETTLE} snap Ctrl-Break", "kept", "sound"),
    ("an article by its name, and Esc back to its screen", "zine", f"wait:500 snap Esc {SETTLE} snap Ctrl-Break",
     "fresh", "article:QUOTES"),
]
# Cases whose pictures are known to differ, with the reason; reported as
# skipped, not hidden.
EXPECTED_TO_DIFFER = {}


class Failure(Exception):
    pass


def headless_pictures(native, program, keys, how, folder):
    """Runs the native program headless with `keys` in `folder`; returns
    the pictures it wrote, in order."""
    png = tempfile.mkdtemp(prefix="mq-web-png-")
    article = ["--article", how[len("article:"):]] if how.startswith("article:") else []
    try:
        subprocess.run([os.path.join(native, "bin", program), "--headless", "--png", png, "--keys", keys] + article,
                       cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        return [Image.open(os.path.join(png, n)).convert("RGB") for n in sorted(os.listdir(png))]
    finally:
        shutil.rmtree(png)


def browser_pictures(browser, base, program, keys, how, timeout=90):
    page = "index.html" if program == "zine" else "setup.html"
    browser.navigate("about:blank")  # a new address, not a jump to another #keys
    if how == "typed":
        browser.navigate(f"{base}{page}")
        for token in keys.split():
            if token.startswith("wait:"):
                time.sleep(int(token[5:]) / 1000)
            elif token == "Ctrl-Break":
                browser.press("Pause", cdp.CTRL)
            else:
                browser.press(token)
    else:
        article = f"article={urllib.parse.quote(how[len('article:'):])}&" if how.startswith("article:") else ""
        browser.navigate(f"{base}{page}#{article}keys={urllib.parse.quote(keys)}")
        if how == "sound":
            browser.click("screen")
    browser.wait_for("moonquill.exitCode !== null && !moonquill.saving", timeout)
    if how == "sound" and not browser.evaluate("moonquill.soundBatches > 0"):
        raise Failure("no sound reached the audio worklet")
    count = browser.evaluate("moonquill.snaps.length")
    pictures = [Image.frombytes("RGBA", (720, 400), base64.b64decode(browser.evaluate(f"moonquill.snapBase64({i})")))
                .convert("RGB") for i in range(count)]
    return pictures


def screenshot_key(browser, base, work):
    """Ctrl+F5 saves the adapter's picture of the moment, 720x400, as the
    window does: here as a download, which must equal the canvas."""
    folder = os.path.join(work, "downloads")
    os.makedirs(folder)
    browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder})
    browser.navigate("about:blank")
    browser.navigate(f"{base}index.html#keys={urllib.parse.quote(f'{SETTLE} snap')}")
    browser.wait_for("moonquill.snaps.length === 1")
    browser.press("F5", cdp.CTRL)
    saved = os.path.join(folder, "zine-0001.png")
    deadline = time.monotonic() + 10
    while not os.path.exists(saved) and time.monotonic() < deadline:
        time.sleep(0.1)
    if not os.path.exists(saved):
        raise Failure("Ctrl+F5 saved no zine-0001.png")
    time.sleep(0.5)  # the download is renamed into place when complete
    shown = Image.frombytes("RGBA", (720, 400), base64.b64decode(browser.evaluate("moonquill.snapBase64(0)")))
    if Image.open(saved).convert("RGB").tobytes() != shown.convert("RGB").tobytes():
        raise Failure("the saved picture differs from the canvas")


def compare(name, expected, got, keep):
    if len(expected) != len(got):
        raise Failure(f"{len(got)} pictures in the browser, {len(expected)} headless")
    for i, (e, g) in enumerate(zip(expected, got)):
        diff = [(x, y) for y in range(400) for x in range(720) if e.getpixel((x, y)) != g.getpixel((x, y))] \
            if e.tobytes() != g.tobytes() else []
        if diff:
            os.makedirs(keep, exist_ok=True)
            stem = os.path.join(keep, name.replace(" ", "-"))
            e.save(f"{stem}-{i + 1}-headless.png")
            g.save(f"{stem}-{i + 1}-browser.png")
            xs, ys = [p[0] for p in diff], [p[1] for p in diff]
            raise Failure(f"picture {i + 1}: {len(diff)} pixels differ in x {min(xs)}-{max(xs)}, "
                          f"y {min(ys)}-{max(ys)} (both kept in {keep})")


def serve(folder):
    """A server for `folder` on a free port, and its address."""
    server = subprocess.Popen([sys.executable, os.path.join(REPO, "web", "serve.py"), "--port", "0", folder],
                              stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().strip()


def main():
    native, www = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    only = sys.argv[3:]  # names of checks to run, for a quick look at one
    keep = os.path.join(os.path.dirname(os.path.abspath(www)), "browser-test-failures")
    shutil.rmtree(keep, ignore_errors=True)
    work = tempfile.mkdtemp(prefix="mq-web-")
    site = page_checks.Site(native, www, work, keep, serve)
    passed = failed = skipped = 0
    try:
        base = site.base
        origin = base.rstrip("/")
        with cdp.Browser() as browser:
            folder = None
            for name, program, keys, state, how in CASES:
                if only and name not in only:
                    continue
                if state == "fresh":
                    browser.page("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "all"})
                    folder = site.fresh_folder(f"case-{passed + failed + skipped}")
                try:
                    expected = headless_pictures(native, program, keys, how, folder)
                    got = browser_pictures(browser, base, program, keys, how)
                    if how == "typed":
                        expected, got = expected[-1:], got[-1:]
                    compare(name, expected, got, keep)
                    print(f"ok       {name}")
                    passed += 1
                except (Failure, cdp.CdpError) as e:
                    if name in EXPECTED_TO_DIFFER:
                        print(f"skipped  {name}: {EXPECTED_TO_DIFFER[name]} ({e})")
                        skipped += 1
                    else:
                        print(f"FAILED   {name}: {e}")
                        failed += 1
            checks = [("screenshot key", lambda b, s: screenshot_key(b, s.base, s.work))] + page_checks.CHECKS
            for name, check in checks:
                if only and name not in only:
                    continue
                try:
                    check(browser, site)
                    print(f"ok       {name}")
                    passed += 1
                except (Failure, page_checks.Failure, cdp.CdpError) as e:
                    print(f"FAILED   {name}: {e}")
                    failed += 1
    finally:
        site.stop_server()
        shutil.rmtree(work, ignore_errors=True)
    print(f"browser: {passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
