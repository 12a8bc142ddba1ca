#!/usr/bin/python3
"""The browser build's figures, for the table of benchmarks/run_all.sh: one
line each, tab-separated as FIGURE VALUE UNIT AIM_OP AIM.

    benchmarks/web_bench.py WWW_DIR [SECONDS]

- the magazine's download: zine.wasm + zine.data, gzipped (-9);
- navigation to the first picture on the canvas on a reload (median of 7,
  min and max in the figure's name), from the page's own clock;
- the page's main-thread CPU while idle on the main menu (no sound card),
  and with the issue's Sound Blaster 16 and the music playing, after 6 s for the start, in
  headless Chromium (CPU time of the renderer's main thread): the median of
  three measurements over a third of SECONDS each."""

import gzip
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import cdp  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# SOUND.CFG of no sound card, laid over the (a Sound Blaster 16) as
# a reader's saved setup would be.
NO_CARD = [0, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC]


def row(figure, value, unit, op, aim):
    print(f"{figure}\t{value}\t{unit}\t{op}\t{aim}", flush=True)


def gzipped(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


def run_ns(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
            return int(f.read().split()[0])
    except OSError:
        return 0


def main_thread_share(browser, seconds):
    """Percent of one core used by the busiest renderer's main thread (the
    page's; the others are idle) over SECONDS: CPU time from schedstat, so
    a loaded machine does not inflate it."""
    pids = [p["id"] for p in browser.call("SystemInfo.getProcessInfo")["processInfo"] if p["type"] == "renderer"]
    before = {pid: run_ns(pid) for pid in pids}
    time.sleep(seconds)
    return max(run_ns(pid) - before[pid] for pid in pids) / 1e9 / seconds * 100


def cpu_row(figure, browser, seconds, aim):
    """The median of three measurements of SECONDS / 3, min and max named."""
    shares = sorted(main_thread_share(browser, seconds / 3) for _ in range(3))
    row(f"{figure} ({seconds:.0f} s; min {shares[0]:.2f}, max {shares[2]:.2f})", f"{shares[1]:.2f}", "% core", "<=",
        aim)


def main():
    www = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
    size = sum(gzipped(os.path.join(www, f)) for f in ("zine.wasm", "zine.data"))
    row("browser: zine.wasm + zine.data, gzipped", f"{size / 1024:.0f}", "KiB", "<=", 1024)

    server = subprocess.Popen([sys.executable, os.path.join(REPO, "web", "serve.py"), "--port", "0", www],
                              stdout=subprocess.PIPE, text=True)
    try:
        base = server.stdout.readline().strip()
        with cdp.Browser() as browser:
            browser.page("Storage.clearDataForOrigin", {"origin": base.rstrip("/"), "storageTypes": "all"})
            browser.navigate(f"{base}index.html")
            browser.wait_for("moonquill.firstPictureMs")
            browser.evaluate(f"new Promise((done) => {{ FS.writeFile('/saved/SOUND.CFG', new Uint8Array({NO_CARD}));"
                             " FS.syncfs(false, done); })")
            firsts = []
            for _ in range(7):
                browser.reload()
                firsts.append(browser.wait_for("moonquill.firstPictureMs"))
            row(f"browser: first picture on a reload (min {min(firsts):.0f}, max {max(firsts):.0f})",
                f"{statistics.median(firsts):.0f}", "ms", "<=", 300)

            time.sleep(6)
            cpu_row("browser idle on the main menu", browser, seconds, 1)

            browser.page("Storage.clearDataForOrigin", {"origin": base.rstrip("/"), "storageTypes": "all"})
            browser.navigate("about:blank")
            browser.navigate(f"{base}index.html")  # the Sound Blaster 16
            browser.click("screen")  # the page may start its sound after a click
            time.sleep(6)
            if browser.evaluate("moonquill.soundBatches > 0"):
                cpu_row("browser with music", browser, seconds, 3)  # the window's aim with music
            else:
                row("browser with music: no sound reached the worklet", "-", "% core", "<=", 3)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
