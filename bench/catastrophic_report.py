#!/usr/bin/env python3
"""bench/catastrophic_report.py: the runaway-expression table and chart.

Reads the JSON lines of regexpr_catastrophic and writes catastrophic.md (per case and
engine: the time at each subject size, or how the search ended, this engine's growth
factor per 10x subject, and whether that growth is linear) and catastrophic.png (time against subject size, log
scales, one panel per case).

    catastrophic_report.py RESULTS.jsonl OUT_DIR
"""
import json
import sys
from collections import OrderedDict
from pathlib import Path

ENGINES = ["regexpr", "pcre2", "std::regex"]

# Times below this are dominated by process and timer noise, so a step from one of them
# says nothing about growth.
NOISE_SECONDS = 0.001
# Linear is x10 per 10x subject; this leaves room for caches and measurement noise.
LINEAR_FACTOR = 15


def cell(row):
    outcome = row["outcome"]
    if outcome in ("match", "no match"):
        return f"{row['seconds'] * 1000:.1f} ms ({outcome})"
    if outcome.startswith("error: ") and row["engine"] == "regexpr":
        return f"{row['seconds'] * 1000:.1f} ms, {outcome[7:]}"
    if outcome == "timeout":
        return f"timeout (> {row['seconds']:.0f} s)"
    if outcome.startswith("error: "):
        return f"{outcome[7:]} after {row['seconds'] * 1000:.0f} ms"
    return outcome


def growth(rows):
    """Our time at each size over the time at the size ten times smaller."""
    factors = []
    for smaller, larger in zip(rows, rows[1:]):
        if smaller["outcome"] == "skipped" or larger["outcome"] == "skipped":
            continue
        if smaller["seconds"] > 0:
            factors.append(f"x{larger['seconds'] / smaller['seconds']:.1f}")
    return ", ".join(factors)


def linear(rows):
    """Whether every measured 10x step of our searches costs at most about 10x."""
    finished = [r for r in rows if r["outcome"] in ("match", "no match")]
    if len(finished) != len(rows) or len(rows) < 2:
        return "no (did not finish)" if rows else ""
    for smaller, larger in zip(rows, rows[1:]):
        if smaller["seconds"] >= NOISE_SECONDS and \
                larger["seconds"] > LINEAR_FACTOR * smaller["seconds"]:
            return "no"
    return "yes"


def main():
    results, out = Path(sys.argv[1]), Path(sys.argv[2])
    rows = [json.loads(line) for line in results.read_text().splitlines() if line.strip()]
    cases = OrderedDict()
    for row in rows:
        key = (row["case"], row.get("dialect", "classic"), row["expression"])
        cases.setdefault(key, {}).setdefault(row["engine"], []).append(row)
    sizes = sorted({row["bytes"] for row in rows})

    def size_name(n):
        return f"{n // 1_000_000} MB" if n >= 1_000_000 else f"{n // 1000} KB"

    lines = [
        "# Runaway expressions",
        "",
        "Each subject is one character repeated, then the tail that every path fails on. One",
        "search per cell, in a child process with a deadline; an engine that times out or",
        "crashes is not run on larger subjects. Growth: our time per 10x subject (linear is x10);",
        f"linear: every 10x step from a time of at least {NOISE_SECONDS * 1000:.0f} ms costs at",
        f"most x{LINEAR_FACTOR}. Classic cases run through Regex, extended ones through Pattern.",
        "",
        "| case | engine | " + " | ".join(size_name(n) for n in sizes) +
        " | growth per 10x | linear |",
        "|---|---|" + "---|" * len(sizes) + "---|---|",
    ]
    for (case, dialect, expression), engines in cases.items():
        for engine in ENGINES:
            measured = sorted(engines.get(engine, []), key=lambda r: r["bytes"])
            by_size = {r["bytes"]: r for r in measured}
            cells = [cell(by_size[n]) if n in by_size else "" for n in sizes]
            # A bar inside a cell would end it, even within backticks.
            shown = expression.replace("|", "\\|")
            name = f"{case} ({dialect}) `{shown}`" if engine == ENGINES[0] else ""
            ours = engine == "regexpr"
            extra = f"{growth(measured)} | {linear(measured)}" if ours else " | "
            lines.append(f"| {name} | {engine} | " + " | ".join(cells) + f" | {extra} |")
    (out / "catastrophic.md").write_text("\n".join(lines) + "\n")

    try:
        import matplotlib

        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("catastrophic_report.py: matplotlib missing, no chart", file=sys.stderr)
        return
    count = len(cases)
    columns = 4
    rows = (count + columns - 1) // columns
    figure, axes = plt.subplots(rows, columns, figsize=(16, 4 * rows), squeeze=False)
    for axis, ((case, dialect, expression), engines) in zip(axes.flat, cases.items()):
        for engine in ENGINES:
            points = [(r["bytes"], r["seconds"]) for r in engines.get(engine, [])
                      if r["outcome"] in ("match", "no match") or
                      (engine == "regexpr" and r["outcome"].startswith("error"))]
            if points:
                axis.plot(*zip(*points), marker="o", label=engine)
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_title(f"{case} ({dialect})\n{expression}", fontsize=8)
        axis.set_xlabel("subject bytes", fontsize=8)
        axis.set_ylabel("seconds", fontsize=8)
        axis.legend(fontsize=7)
    for axis in list(axes.flat)[count:]:
        axis.set_visible(False)
    figure.suptitle("Runaway expressions: time per search (peers that never finished are missing)")
    figure.tight_layout()
    figure.savefig(out / "catastrophic.png", dpi=100)


if __name__ == "__main__":
    main()
