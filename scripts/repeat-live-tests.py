#!/usr/bin/env python3
"""Runs each live window, terminal and fault test of a build folder up to
RUNS times, JOBS runs at once, and counts each test's failures: a test that
fails one run in fifty under load fails someone's `make test`.

    scripts/repeat-live-tests.py BUILD_DIR RUNS OUT_DIR [--jobs 8]
        [--load-source SOURCE_DIR] [--until 13:00] [--tests REGEX]

Each run is the test's command as ctest knows it (`ctest --show-only`), with
its environment, folder and timeout, but without ctest's own start for
every run. Runs go run by run (every test's first run, then every test's
second), each run's window tests first as they take longest; a test may run
beside its own next run (each makes its own folders, display and tmux
server). With --load-source, a full build of that source tree (tests
included, from scratch each time, 4 jobs) runs beside the tests the whole
time; with --until, no run starts after that time (`date -d` reads it).

OUT_DIR/summary.txt: each test with its runs, skips, failures and its median
and slowest run; OUT_DIR/results.txt: each run as it ends; OUT_DIR/NAME-RUN.log: the output of each failed run (the
test's messages with the program's standard error)."""

import argparse
import concurrent.futures
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

LIVE_TESTS = r"^(WindowLive|TerminalLive|LiveFault|LiveWindowFault|X11Errors|DataFileFault|SetupSaveFault|Signal|EveryState/SignalStop|ProgramGuard)"


def tests_of(build, regex):
    """Each test ctest would run for REGEX: its name without a parameter's
    bytes, command, environment, folder and timeout."""
    shown = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1", "-R", regex],
                           check=True, capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(shown)["tests"]:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        env = dict(os.environ)
        env.update(v.split("=", 1) for v in props.get("ENVIRONMENT", []))
        tests.append({
            "name": test["name"].split("  # GetParam()")[0],
            "command": test["command"],
            "env": env,
            "cwd": props.get("WORKING_DIRECTORY", build),
            "timeout": props.get("TIMEOUT", 1500),
        })
    return tests


def run_once(test, run, out, deadline, lock):
    """One run of one test: (name, outcome, seconds), outcome "ok",
    "skipped" or "failed"; None when past the deadline."""
    if time.time() >= deadline:
        return None
    start = time.monotonic()
    # A session of its own, so a run past its timeout goes with everything
    # it started.
    process = subprocess.Popen(test["command"], cwd=test["cwd"], env=test["env"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, start_new_session=True)
    try:
        output, _ = process.communicate(timeout=test["timeout"])
        code = process.returncode
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        output, _ = process.communicate()
        output += f"\n(timed out after {test['timeout']} s)\n".encode()
        code = "timeout"
    seconds = time.monotonic() - start
    text = output.decode(errors="replace")
    if code == 0:
        outcome = "skipped" if "[  SKIPPED ]" in text else "ok"
    else:
        outcome = "failed"
        log = os.path.join(out, f"{re.sub(r'[^A-Za-z0-9.]', '_', test['name'])}-{run}.log")
        with open(log, "w") as f:
            f.write(f"{' '.join(test['command'])}\nexit: {code}\n\n{text}")
        with lock:
            print(f"{time.strftime('%T')} {test['name']}: run {run} failed ({code}), {log}", flush=True)
    return test["name"], outcome, seconds


def start_load(source, out):
    """Full builds of SOURCE one after another in a folder of their own, in
    a process group of their own; each finished build is a line of
    OUT/load.log."""
    folder = tempfile.mkdtemp(prefix="mq-load-")
    loop = ('while :; do cmake -S "$0" -B "$1/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINE_TESTS=ON'
            ' > /dev/null 2>&1; cmake --build "$1/build" --clean-first -j 4 > /dev/null 2>&1;'
            ' echo "$(date +%T) build done" >> "$2/load.log"; done')
    return subprocess.Popen(["bash", "-c", loop, source, folder, out], start_new_session=True), folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("runs", type=int)
    parser.add_argument("out")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--load-source")
    parser.add_argument("--until")
    parser.add_argument("--tests", default=LIVE_TESTS)
    args = parser.parse_args()
    build, out = os.path.abspath(args.build), os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    deadline = float("inf")
    if args.until:
        deadline = int(subprocess.run(["date", "-d", args.until, "+%s"], check=True, capture_output=True,
                                      text=True).stdout)

    tests = tests_of(build, args.tests)
    window = [t for t in tests if re.search("Window|X11", t["name"])]
    order = window + [t for t in tests if t not in window]
    head = (f"{len(tests)} tests of {build}, up to {args.runs} runs each"
            f"{' until ' + args.until if args.until else ''}, {args.jobs} at once"
            f"{', beside full builds of ' + args.load_source if args.load_source else ''}; from {time.strftime('%T')}")
    print(head, flush=True)

    load = folder = None
    if args.load_source:
        load, folder = start_load(os.path.abspath(args.load_source), out)
    results = {t["name"]: [] for t in tests}
    lock = threading.Lock()
    # SIGTERM ends the runs as Ctrl+C does: no new run starts, the load goes,
    # the runs so far are summed up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    try:
        jobs = [pool.submit(run_once, t, run, out, deadline, lock) for run in range(1, args.runs + 1) for t in order]
        for job in concurrent.futures.as_completed(jobs):
            if job.result():
                name, outcome, seconds = job.result()
                results[name].append((outcome, seconds))
                with open(os.path.join(out, "results.txt"), "a") as f:
                    f.write(f"{time.strftime('%T')} {outcome} {seconds:.1f} {name}\n")
    except (KeyboardInterrupt, SystemExit):
        head += "; stopped early"
    finally:
        pool.shutdown(wait=True, cancel_futures=True)
        if load:
            os.killpg(load.pid, signal.SIGTERM)
            load.wait()
            subprocess.run(["rm", "-rf", folder])

    lines = [head, f"until {time.strftime('%T')}",
             f"{'test':78} {'runs':>5} {'skipped':>8} {'failed':>7} {'median':>7} {'slowest':>8}"]
    for name in sorted(results):
        runs = results[name]
        times = [s for _, s in runs] or [0]
        lines.append(f"{name:78} {len(runs):5} {sum(o == 'skipped' for o, _ in runs):8} "
                     f"{sum(o == 'failed' for o, _ in runs):7} {statistics.median(times):6.1f}s {max(times):7.1f}s")
    if args.load_source:
        builds = open(os.path.join(out, "load.log")).read().count("\n") if os.path.exists(
            os.path.join(out, "load.log")) else 0
        lines.append(f"full builds finished beside the tests: {builds}")
    summary = "\n".join(lines) + "\n"
    with open(os.path.join(out, "summary.txt"), "w") as f:
        f.write(summary)
    print(summary, end="")
    return 1 if any(o == "failed" for runs in results.values() for o, _ in runs) else 0


if __name__ == "__main__":
    sys.exit(main())
