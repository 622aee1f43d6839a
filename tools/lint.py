#!/usr/bin/env python3
"""Runs clang-tidy (the checks of .clang-tidy) over our sources in the compilation databases of the given builds.

Each source is checked once, with the command of the first build that compiles it; third-party code and what the
builds generate are left out. Prints every finding once (a finding in a header shows once however many sources
include it) and a count per check, and exits with 1 when there is any.

A source that came out clean is remembered by a digest of everything its result depends on: the clang-tidy
version, the checks, its compile command and the contents of the source and of every header its last build read
(ninja's dependency record). A later run skips it while that digest stays the same, so after a small change only
the sources it reaches are checked again. The record lives in $XDG_CACHE_HOME/breakstack-lint (~/.cache/...),
shared by every clone on the machine, as ccache's is; entries unused for 30 days are dropped.
"""

import argparse
import collections
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# Our folders; anything else a build compiles is not ours to lint.
OWN_FOLDERS = {"actors", "app", "audio", "bench", "city", "devtools", "engine", "flow", "foundation", "fuzz",
               "levels", "modes", "platform", "player", "tests", "ui"}
# GCC's own warning options in the commands are unknown to clang.
EXTRA_ARGS = ["--extra-arg=-Wno-unknown-warning-option"]
DIAGNOSTIC = re.compile(r"^(?P<where>[^\s:][^:]*:\d+:\d+): (?:warning|error): .*?(?: \[(?P<check>[^\]]+)\])?$")
CACHE_DAYS = 30


def own_source(path):
    path = Path(path).resolve()
    return path.is_relative_to(ROOT) and path.relative_to(ROOT).parts[0] in OWN_FOLDERS


def read_commands(build_dirs):
    """The command for each of our sources, from the first build that compiles it."""
    commands = {}
    for build in build_dirs:
        database = Path(build) / "compile_commands.json"
        if not database.is_file():
            sys.exit(f"lint: {database} is missing; configure that build first")
        for entry in json.loads(database.read_text()):
            source = str(Path(entry["directory"], entry["file"]).resolve())
            if own_source(source) and source not in commands:
                commands[source] = (Path(build), entry)
    return commands


def read_dependencies(build):
    """Each object's inputs as ninja recorded them at its last build; objects without a valid record are absent."""
    result = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], capture_output=True, text=True)
    dependencies = {}
    current = None
    for line in result.stdout.splitlines():
        if not line.startswith(" ") and line:
            name, _, status = line.partition(": #deps")
            current = [] if status.endswith("(VALID)") else None
            if current is not None:
                dependencies[name] = current
        elif line.strip() and current is not None:
            current.append(line.strip())
    return dependencies


def object_of(command):
    words = shlex.split(command)
    return words[words.index("-o") + 1] if "-o" in words else None


class Digests:
    """Content digests of files, each file read once per run."""

    def __init__(self):
        self.known = {}

    def of(self, path):
        if path not in self.known:
            try:
                self.known[path] = hashlib.sha256(Path(path).read_bytes()).hexdigest()
            except OSError:
                self.known[path] = "missing"
        return self.known[path]


def result_key(source, build, entry, dependencies, digests, fixed):
    """The digest a clean result of `source` is remembered by, or None when its inputs are not known."""
    inputs = dependencies.get(object_of(entry["command"]))
    if inputs is None:
        return None
    key = hashlib.sha256(fixed.encode())
    # Paths of the tree are left out, so that clones in other folders share results.
    key.update(entry["command"].replace(str(ROOT), "<root>").encode())
    key.update(digests.of(source).encode())
    for path in sorted(str(Path(build, p).resolve()) for p in inputs):
        key.update(path.replace(str(ROOT), "<root>").encode())
        key.update(digests.of(path).encode())
    return key.hexdigest()


def run_tidy(build, source):
    result = subprocess.run(["clang-tidy", "--quiet", "-p", str(build), *EXTRA_ARGS, source],
                            capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def findings_of(output):
    """(where, check, text) of each diagnostic in clang-tidy's output, with its lines of context."""
    found = []
    for line in output.splitlines():
        match = DIAGNOSTIC.match(line)
        if match:
            check = (match.group("check") or "clang-diagnostic").split(",")[0]
            found.append([match.group("where"), check, line])
        elif found and not re.match(r"^(\d+ (warnings?|errors?) generated\.|Error while processing .*)$", line):
            found[-1][2] += "\n" + line
    return found


def configurations():
    """Every .clang-tidy of the tree (a folder's own file would change its sources' checks), without comments."""
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "--", ".clang-tidy", "*/.clang-tidy"],
                            capture_output=True, text=True).stdout.split()
    texts = []
    for path in sorted(set(listed) | {".clang-tidy"}):
        lines = (ROOT / path).read_text().splitlines()
        texts.append(path + "\n".join(line for line in lines if not line.lstrip().startswith("#")))
    return "\n".join(texts)


def prune(cache):
    limit = time.time() - CACHE_DAYS * 86400
    for entry in cache.iterdir():
        if entry.stat().st_mtime < limit:
            entry.unlink(missing_ok=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("builds", nargs="+", help="build folders with a compile_commands.json")
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--no-cache", action="store_true", help="check every source, remembering nothing")
    args = parser.parse_args()

    cache = Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") / "breakstack-lint"
    cache.mkdir(parents=True, exist_ok=True)
    prune(cache)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True, check=True).stdout
    fixed = version + configurations() + " ".join(EXTRA_ARGS)

    commands = read_commands(args.builds)
    dependencies = {}
    for build in {build for build, _ in commands.values()}:
        dependencies[build] = read_dependencies(build)
    digests = Digests()
    todo = []
    skipped = 0
    for source, (build, entry) in sorted(commands.items()):
        key = None if args.no_cache else result_key(source, build, entry, dependencies[build], digests, fixed)
        if key and (cache / key).exists():
            (cache / key).touch()
            skipped += 1
        else:
            todo.append((source, build, key))

    started = time.monotonic()
    findings = {}
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        runs = {pool.submit(run_tidy, build, source): (source, key) for source, build, key in todo}
        for run in concurrent.futures.as_completed(runs):
            source, key = runs[run]
            code, output = run.result()
            found = findings_of(output)
            for where, check, text in found:
                findings.setdefault((where, check), text)
            if code == 0 and not found:
                if key:
                    (cache / key).touch()
            elif not found:
                failed.append((source, output))

    for (where, check), text in sorted(findings.items()):
        print(text.replace(str(ROOT) + "/", ""))
    for source, output in failed:
        print(f"clang-tidy failed on {source}:\n{output}")
    per_check = collections.Counter(check for _, check in findings)
    summary = ", ".join(f"{check} {count}" for check, count in per_check.most_common())
    print(f"lint: {len(todo)} sources checked, {skipped} unchanged since a clean check, "
          f"{time.monotonic() - started:.0f} s; {len(findings)} findings{': ' + summary if summary else ''}")
    return 1 if findings or failed else 0


if __name__ == "__main__":
    sys.exit(main())
