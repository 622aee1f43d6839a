#!/usr/bin/python3
"""Draw simulated careers as a balance report: build/balance/index.html with PNG charts.

Reads the output of `breakstack sim --json --per-level --seed S`, one file per seed: a JSON object per level
played (level, row, mode, result, revived, money, diamonds, experience, playerLevel, gameLevel, cityLevel,
upgradePrice, cityPrice, seconds, strikes) and the summary object last; a file without the summary is a career
that ended early (a level that never ended) and is marked so. A file named seed-S.jsonl is labelled with the
seed S, any other with its name. Writes index.html, headline.json and the charts into --out.

The same files give the same page and the same pictures, byte for byte: nothing of the time or the machine is
written, and the charts are drawn by matplotlib's Agg renderer without metadata.

Uses Debian's python3-matplotlib (`make deps` installs it).
"""

import argparse
import html
import json
import re
import statistics
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the back end is chosen first)

BLOCK = 25
DPI = 80
FIGSIZE = (8, 4.5)
BANDS = ("perfect", "good", "miss")


class Career:
    """One seed's levels, as recorded, in the order they were played."""

    def __init__(self, label, records, summary):
        self.label = label
        self.records = records
        # None when the simulator stopped early (a level that never ended); its log says why.
        self.summary = summary

    @property
    def won(self):
        return sum(1 for r in self.records if r["result"] == "won")

    @property
    def revived(self):
        return sum(1 for r in self.records if r["revived"])

    @property
    def longest_losing_streak(self):
        longest = run = 0
        for record in self.records:
            run = run + 1 if record["result"] == "lost" else 0
            longest = max(longest, run)
        return longest

    def first_met(self):
        """The number (from 1) of the level at which each mode is first played."""
        met = {}
        for record in self.records:
            met.setdefault(record["mode"], record["level"] + 1)
        return met


def read_career(path):
    records, summary = [], None
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip():
            continue
        try:
            value = json.loads(line)
        except json.JSONDecodeError as error:
            raise SystemExit(f"{path}:{number}: not JSON: {error}")
        if "levels" in value and "profile" in value:
            summary = value
        else:
            records.append(value)
    if summary is not None and len(records) != summary["levels"]:
        raise SystemExit(f"{path}: {len(records)} level records for a summary of {summary['levels']} levels; "
                         "run the simulator with --per-level")
    match = re.fullmatch(r"seed-?(\d+)", Path(path).stem)
    return Career(match.group(1) if match else Path(path).stem, records, summary)


def headline(careers):
    """The figures of the page's first table, by seed."""
    modes = sorted({mode for career in careers for mode in career.first_met()}, key=mode_order)
    rows = []
    for career in careers:
        met = career.first_met()
        last = career.records[-1] if career.records else {}
        rows.append({
            "seed": career.label,
            "levels": len(career.records),
            "won": career.won,
            "longestLosingStreak": career.longest_losing_streak,
            "revived": career.revived,
            "gameLevel": last.get("gameLevel", 0),
            "playerLevel": last.get("playerLevel", 0),
            "cityLevel": last.get("cityLevel", 0),
            "complete": career.summary is not None,
            "firstMet": {mode: met.get(mode) for mode in modes},
        })
    return modes, rows


def mode_order(mode):
    """Modes in the order of their names' numbers: Mode_0, Mode_0_Plus, Mode_0_1, ..., Mode_2."""
    numbers = [int(p) if p.isdigit() else -1 for p in mode.replace("Mode_", "").split("_")]
    return numbers + [-2] * (4 - len(numbers)), mode


def series(careers, key):
    """Per level played: the median, the lowest and the highest value over the careers that got that far."""
    length = max(len(c.records) for c in careers)
    x, median, low, high = [], [], [], []
    for i in range(length):
        values = [c.records[i][key] for c in careers if i < len(c.records)]
        x.append(i + 1)
        median.append(statistics.median(values))
        low.append(min(values))
        high.append(max(values))
    return x, median, low, high


def first_at_or_above(values, targets):
    """The first level (from 1) at which values[i] >= targets[i], or None."""
    for i, (value, target) in enumerate(zip(values, targets)):
        if value >= target:
            return i + 1
    return None


def rates(records):
    played = len(records)
    if not played:
        return 0.0, 0.0
    won = sum(1 for r in records if r["result"] == "won")
    revived = sum(1 for r in records if r["revived"])
    return 100.0 * won / played, 100.0 * revived / played


def save(figure, out, name):
    figure.tight_layout()
    figure.savefig(out / name, dpi=DPI, metadata={"Software": None})
    plt.close(figure)
    return name


def band_plot(axes, careers, key, colour, label):
    x, median, low, high = series(careers, key)
    axes.fill_between(x, low, high, color=colour, alpha=0.2, linewidth=0)
    axes.plot(x, median, color=colour, label=label)
    return x, median


def chart_economy(careers, out):
    figure, (money, diamonds, experience) = plt.subplots(1, 3, figsize=(FIGSIZE[0] * 1.5, FIGSIZE[1]))
    _, coins = band_plot(money, careers, "money", "tab:orange", "money held (median, range)")
    _, price = band_plot(money, careers, "upgradePrice", "tab:red", "next upgrade price")
    money.set(title="Money and the upgrade price", xlabel="levels played", ylabel="coins (log scale)", yscale="log")
    money.legend(fontsize=8)
    _, gems = band_plot(diamonds, careers, "diamonds", "tab:blue", "diamonds held (median, range)")
    _, city = band_plot(diamonds, careers, "cityPrice", "tab:purple", "next city scene price")
    diamonds.set(title="Diamonds and the city price", xlabel="levels played", ylabel="diamonds (log scale)",
                 yscale="log")
    diamonds.legend(fontsize=8)
    _, points = band_plot(experience, careers, "experience", "tab:green", "experience (median, range)")
    experience.set(title="Experience", xlabel="levels played", ylabel="experience points (log scale)", yscale="log")
    experience.legend(fontsize=8)
    upgrade = first_at_or_above(coins, price)
    scene = first_at_or_above(gems, city)
    complete = [c for c in careers if c.summary is not None]
    upgrades = sum(c.summary["upgrades"] for c in complete) / len(complete) if complete else 0
    def when(level):
        return f"after level {level}" if level else "at no level"

    reading = (f"The median career first holds the next upgrade's price {when(upgrade)} and the next city scene's "
               f"{when(scene)}; the bot bought {upgrades:.1f} upgrades per "
               f"career and ended with {coins[-1]:.0f} coins (upgrade price {price[-1]:.0f}), {gems[-1]:.0f} "
               f"diamonds (scene price {city[-1]:.0f}) and {points[-1]:.0f} experience points.")
    return save(figure, out, "economy.png"), "Money, diamonds and experience over the career", reading


def chart_levels(careers, out):
    figure, axes = plt.subplots(figsize=FIGSIZE)
    _, game = band_plot(axes, careers, "gameLevel", "tab:blue", "game level (levels won)")
    _, player = band_plot(axes, careers, "playerLevel", "tab:green", "player level")
    _, city = band_plot(axes, careers, "cityLevel", "tab:purple", "city level")
    axes.set(title="Game, player and city level", xlabel="levels played", ylabel="level")
    axes.legend(fontsize=8)
    played = len(game)
    reached = sum(1 for c in careers if len(c.records) == played)
    reading = (f"{reached} of {len(careers)} careers played all {played} levels (the median is over the careers still "
               f"playing); at the end the median stands at game level {game[-1]:.0f} "
               f"({100.0 * game[-1] / played:.0f} % of the levels played were won), player level "
               f"{player[-1]:.0f} and city level {city[-1]:.0f}.")
    return save(figure, out, "levels.png"), "Levels over the career", reading


def chart_modes(careers, out):
    by_mode = {}
    for career in careers:
        for record in career.records:
            by_mode.setdefault(record["mode"], []).append(record)
    modes = sorted(by_mode, key=mode_order)
    wins = [rates(by_mode[m])[0] for m in modes]
    revives = [rates(by_mode[m])[1] for m in modes]
    figure, axes = plt.subplots(figsize=FIGSIZE)
    positions = range(len(modes))
    axes.bar([p - 0.2 for p in positions], wins, width=0.4, color="tab:blue", label="won")
    axes.bar([p + 0.2 for p in positions], revives, width=0.4, color="tab:orange", label="revived")
    axes.set_xticks(list(positions), [f"{m}\n({len(by_mode[m])})" for m in modes], fontsize=8)
    axes.set(title="Win and revive rate per mode", xlabel="mode (levels played)", ylabel="share of levels (%)",
             ylim=(0, 105))
    axes.legend(fontsize=8)
    hardest = min(modes, key=lambda m: rates(by_mode[m])[0])
    easiest = max(modes, key=lambda m: rates(by_mode[m])[0])
    reading = (f"{hardest} is the hardest mode, won in {rates(by_mode[hardest])[0]:.0f} % of "
               f"{len(by_mode[hardest])} levels; {easiest} the easiest, won in {rates(by_mode[easiest])[0]:.0f} % "
               f"of {len(by_mode[easiest])}.")
    return save(figure, out, "modes.png"), "Win and revive rate per mode", reading


def chart_blocks(careers, out):
    by_block = {}
    for career in careers:
        for record in career.records:
            by_block.setdefault(record["row"] // BLOCK, []).append(record)
    blocks = sorted(by_block)
    wins = [rates(by_block[b])[0] for b in blocks]
    revives = [rates(by_block[b])[1] for b in blocks]
    labels = [f"{b * BLOCK + 1}-{(b + 1) * BLOCK}" for b in blocks]
    figure, axes = plt.subplots(figsize=FIGSIZE)
    positions = range(len(blocks))
    axes.bar([p - 0.2 for p in positions], wins, width=0.4, color="tab:blue", label="won")
    axes.bar([p + 0.2 for p in positions], revives, width=0.4, color="tab:orange", label="revived")
    axes.set_xticks(list(positions), labels, fontsize=8)
    axes.set(title=f"Win and revive rate per {BLOCK} rows of the level table", xlabel="table rows",
             ylabel="share of levels (%)", ylim=(0, 105))
    axes.legend(fontsize=8)
    worst = min(positions, key=lambda p: wins[p])
    reading = (f"Rows {labels[worst]} are the hardest stretch, won in {wins[worst]:.0f} % of "
               f"{len(by_block[blocks[worst]])} levels played there; rows {labels[0]} are won in {wins[0]:.0f} %.")
    return save(figure, out, "blocks.png"), f"Win and revive rate per block of {BLOCK} rows", reading


def chart_durations(careers, out):
    by_mode = {}
    for career in careers:
        for record in career.records:
            by_mode.setdefault(record["mode"], []).append(record["seconds"])
    modes = sorted(by_mode, key=mode_order)
    figure, axes = plt.subplots(figsize=FIGSIZE)
    axes.boxplot([by_mode[m] for m in modes], showfliers=False)
    axes.set_xticks(range(1, len(modes) + 1), modes, fontsize=8)
    axes.set(title="Level duration per mode", xlabel="mode", ylabel="simulated seconds per level")
    medians = {m: statistics.median(by_mode[m]) for m in modes}
    slowest = max(modes, key=medians.get)
    fastest = min(modes, key=medians.get)
    reading = (f"A {slowest} level takes longest, {medians[slowest]:.1f} s in the median; a {fastest} level the "
               f"least, {medians[fastest]:.1f} s (boxes: middle half of the levels, whiskers: the rest but outliers).")
    return save(figure, out, "durations.png"), "Level duration per mode", reading


def chart_strikes(careers, out):
    by_mode = {}
    for career in careers:
        for record in career.records:
            by_mode.setdefault(record["mode"], []).append(record["strikes"])
    modes = sorted(by_mode, key=mode_order)
    means = {band: [statistics.mean(s[band] for s in by_mode[m]) for m in modes] for band in BANDS}
    figure, axes = plt.subplots(figsize=FIGSIZE)
    bottom = [0.0] * len(modes)
    for band, colour in zip(BANDS, ("tab:blue", "tab:green", "tab:red")):
        axes.bar(range(len(modes)), means[band], bottom=bottom, color=colour, label=band)
        bottom = [b + v for b, v in zip(bottom, means[band])]
    axes.set_xticks(range(len(modes)), modes, fontsize=8)
    axes.set(title="Strikes per level by band", xlabel="mode", ylabel="strikes per level (mean)")
    axes.legend(fontsize=8)
    total = {band: sum(s[band] for strikes in by_mode.values() for s in strikes) for band in BANDS}
    all_strikes = sum(total.values()) or 1
    most = max(range(len(modes)), key=lambda i: bottom[i])
    reading = (f"Of {all_strikes} strikes, {100.0 * total['perfect'] / all_strikes:.0f} % were perfect, "
               f"{100.0 * total['good'] / all_strikes:.0f} % good and {100.0 * total['miss'] / all_strikes:.0f} % "
               f"missed; {modes[most]} takes the most strikes, {bottom[most]:.1f} per level.")
    return save(figure, out, "strikes.png"), "Strikes per level by band", reading


CHARTS = (chart_economy, chart_levels, chart_modes, chart_blocks, chart_durations, chart_strikes)


def table_html(modes, rows):
    head = ("<tr><th>seed</th><th>levels played</th><th>levels won</th><th>longest losing streak</th>"
            "<th>revives</th><th>game level</th><th>player level</th><th>city level</th><th>ended</th></tr>")
    body = "".join(
        f"<tr><td>{html.escape(r['seed'])}</td><td>{r['levels']}</td><td>{r['won']}</td>"
        f"<td>{r['longestLosingStreak']}</td><td>{r['revived']}</td><td>{r['gameLevel']}</td>"
        f"<td>{r['playerLevel']}</td><td>{r['cityLevel']}</td>"
        f"<td>{'as asked' if r['complete'] else 'early: a level never ended'}</td></tr>" for r in rows)
    met_head = "<tr><th>mode</th>" + "".join(f"<th>seed {html.escape(r['seed'])}</th>" for r in rows) + "</tr>"
    met_body = "".join(
        f"<tr><td>{html.escape(mode)}</td>" +
        "".join(f"<td>{r['firstMet'][mode] if r['firstMet'][mode] else '-'}</td>" for r in rows) + "</tr>"
        for mode in modes)
    return (f"<table id=\"headline\">{head}{body}</table>\n"
            "<p>First level (counted from 1) at which each mode is met:</p>\n"
            f"<table id=\"first-met\">{met_head}{met_body}</table>\n")


def write_report(careers, out):
    out.mkdir(parents=True, exist_ok=True)
    modes, rows = headline(careers)
    charts = [chart(careers, out) for chart in CHARTS]
    levels = max(len(c.records) for c in careers)
    parts = [
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Balance report</title>",
        "<style>body{font-family:sans-serif;max-width:1240px;margin:auto}table{border-collapse:collapse}"
        "td,th{border:1px solid #999;padding:2px 8px;text-align:right}img{max-width:100%}</style></head><body>",
        f"<h1>Balance report: {len(careers)} careers of up to {levels} levels</h1>",
        table_html(modes, rows),
    ]
    for name, title, reading in charts:
        parts.append(f"<h2>{html.escape(title)}</h2>\n<img src=\"{name}\" alt=\"{html.escape(title)}\">\n"
                     f"<p class=\"reading\">{html.escape(reading)}</p>")
    parts.append("</body></html>\n")
    (out / "index.html").write_text("\n".join(parts), encoding="utf-8")
    (out / "headline.json").write_text(json.dumps({"modes": modes, "seeds": rows}, indent=1) + "\n",
                                       encoding="utf-8")
    return charts


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=Path("build/balance"), help="folder of the report")
    parser.add_argument("careers", nargs="+", help="output of `breakstack sim --json --per-level`, one per seed")
    args = parser.parse_args(argv)
    careers = [read_career(path) for path in args.careers]
    if not any(c.records for c in careers):
        raise SystemExit("no level was played in any career")
    careers = [c for c in careers if c.records]
    charts = write_report(careers, args.out)
    print(f"{args.out / 'index.html'}: {len(careers)} careers, {len(charts)} charts")
    for career in careers:
        if career.summary is None:
            print(f"  seed {career.label} ended early after {len(career.records)} levels: a level never ended")
    for _, title, reading in charts:
        print(f"  {title}: {reading}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
