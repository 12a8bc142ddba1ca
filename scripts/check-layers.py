#!/usr/bin/env python3
"""Checks that no file includes a header of a layer above its own.

    scripts/check-layers.py [SOURCE_ROOT]

Every #include "..." of the project's sources is read; a header is named by
its folder ("pc/machine.h" for the platform, "zine/shell/menu_box.h" for the
rest). Each folder may include the folders listed for it in LAYERS and
nothing else; the programs' code also keeps the host's headers out (its
clock, files and threads are the machine's). Prints one line per breach and
exits 1 when there is any.
"""
import os
import re
import sys

PLATFORM = {"pc", "sdl", "console", "audio", "video", "soundkit", "frontends", "host"}
FRONTENDS = {"headless", "window", "terminal", "browser"}

# Folder of the including file -> folders it may include, lowest layers first.
BELOW_FRONTENDS = ["platform/pc", "platform/console", "platform/audio", "platform/video", "platform/soundkit"]
LAYERS = {
    "platform/pc": ["platform/pc"],
    # The SDL library, loaded only when a window or an audio device is used.
    "platform/sdl": ["platform/sdl"],
    "platform/console": ["platform/pc", "platform/console"],
    "platform/audio": ["platform/pc", "platform/sdl", "platform/audio"],
    "platform/video": ["platform/pc", "platform/video"],
    "platform/soundkit": ["platform/pc", "platform/console", "platform/audio", "platform/soundkit"],
    "platform/frontends": BELOW_FRONTENDS + ["platform/frontends/common"],
    "platform/frontends/own": BELOW_FRONTENDS + ["platform/sdl", "platform/frontends/common", "platform/frontends/own"],
    "platform/host": BELOW_FRONTENDS + ["platform/sdl", "platform/frontends", "platform/host"],
    "issue": ["issue"],
    # The magazine: its shell drives the reader and the music, which know
    # neither the shell nor each other; the entry sees all three.
    "zine/reader": ["platform/console", "issue", "zine/reader"],
    "zine/music": ["platform/console", "platform/soundkit", "issue", "zine/music"],
    "zine/shell": ["platform/console", "platform/soundkit", "issue", "zine/shell", "zine/reader", "zine/music"],
    "zine": ["platform/console", "platform/soundkit", "issue", "zine/shell", "zine/reader", "zine/music"],
    "setup": ["platform/console", "platform/soundkit", "issue", "setup"],
    "tools": BELOW_FRONTENDS + ["issue", "zine/shell", "zine/reader", "zine/music", "setup", "tools"],
}
# The text mode's geometry is a fact of the programs as much as of the PC:
# any layer may name it.
SHARED_HEADERS = {"pc/screen_geometry.h"}
# Only the programs' entries reach the host; `zine --export` runs in place
# of the program and hands its pages to the host's page export.
ENTRIES = {"zine/main.cpp", "setup/main.cpp", "zine/shell/issue_export.cpp"}
# Anything goes in these.
UNCHECKED = ("tests/", "fuzz/", "benchmarks/")
# The programs' code never reaches the host directly.
PROGRAM_CODE = ("zine/", "setup/", "platform/console/", "platform/soundkit/")
HOST_HEADERS = re.compile(
    r"^(unistd\.h|fcntl\.h|sys/.*|time\.h|ctime|chrono|thread|filesystem|fstream|iostream|cstdio|stdio\.h|SDL.*)$")
# Formatting with snprintf (the runtime error line, the export's file names);
# the guard header still stops any stdio call.
HOST_HEADER_EXCEPTIONS = {("platform/console/runtime.cpp", "cstdio"), ("zine/shell/issue_export.cpp", "cstdio")}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(path):
    """The layer of a project file, or None for files nobody checks."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        if parts[1] == "frontends":
            return "platform/frontends/own" if parts[2] in FRONTENDS and len(parts) > 3 else "platform/frontends"
        return "platform/" + parts[1]
    if parts[0] == "zine" and len(parts) > 2:
        return "zine/" + parts[1]
    if parts[0] in ("issue", "zine", "setup", "tools") and len(parts) > 1:
        return parts[0]
    return None


def target_of(include, includer):
    """The layer an include names, as the includer's table spells it."""
    parts = include.split("/")
    if parts[0] in PLATFORM:
        if parts[0] == "frontends":
            if len(parts) > 2 and parts[1] in FRONTENDS:
                own = includer.split("/")
                if len(own) > 3 and own[1] == "frontends" and own[2] == parts[1]:
                    return "platform/frontends/own"
                return "platform/frontends/" + parts[1]
            return "platform/frontends/common"
        return "platform/" + parts[0]
    if parts[0] == "zine" and len(parts) > 2:
        return "zine/" + parts[1]
    return parts[0]


def allowed(path, layer, target, include=""):
    if include in SHARED_HEADERS:
        return True
    if path in ENTRIES and target == "platform/host":
        return True
    permitted = LAYERS[layer]
    if layer == "platform/host" and target.startswith("platform/frontends"):
        return True
    return target in permitted


def check(root):
    breaches = []
    for top in ("platform", "issue", "zine", "setup", "tools"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                layer = folder_of(path)
                if layer is None or path.startswith(UNCHECKED):
                    continue
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, include = m.groups()
                        if kind == "<":
                            if (path.startswith(PROGRAM_CODE) and HOST_HEADERS.match(include)
                                    and (path, include) not in HOST_HEADER_EXCEPTIONS):
                                breaches.append(f"{path}:{number}: program code includes the host's <{include}>")
                            continue
                        target = target_of(include, path)
                        if not allowed(path, layer, target, include):
                            breaches.append(f"{path}:{number}: {layer} may not include \"{include}\"")
    return breaches


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    breaches = check(root)
    for b in breaches:
        print(b)
    if breaches:
        print(f"{len(breaches)} include(s) break the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
