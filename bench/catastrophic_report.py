#!/usr/bin/env python3
"""bench/catastrophic_report.py: the runaway-expression table and chart.

Reads the JSON lines of regexpr_catastrophic and writes catastrophic.md (per case and
engine: the time at each subject size, or how the search ended, this engine's growth
factor per 10x subject, whether that growth is linear, and our time over RE2's at the
largest size; then the large subjects, whose groups must equal RE2's) and
catastrophic.png (time against subject size, log scales, one panel per case).

    catastrophic_report.py RESULTS.jsonl OUT_DIR
"""
import json
import sys
from collections import OrderedDict
from pathlib import Path

ENGINES = ["regexpr", "pcre2", "std::regex", "re2"]

# Times below this are dominated by process and timer noise, so a step from one of them
# says nothing about growth.
NOISE_SECONDS = 0.001
# Linear is x10 per 10x subject; this leaves room for caches and measurement noise.
LINEAR_FACTOR = 15
# The speed issue's target: at the largest subject, our time at most this many times
# RE2's, on every expression RE2 runs (it has no back-references or look-around).
TARGET_VS_RE2 = 5.0


def vs_re2(ours, re2, dialect):
    """Our time over RE2's at the largest size both searched, with the verdict. The
    classic dialect never tries the end of the subject, where RE2 may match the empty
    string: that outcome differs by design, and the times still compare."""
    finished = lambda r: r["outcome"] in ("match", "no match")
    if not re2:
        return "-", ""
    last = max(re2, key=lambda r: r["bytes"])
    if not finished(last):
        return "RE2: " + cell(last), ""
    mine = [r for r in ours if r["bytes"] == last["bytes"]]
    if not mine or not finished(mine[0]):
        return "did not finish", "NOT MET"
    ratio = mine[0]["seconds"] / max(last["seconds"], 1e-9)
    verdict = "met" if ratio <= TARGET_VS_RE2 else "NOT MET"
    if mine[0]["outcome"] != last["outcome"]:
        if dialect != "classic":
            return f"{mine[0]['outcome']} where RE2 says {last['outcome']}", "NOT MET"
        return (f"{ratio:.2f}x ({mine[0]['outcome']}: the classic dialect never tries the "
                f"end, where RE2 says {last['outcome']})", verdict)
    return f"{ratio:.2f}x", verdict


def groups_section(rows):
    """The large subjects: each engine's time and outcome, and whether our match and
    groups equal RE2's."""
    cases = OrderedDict()
    for row in rows:
        cases.setdefault((row["case"], row["expression"], row["bytes"]), {})[row["engine"]] = row
    lines = [
        "",
        "## Large subjects: one match over the whole subject, with its groups",
        "",
        "Each engine reports its match and groups (byte spans, End excluded); ours must",
        "match and give RE2's groups.",
        "",
        "| case | subject | engine | time | outcome | groups | equal to RE2's |",
        "|---|---|---|---|---|---|---|",
    ]
    for (case, expression, size), engines in cases.items():
        re2 = engines.get("re2")
        for engine in ENGINES:
            row = engines.get(engine)
            if row is None:
                continue
            outcome = row["outcome"]
            time = f"{row['seconds']:.3f} s" if outcome in ("match", "no match") or \
                outcome.startswith("error") else cell(row)
            equal = ""
            if engine == "regexpr":
                if re2 is None or re2["outcome"] != "match":
                    equal = "no RE2 result"
                elif outcome != "match":
                    equal = "FAILED"
                else:
                    equal = "yes" if row["groups"] == re2["groups"] else "NO"
            shown = expression.replace("|", "\\|")
            name = f"{case} `{shown}`" if engine == ENGINES[0] else ""
            subject = f"{size / 1048576:.0f} MiB" if engine == ENGINES[0] else ""
            lines.append(f"| {name} | {subject} | {engine} | {time} | {outcome} | "
                         f"{row['groups'] or '-'} | {equal} |")
    return lines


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
    large = [r for r in rows if r.get("table") == "groups"]
    rows = [r for r in rows if r.get("table") != "groups"]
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
        f"vs RE2: our time / RE2's at the largest size, target at most {TARGET_VS_RE2:g}x (RE2",
        "runs no back-reference and no look-around; those cases have no such target).",
        "",
        "| case | engine | " + " | ".join(size_name(n) for n in sizes) +
        " | growth per 10x | linear | vs RE2 | target |",
        "|---|---|" + "---|" * len(sizes) + "---|---|---|---|",
    ]
    summary = []
    for (case, dialect, expression), engines in cases.items():
        for engine in ENGINES:
            measured = sorted(engines.get(engine, []), key=lambda r: r["bytes"])
            by_size = {r["bytes"]: r for r in measured}
            cells = [cell(by_size[n]) if n in by_size else "" for n in sizes]
            # A bar inside a cell would end it, even within backticks.
            shown = expression.replace("|", "\\|")
            name = f"{case} ({dialect}) `{shown}`" if engine == ENGINES[0] else ""
            ours = engine == "regexpr"
            extra = " |  |  | "
            if ours:
                ratio, met = vs_re2(measured, engines.get("re2", []), dialect)
                extra = f"{growth(measured)} | {linear(measured)} | {ratio} | {met}"
                if met:
                    summary.append(met)
            lines.append(f"| {name} | {engine} | " + " | ".join(cells) + f" | {extra} |")
    if summary:
        missed = summary.count("NOT MET")
        lines += ["", f"Within {TARGET_VS_RE2:g}x of RE2 at the largest size: "
                      f"{len(summary) - missed} of {len(summary)} expressions"
                      + (f" ({missed} NOT MET)" if missed else " (met)") + "."]
    if large:
        lines += groups_section(large)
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
