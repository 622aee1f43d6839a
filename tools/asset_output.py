"""Writing or checking the output of an asset generator, shared by the generators of tools/."""

from pathlib import Path


def stale_files(out, owned_folders, files):
    """Files under the generator's own folders that it no longer makes."""
    stale = []
    for folder in owned_folders:
        for path in sorted((Path(out) / folder).rglob("*")):
            if path.is_file() and path.relative_to(out).as_posix() not in files:
                stale.append(path)
    return stale


def write_or_check(files, out, check, tool, owned_folders, budget, what):
    """Writes `files` (asset path -> bytes) under `out`, removing stale ones, or with `check` only reports
    differences. Returns the problems found; an empty list means the folder matches (or was written)."""
    total = sum(len(data) for data in files.values())
    problems = []
    if total > budget:
        problems.append(f"the {what} take {total} bytes, more than the budget of {budget}")
    stale = stale_files(out, owned_folders, files)
    if check:
        for name, data in sorted(files.items()):
            path = out / name
            if not path.is_file() or path.read_bytes() != data:
                problems.append(f"{path} differs from what {tool} makes")
        problems += [f"{path} is no longer made by {tool}" for path in stale]
    if problems or check:
        return problems
    for path in stale:
        path.unlink()
    for name, data in sorted(files.items()):
        path = out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.is_file() or path.read_bytes() != data:
            path.write_bytes(data)
    return problems


def write_or_check_texts(files, out, check):
    """Writes the text files `files` (asset path -> text) under `out`, or with `check` only compares them. Returns
    the paths that differ from what is on disk (always empty after writing)."""
    differing = []
    for path, text in sorted(files.items()):
        target = Path(out) / path
        if check:
            try:
                if target.read_text(encoding="utf-8") != text:
                    differing.append(path)
            except OSError:
                differing.append(path)
            continue
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text, encoding="utf-8")
    return differing
