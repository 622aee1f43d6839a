#!/usr/bin/env python3
"""Check the level table against the design rules of docs/assets.md.

Reads assets/LevelData/data_0.csv the way the game does (split at line feeds, empty lines skipped, "|" and ","
both separate cells, no quoting, no trimming) and the plate catalogue assets/PlateCatalogue.json, then prints one
line per problem and exits 1, or prints a one-line summary and exits 0.

Usage: tools/check_level_table.py [--table PATH] [--catalogue PATH] [--docs PATH]
"""

import argparse
import json
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Scenes in the order of their bands: the table moves forward through them and never returns.
SCENES = ("outDoor", "inDoor", "Galaxy")
MENU_SCENE = "outDoor"

PLATE_TYPES = ("BrokenFrahemnt", "ChangeObject")

# Platform entries that modes take by fixed index rather than through a plate's intValues.
FIXED_PLATFORMS = {1: "carousel rings", 2: "third kick rounds", 3: "drag force rounds"}

MIN_ROWS = 120
# The game replays a random row among the last REPLAY_ROWS once the table is passed.
REPLAY_ROWS = 50


class ModeRule:
    """Limits a row of one mode must keep."""

    def __init__(self, rounds, counts, max_plates=None, stage=None):
        self.rounds = rounds
        self.counts = counts
        self.max_plates = max_plates
        # None: the stage is the chapter number (a whole number >= 1); otherwise the carousel turning speed range.
        self.stage = stage


MODES = {
    "Mode_0": ModeRule(rounds=(1, 5), counts=(1, 8)),
    "Mode_0_Plus": ModeRule(rounds=(2, 4), counts=(1, 8)),
    "Mode_0_1": ModeRule(rounds=(3, 3), counts=(2, 5)),
    "Mode_0_2": ModeRule(rounds=(2, 4), counts=(1, 5), max_plates=14),
    "Mode_0_2_Plus": ModeRule(rounds=(2, 5), counts=(1, 5), max_plates=16),
    "Mode_1": ModeRule(rounds=(3, 8), counts=(1, 3), stage=(0.5, 1.5)),
    "Mode_1_1": ModeRule(rounds=(3, 8), counts=(1, 3), stage=(0.5, 1.5)),
    "Mode_2": ModeRule(rounds=(1, 4), counts=(1, 6)),
}
KICK_MODE = "Mode_0_1"
KICK_EDGE_ROUND = 2  # round index laid out on edge, on the fixed platform 2

FIRST_ROW_MODE = "Mode_0"
FIRST_ROW_MAX_PLATES = 3

SEPARATORS = re.compile(r"[|,]")
IDENTIFIER = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
WHOLE = re.compile(r"^[1-9][0-9]*$")
DECIMAL = re.compile(r"^[0-9]+(\.[0-9]+)?$")


class Row:
    """One level as read; `rounds` is None when the row's layout is broken."""

    def __init__(self, number, level, cells):
        self.number = number
        self.level = level
        self.mode = cells[0] if cells else ""
        self.scene = cells[2] if len(cells) > 2 else ""
        self.stage = None
        self.rounds = None


class Report:
    def __init__(self):
        self.problems = []

    def add(self, where, message):
        self.problems.append(f"{where}: {message}")


def load_catalogue(path, report):
    """Returns (plates by name, platform indices) or (None, None) when the file cannot be used."""
    where = path.name
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
    except OSError as error:
        report.add(where, f"cannot read the plate catalogue ({error.strerror})")
        return None, None
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        report.add(where, f"not valid JSON ({error})")
        return None, None

    if not isinstance(data, dict):
        report.add(where, "must be an object with the lists \"platforms\" and \"plates\"")
        return None, None
    platforms = set()
    for entry in data.get("platforms", []):
        if not isinstance(entry, dict):
            report.add(where, f"platform entry {entry!r} is not an object")
            continue
        index = entry.get("index")
        if not isinstance(index, int) or index < 0 or index in platforms:
            report.add(where, f"platform entry {entry!r} needs a unique index >= 0")
            continue
        platforms.add(index)
    for index, use in FIXED_PLATFORMS.items():
        if index not in platforms:
            report.add(where, f"platform {index} is missing; the {use} use it by fixed index")

    plates = {}
    for entry in data.get("plates", []):
        if not isinstance(entry, dict):
            report.add(where, f"plate entry {entry!r} is not an object")
            continue
        name = entry.get("name")
        if not isinstance(name, str) or not IDENTIFIER.match(name):
            report.add(where, f"plate name {name!r} must be an identifier (letters, digits, '_', no separators)")
            continue
        if name in plates:
            report.add(where, f"plate {name} is listed twice; the game takes the first entry of a name")
            continue
        if entry.get("plateType") not in PLATE_TYPES:
            report.add(where, f"plate {name}: plateType must be one of {', '.join(PLATE_TYPES)}")
        int_values = entry.get("intValues")
        if not isinstance(int_values, list) or not int_values or not isinstance(int_values[0], int):
            report.add(where, f"plate {name}: intValues must start with its platform index")
        elif int_values[0] not in platforms:
            report.add(where, f"plate {name}: platform {int_values[0]} is not in the platform list")
        states = entry.get("states")
        if not isinstance(states, int) or states < 1:
            report.add(where, f"plate {name}: states must be a whole number >= 1")
        stack = entry.get("stack")
        if (not isinstance(stack, list) or len(stack) != 2 or not all(isinstance(v, int) for v in stack)
                or not 1 <= stack[0] <= stack[1]):
            report.add(where, f"plate {name}: stack must be [min, max] with 1 <= min <= max")
            entry["stack"] = [1, 1 << 30]
        if not isinstance(entry.get("onEdge"), bool):
            report.add(where, f"plate {name}: onEdge must be true or false")
        scenes = entry.get("scenes")
        if not isinstance(scenes, list) or not scenes or any(s not in SCENES for s in scenes):
            report.add(where, f"plate {name}: scenes must list some of {', '.join(SCENES)}")
            entry["scenes"] = list(SCENES)
        plates[name] = entry
    if not plates:
        report.add(where, "the catalogue lists no plates")
    return plates, platforms


def check_docs(path, plates, report):
    """The team page must describe every catalogue plate with its plate type."""
    try:
        text = path.read_text(encoding="utf-8")
    except OSError as error:
        report.add(path.name, f"cannot read the asset page ({error.strerror})")
        return
    for name, entry in plates.items():
        row = re.compile(r"^\|\s*`?" + re.escape(name) + r"`?\s*\|\s*`?" + re.escape(str(entry.get("plateType")))
                         + r"`?\s*\|", re.MULTILINE)
        if not row.search(text):
            report.add(path.name, f"the plate table has no row for {name} ({entry.get('plateType')})")


def read_lines(path, report):
    """Splits the table like the game's reader; returns [(line number, text)] of the non-empty lines, or None."""
    where = path.name
    try:
        raw = path.read_bytes()
    except OSError as error:
        report.add(where, f"cannot read the level table ({error.strerror})")
        return None
    if raw.startswith(b"\xef\xbb\xbf"):
        report.add(f"{where}:1", "starts with a byte-order mark, which would stick to the first mode name")
        raw = raw[3:]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as error:
        report.add(where, f"not UTF-8 text (byte {error.start})")
        return None
    cr_lines = [number for number, line in enumerate(text.split("\n"), 1) if "\r" in line]
    if cr_lines:
        report.add(f"{where}:{cr_lines[0]}", f"carriage returns on {len(cr_lines)} line(s); use LF line ends only")
    if text and not text.endswith("\n"):
        report.add(where, "the last line has no line feed")

    pieces = text.split("\n")
    if pieces and pieces[-1] == "":
        pieces.pop()
    lines = []
    for number, piece in enumerate(pieces, 1):
        piece = piece.rstrip("\r")
        if piece == "":
            report.add(f"{where}:{number}", "blank line; the game skips it, so the line numbers stop matching levels")
            continue
        lines.append((number, piece))
    return lines


def parse_rows(lines, table_name, plates, report):
    """Checks every row on its own; returns one Row per line, broken ones included (the game counts them).

    `plates` is None when the catalogue could not be read; plate kinds are then left unchecked.
    """
    rows = []
    for level, (number, line) in enumerate(lines, 1):
        where = f"{table_name}:{number}: level {level}"
        cells = SEPARATORS.split(line)
        row = Row(number, level, cells)
        rows.append(row)
        odd = [i for i, cell in enumerate(cells) if cell != cell.strip() or '"' in cell]
        if odd:
            report.add(where, f"cell {odd[0]} holds spaces or quotes; the game keeps them in the cell")
        empty = next((i for i in range(3, len(cells)) if cells[i] == ""), None)
        if empty is not None:
            report.add(where, f"cell {empty} is empty; the game stops reading the row there")
            cells = cells[:empty]
        if len(cells) < 5:
            report.add(where, "needs a mode, a stage, a scene and at least one plate kind with its count")
            continue
        if len(cells) % 2 == 0:
            report.add(where, f"ends on the plate kind {cells[-1]} with no count")
            cells = cells[:-1]

        mode, stage_text, scene = cells[0], cells[1], cells[2]
        rule = MODES.get(mode)
        if rule is None:
            report.add(where, f"unknown mode {mode!r} (one of {', '.join(MODES)})")
        if scene not in SCENES:
            report.add(where, f"unknown scene {scene!r} (one of {', '.join(SCENES)})")

        stage = None
        if not DECIMAL.match(stage_text) or not math.isfinite(float(stage_text)):
            report.add(where, f"stage {stage_text!r} is not a plain decimal number")
        else:
            stage = float(stage_text)
        if stage is not None and rule is not None:
            if rule.stage is not None:
                low, high = rule.stage
                if not low <= stage <= high:
                    report.add(where, f"{mode} turns at the stage value; {stage_text} is outside {low}..{high}")
            elif stage < 1 or stage != int(stage):
                report.add(where, f"stage {stage_text} must be the chapter number, a whole number from 1")

        rounds = []
        for k in range(3, len(cells), 2):
            kind, count_text = cells[k], cells[k + 1]
            index = len(rounds)
            if plates is not None and kind not in plates:
                report.add(where, f"round {index + 1}: unknown plate kind {kind!r} (not in the plate catalogue)")
            if not WHOLE.match(count_text):
                report.add(where, f"round {index + 1}: count {count_text!r} must be a whole number from 1")
                rounds.append((kind, 0))
                continue
            count = int(count_text)
            rounds.append((kind, count))
            if rule is not None and not rule.counts[0] <= count <= rule.counts[1]:
                report.add(where, f"round {index + 1}: {mode} stacks {rule.counts[0]}..{rule.counts[1]} plates, "
                                  f"not {count}")
            entry = plates.get(kind) if plates else None
            if entry is None:
                continue
            low, high = entry["stack"]
            if not low <= count <= high:
                report.add(where, f"round {index + 1}: {kind} stacks {low}..{high} plates, not {count}")
            if scene in SCENES and scene not in entry["scenes"]:
                report.add(where, f"round {index + 1}: {kind} is not dressed for {scene} "
                                  f"(only {', '.join(entry['scenes'])})")
            if mode == KICK_MODE and index == KICK_EDGE_ROUND and not entry.get("onEdge"):
                report.add(where, f"round {index + 1}: the kick round stands plates on edge; {kind} cannot stand")

        if rule is not None:
            low, high = rule.rounds
            if mode == KICK_MODE and len(rounds) != 3:
                report.add(where, f"a kick level has exactly three rounds (chop, head-butt, kick), not {len(rounds)}")
            elif not low <= len(rounds) <= high:
                report.add(where, f"{mode} has {low}..{high} rounds, not {len(rounds)}")
            total = sum(count for _, count in rounds)
            if rule.max_plates is not None and total > rule.max_plates:
                report.add(where, f"the {mode} tower holds at most {rule.max_plates} plates, not {total}")
        row.stage = stage
        row.rounds = rounds
    return rows


def check_table(rows, table_name, report):
    """Rules that look at the table as a whole."""
    if len(rows) < MIN_ROWS:
        report.add(table_name, f"{len(rows)} levels; the table needs at least {MIN_ROWS}")
    if not rows:
        return

    first = rows[0]
    where = f"{table_name}:{first.number}: level 1"
    if first.mode != FIRST_ROW_MODE:
        report.add(where, f"the tutorial level must be {FIRST_ROW_MODE}, not {first.mode}")
    if first.rounds is not None:
        if len(first.rounds) != 1:
            report.add(where, f"the tutorial level has one round, not {len(first.rounds)}")
        if sum(count for _, count in first.rounds) > FIRST_ROW_MAX_PLATES:
            report.add(where, f"the tutorial level has at most {FIRST_ROW_MAX_PLATES} plates")
    if first.scene != MENU_SCENE:
        report.add(where, f"the tutorial level plays in {MENU_SCENE}, where a new player starts")

    band = 0
    last_stage = 0.0
    for row in rows:
        where = f"{table_name}:{row.number}: level {row.level}"
        if row.scene in SCENES:
            position = SCENES.index(row.scene)
            if position < band:
                report.add(where, f"{row.scene} after {SCENES[band]}; scenes change in bands and never go back")
            band = max(band, position)
        rule = MODES.get(row.mode)
        if row.stage is not None and rule is not None and rule.stage is None:
            if row.stage < last_stage:
                report.add(where, f"chapter {row.stage:g} after chapter {last_stage:g}; chapters only go up")
            last_stage = max(last_stage, row.stage)
    used = {row.scene for row in rows}
    for scene in SCENES:
        if scene not in used:
            report.add(table_name, f"no level plays in {scene}")

    replay = rows[-REPLAY_ROWS:]
    present = {row.mode for row in replay}
    for mode in MODES:
        if mode not in present:
            report.add(table_name, f"{mode} is missing from the last {REPLAY_ROWS} levels "
                                   f"({replay[0].level}..{replay[-1].level}), which the game replays at random")
    # The menu reads the last row's scene for every replayed level, so the replay rows share it.
    last_scene = rows[-1].scene
    elsewhere = [row for row in replay if row.scene != last_scene]
    if elsewhere:
        report.add(f"{table_name}:{elsewhere[0].number}: level {elsewhere[0].level}",
                   f"{len(elsewhere)} replayed level(s) from here on do not play in the last level's scene "
                   f"{last_scene}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--table", type=Path, default=ROOT / "assets" / "LevelData" / "data_0.csv")
    parser.add_argument("--catalogue", type=Path, default=ROOT / "assets" / "PlateCatalogue.json")
    parser.add_argument("--docs", type=Path, default=ROOT / "docs" / "assets.md")
    args = parser.parse_args()

    report = Report()
    plates, _ = load_catalogue(args.catalogue, report)
    if plates:
        check_docs(args.docs, plates, report)
    lines = read_lines(args.table, report)
    rows = []
    if lines is not None:
        rows = parse_rows(lines, args.table.name, plates, report)
        check_table(rows, args.table.name, report)

    for problem in report.problems:
        print(problem)
    if report.problems:
        print(f"{len(report.problems)} problem(s)", file=sys.stderr)
        return 1
    print(f"{args.table.name}: {len(rows)} levels, {len(plates)} plate kinds, clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
