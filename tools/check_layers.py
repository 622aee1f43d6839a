#!/usr/bin/env python3
"""Fails when a source includes a header of a folder above its own (see docs/architecture.md, "Layers").

Usage: check_layers.py [ROOT]      checks the tree at ROOT (default: the checkout holding this script)
       check_layers.py --self-test checks that the checker itself finds a wrong include and a stale exception
"""

import os
import re
import sys
import tempfile

# From the bottom up: a folder may include its own headers and those of the folders before it.
LAYERS = ["engine", "foundation", "player", "audio", "actors", "levels", "flow", "ui", "modes", "city",
          "devtools", "app"]
# The back ends see the engine only, and only app/ sees a back end.
PLATFORM = "platform"

# Known upward includes: (source, folder it reaches up to) -> why. An entry that no longer matches fails the
# check too, so that the list only ever shrinks.
EXCEPTIONS = {
    ("actors/Plate_Ctrl.cpp", "flow"): "a plate's voices and the scene's debris rules live in the game manager",
    ("flow/GameManager_Flow.cpp", "ui"): "the game manager drives the interface through a level's steps",
    ("flow/GameManager_Flow.cpp", "modes"): "the game manager starts, pauses and ends the level's mode",
    ("flow/GameManager_Flow.cpp", "city"): "the game manager refreshes the city with the level's scene",
    ("flow/GameManager_Rewards.cpp", "ui"): "flying coins and diamonds land on the interface's counters",
    ("flow/GameManager_Upgrades.cpp", "ui"): "an upgrade runs the interface's experience and focus shows",
    ("flow/Statistics_Ctrl.cpp", "ui"): "the tripled-money reward hides the settlement's button",
    ("flow/DeveloperActions.cpp", "ui"): "developer shortcuts refresh the bars and popups they change",
    ("flow/DeveloperActions.cpp", "modes"): "developer shortcuts revive and re-band the running mode",
    ("ui/UiManager_Counters.cpp", "modes"): "the last round icon releases the mode's round lock",
    ("ui/UiManager_Menu.cpp", "city"): "the menu listens to the city's scene-change events",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')


def allowed(source_folder, target_folder):
    if target_folder == source_folder:
        return True
    if source_folder == PLATFORM:
        return target_folder == "engine"
    if target_folder == PLATFORM:
        return source_folder == "app"
    if target_folder not in LAYERS:
        return True
    return LAYERS.index(target_folder) < LAYERS.index(source_folder)


def check(root):
    """Returns the list of problems found in the tree at `root`."""
    problems = []
    used = set()
    for folder in LAYERS + [PLATFORM]:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(directory, name)
                source = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match or allowed(folder, match.group(1)):
                            continue
                        key = (source, match.group(1))
                        if key in EXCEPTIONS:
                            used.add(key)
                        else:
                            problems.append(f"{source}:{number}: {folder}/ may not include {match.group(1)}/ "
                                            f"({line.strip()})")
    for source, target in sorted(set(EXCEPTIONS) - used):
        problems.append(f"{source}: no longer includes {target}/; remove its entry from the exceptions")
    return problems


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        write(root, "engine/core/A.h", '#include "engine/core/B.h"\n#include "foundation/Events.h"\n')
        write(root, "platform/sdl/Window.cpp", '#include "engine/core/A.h"\n#include "flow/GameManager.h"\n')
        write(root, "modes/Mode_0.cpp", '#include "flow/GameManager.h"\n#include "app/Cli.h"\n')
        write(root, "ui/UiManager_Menu.cpp", '#include "city/CityMode_Manager.h"\n')
        write(root, "city/City.cpp", '#include "platform/sdl/Window.h"\n')
        found = check(root)
    expected = [
        "engine/core/A.h:2:",
        "platform/sdl/Window.cpp:2:",
        "modes/Mode_0.cpp:2:",
        "city/City.cpp:1:",
    ]
    wrong = [p for p in found if not any(p.startswith(e) for e in expected)]
    missed = [e for e in expected if not any(p.startswith(e) for p in found)]
    stale = [p for p in found if "remove its entry" in p]
    # Every exception but the one the fixture keeps is stale there.
    if missed or len(stale) != len(EXCEPTIONS) - 1 or len(wrong) != len(stale):
        print("check_layers self-test failed:", *found, sep="\n  ")
        return 1
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
