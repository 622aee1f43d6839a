#!/usr/bin/env python3
"""Fails when a source reaches a folder above its own (see docs/architecture.md, "Layers").

Two checks over every header and source of the layered folders:
  - includes: a source includes only headers of its own folder and of the folders below it;
  - names: outside comments and string literals, a source names no class, struct, enum or alias that is defined
    in a header of a folder above its own. This catches what an include check cannot see: a forward declaration
    of a type above (`class UiManager;`), a pointer or a member pointer to one.

A third check reads the built objects (the game's folders meet in one library, where a call could go up unseen
by both): an object of a folder may use no symbol that only objects of a folder above define (a function
declared by hand, a virtual table, a type's run-time type information).

Usage: check_layers.py [ROOT]                   checks the tree at ROOT (default: the checkout holding this script)
       check_layers.py --objects OBJECT...      checks the objects of one library, as CMake places them
                                                (LIBRARY.dir/FOLDER/...); a list separated by semicolons
                                                counts as several objects
       check_layers.py --self-test              checks that the checker itself finds wrong includes, names and
                                                symbols
"""

import collections
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

# From the bottom up: a folder may include its own headers and those of the folders before it.
LAYERS = ["engine", "foundation", "player", "audio", "actors", "levels", "flow", "ui", "modes", "city",
          "devtools", "app"]
# The back ends see the engine only, and only app/ sees a back end.
PLATFORM = "platform"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/')
# A type defined at the top level of a header: a class, struct or enum with a body (not a declaration), or an
# alias.
DEFINITION = re.compile(r'^(?:template\s*<[^>]*>\s*)?(?:class|struct|enum(?:\s+class)?)\s+([A-Za-z_]\w*)\b(?![^;{]*;\s*$)'
                        r'|^using\s+([A-Za-z_]\w*)\s*=')
# A name used in code; one after `.`, `->` or `::` is a member or belongs to a namespace, not a type of ours.
IDENTIFIER = re.compile(r'(?<![\w.:>])(?<!->)[A-Za-z_]\w*')
# A type a source makes its own: one nested in a class (indented), or defined with a body. A forward declaration
# at the top level is not: it names the type of another folder.
OWN_TYPE = re.compile(r'^[ \t]+(?:class|struct|enum(?:\s+class)?)\s+([A-Za-z_]\w*)'
                      r'|^[ \t]*(?:class|struct|enum(?:\s+class)?)\s+(?:\w+::)*([A-Za-z_]\w*)\b(?![^;{]*;\s*$)', re.M)
# Comments, then string and character literals (raw strings included), which may name anything.
NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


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


def sources(root):
    """(folder, path relative to root, text) of every header and source of the checked folders."""
    for folder in LAYERS + [PLATFORM]:
        for directory, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(directory, name)
                with open(path, encoding="utf-8", errors="replace") as text:
                    yield folder, os.path.relpath(path, root).replace(os.sep, "/"), text.read()


def without_noise(text):
    """The text with comments and literals blanked out, line breaks kept so that line numbers still hold."""
    return NOISE.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def defined_types(files):
    """Type name -> the folders whose headers define it."""
    homes = {}
    for folder, source, text in files:
        if not source.endswith(".h"):
            continue
        for line in without_noise(text).splitlines():
            match = DEFINITION.match(line)
            if match:
                homes.setdefault(match.group(1) or match.group(2), set()).add(folder)
    return homes


def check(root):
    """Returns the list of problems found in the tree at `root`."""
    files = list(sources(root))
    homes = defined_types(files)
    problems = []
    for folder, source, text in files:
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if match and not allowed(folder, match.group(1)):
                problems.append(f"{source}:{number}: {folder}/ may not include {match.group(1)}/ ({line.strip()})")
        code = without_noise(text)
        own = {match.group(1) or match.group(2) for match in OWN_TYPE.finditer(code)}
        for number, line in enumerate(code.splitlines(), 1):
            if INCLUDE.match(line):
                continue
            for name in sorted(set(IDENTIFIER.findall(line)) - own):
                places = homes.get(name)
                if places and not any(allowed(folder, place) for place in places):
                    above = "/, ".join(sorted(places))
                    problems.append(f"{source}:{number}: {folder}/ may not name {name}, a type of {above}/")
    return problems


def symbols(path):
    """(defined, undefined) external symbols of one object file."""
    listing = subprocess.run(["nm", "-g", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 2 and fields[0] == "U":
            undefined.add(fields[1])
        elif len(fields) == 3:
            defined.add(fields[2])
    return defined, undefined


def object_source(path):
    """The source of an object as CMake places it: .../LIBRARY.dir/FOLDER/NAME.cpp.o for a library of the top
    folder (FOLDER/NAME.cpp.o), .../FOLDER[/SUB]/CMakeFiles/LIBRARY.dir/REST for one of FOLDER's own
    (FOLDER[/SUB]/REST)."""
    parts = os.path.normpath(path).replace(os.sep, "/").split("/")
    marks = [i for i, part in enumerate(parts) if part.endswith(".dir")]
    if not marks:
        return "/".join(parts[-2:])
    mark = marks[-1]
    rest = parts[mark + 1:]
    if mark >= 2 and parts[mark - 1] == "CMakeFiles":
        for owner in (mark - 2, mark - 3):
            if owner >= 0 and parts[owner] in LAYERS + [PLATFORM]:
                return "/".join(parts[owner:mark - 1] + rest)
    return "/".join(rest)


def check_objects(objects):
    """Returns the problems of the objects, each in the folder of its source."""
    homes = collections.defaultdict(set)
    uses = []
    problems = []
    layered = []
    for path in objects:
        folder = object_source(path).split("/")[0]
        if folder in LAYERS + [PLATFORM]:
            layered.append((folder, path))
        else:
            problems.append(f"{path}: not an object of a layered folder")
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        listings = list(pool.map(symbols, [path for _, path in layered]))
    for (folder, path), (defined, undefined) in zip(layered, listings):
        for symbol in defined:
            homes[symbol].add(folder)
        uses.append((folder, path, undefined))
    for folder, path, undefined in uses:
        for symbol in sorted(undefined):
            places = homes.get(symbol)
            if places and not any(allowed(folder, place) for place in places):
                problems.append(f"{object_source(path)}: {folder}/ uses {symbol}, defined only in "
                                f"{'/, '.join(sorted(places))}/")
    return problems


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


def self_test():
    with tempfile.TemporaryDirectory() as root:
        write(root, "engine/core/A.h", '#include "engine/core/B.h"\n#include "foundation/Events.h"\n'
                                       'struct Clock {\n};\n')
        write(root, "platform/sdl/Window.cpp", '#include "engine/core/A.h"\n#include "flow/GameManager.h"\n')
        write(root, "flow/GameManager.h", '#pragma once\n#include "engine/core/A.h"\n'
                                          'class GameManager {\n    Clock clock;\n};\n')
        write(root, "modes/Mode_0.cpp", '#include "flow/GameManager.h"\n#include "app/Cli.h"\n')
        write(root, "ui/UiManager.h", 'class UiManager {\n};\nusing Screens = UiManager;\n')
        write(root, "ui/UiManager_Menu.cpp", '#include "ui/UiManager.h"\n// a GameManager in a comment\n')
        write(root, "city/City.cpp", '#include "platform/sdl/Window.h"\n')
        # Forward declarations of types above, named in code; in comments and strings they are fine.
        write(root, "flow/GameManager.cpp", 'class UiManager;\n// UiManager::instance\n'
                                            'const char* name = "UiManager";\nScreens* screens = nullptr;\n')
        write(root, "actors/Plate.cpp", 'struct GameManager;\n')
        # A nested type that shares an upper type's name, and a member of that name, are not the upper type.
        write(root, "engine/core/Physics.h", 'class Physics {\n    struct UiManager;\n    int screens;\n};\n')
        write(root, "engine/core/Physics.cpp", 'struct Physics::UiManager {\n};\n'
                                               'void Physics::Step() { this->Screens(); engine::Screens s; }\n')
        found = check(root)
    expected = [
        "engine/core/A.h:2: engine/ may not include foundation/",
        "platform/sdl/Window.cpp:2: platform/ may not include flow/",
        "modes/Mode_0.cpp:2: modes/ may not include app/",
        "city/City.cpp:1: city/ may not include platform/",
        "flow/GameManager.cpp:1: flow/ may not name UiManager",
        "flow/GameManager.cpp:4: flow/ may not name Screens",
        "actors/Plate.cpp:1: actors/ may not name GameManager",
    ]
    missed = [e for e in expected if not any(p.startswith(e) for p in found)]
    wrong = [p for p in found if not any(p.startswith(e) for e in expected)]
    if missed or wrong:
        print("check_layers self-test failed:", *found, sep="\n  ")
        return 1
    return self_test_objects()


def self_test_objects():
    """A call up through a declaration written by hand, which no include shows, and a call down."""
    compiler = shutil.which("c++")
    if not compiler:
        print("check_layers self-test: no C++ compiler to build the fixture objects")
        return 1
    with tempfile.TemporaryDirectory() as root:
        game = os.path.join(root, "CMakeFiles", "game.dir")
        engine = os.path.join(root, "engine", "CMakeFiles", "engine.dir")
        write(game, "ui/Screen.cpp", "void ShowCard() {}\nvoid Sort();\nvoid Refresh() { Sort(); }\n")
        write(game, "flow/Game.cpp", "void ShowCard();\nvoid Sort() {}\nvoid Finish() { ShowCard(); }\n")
        write(engine, "scene/World.cpp", "void Finish();\nvoid Step() { Finish(); }\n")
        objects = []
        for source in (os.path.join(game, "ui/Screen.cpp"), os.path.join(game, "flow/Game.cpp"),
                       os.path.join(engine, "scene/World.cpp")):
            objects.append(source + ".o")
            subprocess.run([compiler, "-c", source, "-o", objects[-1]], check=True)
        found = check_objects(objects)
    expected = ["flow/Game.cpp.o: flow/ uses _Z8ShowCardv, defined only in ui/",
                "engine/scene/World.cpp.o: engine/ uses _Z6Finishv, defined only in flow/"]
    if sorted(found) != sorted(expected):
        print("check_layers self-test failed on objects:", *found, sep="\n  ")
        return 1
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if argv[1:2] == ["--objects"] and len(argv) > 2:
        # CMake hands a target's objects over as one list separated by semicolons.
        problems = check_objects([path for argument in argv[2:] for path in argument.split(";") if path])
        for problem in problems:
            print(problem)
        return 1 if problems else 0
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
