#!/usr/bin/env python3
"""Plants one breach of each kind the layer check knows in a scratch tree,
beside includes that keep the rules, and requires the check to name every
breach and nothing else.

    planted_breaches.py CHECK_LAYERS_SCRIPT
"""
import os
import subprocess
import sys
import tempfile

# (file, include, a breach?)
PLANTS = [
    ("platform/pc/planted.cpp", '"console/console.h"', True),
    ("platform/console/planted.cpp", '"soundkit/sound_kit.h"', True),
    ("platform/frontends/terminal/planted.cpp", '"frontends/browser/dom_keys.h"', True),
    ("platform/frontends/browser/planted.cpp", '"frontends/window/window_layout.h"', True),
    ("platform/frontends/planted.cpp", '"host/program.h"', True),
    ("zine/reader/planted.cpp", '"zine/shell/menu_box.h"', True),
    ("zine/music/planted.cpp", '"zine/shell/zine_state.h"', True),
    ("zine/reader/planted_music.cpp", '"zine/music/music_state.h"', True),
    ("zine/shell/planted.cpp", '"host/program.h"', True),
    ("zine/shell/planted_host.cpp", "<unistd.h>", True),
    ("setup/planted.cpp", '"zine/shell/menu_box.h"', True),
    ("issue/planted.cpp", '"zine/reader/viewer.h"', True),
    # What the rules allow.
    ("zine/shell/allowed.cpp", '"zine/reader/viewer.h"', False),
    ("zine/shell/allowed_music.cpp", '"zine/music/music_service.h"', False),
    ("zine/reader/allowed.cpp", '"pc/screen_geometry.h"', False),
    ("platform/frontends/terminal/allowed.cpp", '"frontends/terminal/terminal_writer.h"', False),
    ("zine/main.cpp", '"host/program.h"', False),
]


def main():
    check = sys.argv[1]
    with tempfile.TemporaryDirectory() as root:
        for path, include, _ in PLANTS:
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "a", encoding="utf-8") as f:
                f.write(f"#include {include}\n")
        result = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
    reported = result.stdout
    failures = []
    for path, include, breach in PLANTS:
        named = f"{path}:1:" in reported
        if breach and not named:
            failures.append(f"{path} includes {include} and the check let it pass")
        if not breach and named:
            failures.append(f"{path} includes {include}, which the rules allow, and the check refused it")
    if result.returncode != 1:
        failures.append(f"the check exited {result.returncode}, not 1")
    for f in failures:
        print(f)
    if failures:
        print("check-layers said:\n" + reported + result.stderr)
        return 1
    print(f"{sum(p[2] for p in PLANTS)} planted breaches refused, {sum(not p[2] for p in PLANTS)} allowed includes passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
