#!/usr/bin/env python3
# bench/report.py: turns regexpr_bench's JSON output into tables and a ratio chart.
# Exports only the command line; the JSON reading, the tables and the plot stay private.
#
# A ratio is how many times faster regexpr is than the peer on the same work: the
# peer's time divided by ours (for searches, our MB/s divided by the peer's). Above 1,
# regexpr is faster. With repetitions the median of each benchmark is used. Pairs whose
# matches differed from regexpr's carry an error in the JSON and are left out.
import argparse
import json
import math
import sys
from pathlib import Path

REFERENCE = "regexpr"
# The reference of the UTF-8 rows: Pattern, which reads PCRE2's syntax as it stands.
UTF8_REFERENCE = "pattern-extended"
# The modern API over the same engine; its search gets a ratio table of its own.
MODERN = "pattern"

# Time units Google Benchmark may report, in seconds.
UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    results = {}  # run name -> record
    errors = {}  # run name -> message
    have_aggregates = any(b.get("run_type") == "aggregate" for b in data["benchmarks"])
    for b in data["benchmarks"]:
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "error")
            continue
        if have_aggregates:
            if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "median":
                continue
        elif b.get("run_type") == "aggregate":
            continue
        results[name] = b
    return data.get("context", {}), results, errors


def seconds(record):
    return record["cpu_time"] * UNIT_SECONDS[record.get("time_unit", "ns")]


def split(results, errors, kind):
    """{row: {engine: record}} for names kind/row/engine (or kind/engine, row '')."""
    table, failed = {}, {}
    for source, target in ((results, table), (errors, failed)):
        for name, value in source.items():
            parts = name.split("/")
            if parts[0] != kind:
                continue
            row, engine = ("/".join(parts[1:-1]), parts[-1])
            target.setdefault(row, {})[engine] = value
    return table, failed


def thread_rows(results):
    """Rows of threads/<row>/pattern/.../threads:N records: MB/s at 1 and 2 threads."""
    speeds = {}
    for name, record in results.items():
        parts = name.split("/")
        if parts[0] != "threads" or not parts[-1].startswith("threads:"):
            continue
        speeds.setdefault(parts[1], {})[int(parts[-1].split(":")[1])] = \
            record["bytes_per_second"] / 1e6
    rows = []
    for row in sorted(speeds, key=row_key):
        one, two = speeds[row].get(1), speeds[row].get(2)
        if one and two:
            rows.append([row, f"{one:.0f}", f"{two:.0f}", f"{two / one:.2f}x"])
    return rows


def engine_order(tables):
    engines = []
    for table in tables:
        for row in table.values():
            for e in row:
                if e not in engines:
                    engines.append(e)
    rank = {"regexpr": 0, "pattern": 0.5, "pcre2": 1, "pcre2-jit": 2, "re2": 3, "boost": 4, "std::regex": 5}
    return sorted(engines, key=lambda e: (rank.get(e, 99), e))


def geomean(values):
    values = [v for v in values if v and v > 0]
    if not values:
        return None
    return math.exp(sum(math.log(v) for v in values) / len(values))


def fmt(value, digits=2):
    if value is None:
        return "-"
    if value >= 100:
        return f"{value:.0f}"
    return f"{value:.{digits}f}"


def markdown(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    line = lambda cells: "| " + " | ".join(str(c).rjust(w) if i else str(c).ljust(w)
                                           for i, (c, w) in enumerate(zip(cells, widths))) + " |"
    out = [line(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    out += [line(r) for r in rows]
    return "\n".join(out)


def engine_cell(recs, bad, engine, value):
    """An engine's cell of a row: its measure, or why it has none."""
    if engine in recs:
        return fmt(value(recs[engine]))
    if engine in bad:
        return "DISAGREES" if "disagree" in bad[engine] else "error"
    return "-"


def peer_ratio_cells(recs, reference, peers, ratio_of, ratios):
    """The reference engine's ratio to each peer on one row; each ratio also goes to ratios."""
    cells = []
    for p in peers:
        r = ratio_of(recs[reference], recs[p]) if reference in recs and p in recs else None
        if r is not None:
            ratios[p].append(r)
        cells.append(fmt(r) + ("x" if r is not None else ""))
    return cells


def geomean_cells(peers, ratios):
    cells = []
    for p in peers:
        g = geomean(ratios[p])
        cells.append(fmt(g) + ("x" if g is not None else ""))
    return cells


def ratio_table(table, failed, engines, value, value_label, ratio_of):
    """Rows of values per engine, then ratios of regexpr to each peer, then a geomean row."""
    peers = [e for e in engines if e != REFERENCE]
    header = ["pattern"] + [f"{e} {value_label}" for e in engines] + \
             [f"vs {p}" for p in peers]
    rows, ratios = [], {p: [] for p in peers}
    for row_name in sorted(set(table) | set(failed), key=row_key):
        recs = table.get(row_name, {})
        bad = failed.get(row_name, {})
        cells = [row_name or "(all)"]
        cells += [engine_cell(recs, bad, e, value) for e in engines]
        rows.append(cells + peer_ratio_cells(recs, REFERENCE, peers, ratio_of, ratios))
    if len(rows) > 1:
        rows.append(["geometric mean"] + [""] * len(engines) + geomean_cells(peers, ratios))
    return header, rows, ratios


def reference_ratios(table, reference, peers, ratio_of):
    """Ratios of one of our engines to each peer, per row, then a geomean row."""
    header = ["pattern"] + [f"vs {p}" for p in peers]
    rows, ratios = [], {p: [] for p in peers}
    for row_name in sorted(table, key=row_key):
        rows.append([row_name or "(all)"] +
                    peer_ratio_cells(table[row_name], reference, peers, ratio_of, ratios))
    rows.append(["geometric mean"] + geomean_cells(peers, ratios))
    return header, rows


# Pattern names in the order the suite declares them (the JSON context is sorted).
ROW_ORDER = []


def row_key(name):
    return (ROW_ORDER.index(name) if name in ROW_ORDER else len(ROW_ORDER), name)


def plot(search_ratios, compile_ratios, rows, out_png):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        import matplotlib.ticker
    except ImportError:
        print("report: matplotlib is not installed; no chart written", file=sys.stderr)
        return False
    panels = [("search speed (MB/s), regexpr / peer", search_ratios, rows["search"]),
              ("compile time, peer / regexpr", compile_ratios, rows["compile"])]
    fig, axes = plt.subplots(len(panels), 1, figsize=(13, 9), constrained_layout=True)
    for ax, (title, ratios, names) in zip(axes, panels):
        peers = [p for p in ratios if ratios[p]]
        names = names + ["geometric mean"]
        width = 0.8 / max(1, len(peers))
        for i, p in enumerate(peers):
            values = dict(ratios[p])
            values["geometric mean"] = geomean(list(ratios[p].values()))
            xs, ys = [], []
            for j, n in enumerate(names):
                if values.get(n):
                    xs.append(j + (i - (len(peers) - 1) / 2) * width)
                    ys.append(values[n])
            # Bars grow from 1, up when regexpr is faster and down when it is slower.
            bars = ax.bar(xs, [y - 1 for y in ys], width, bottom=1, label=f"vs {p}")
            ax.bar_label(bars, labels=[f"{y:.2g}" for y in ys], fontsize=6, padding=1)
        ax.axhline(1.0, color="black", linewidth=0.8)
        ax.set_yscale("log")
        ax.yaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}"))
        ax.set_xticks(range(len(names)))
        ax.set_xticklabels(names, rotation=20, ha="right")
        ax.set_ylabel("times faster (log scale)")
        ax.set_title(f"regexpr against its peers: {title}; above 1 = regexpr faster")
        ax.legend(fontsize="small", ncol=len(peers))
        ax.grid(axis="y", which="both", alpha=0.3)
    out_png.parent.mkdir(parents=True, exist_ok=True)
    fig.savefig(out_png, dpi=110)
    return True


def utf8_sections(context, table, failed):
    """The UTF-8 rows: MB/s and ratios of Pattern to PCRE2 in UTF mode, then the cost of
    UTF-8 mode on the rows run in both modes (<row>-bytes and <row>-utf8)."""
    order = [n for n in context.get("utf8_order", "").split(",") if n]
    key = lambda n: (order.index(n) if n in order else len(order), n)
    engines = [e for e in (UTF8_REFERENCE, "pcre2", "pcre2-jit")
               if any(e in recs for recs in table.values())]
    peers = [e for e in engines if e != UTF8_REFERENCE]
    mbs = lambda r: r["bytes_per_second"] / 1e6
    out = [f"\n## UTF-8 rows on {context.get('utf8_corpus_bytes', '?')} bytes of mixed UTF-8 "
           f"text (PCRE2 with PCRE2_UTF, the dot stopping at a line feed); ratio = "
           f"{UTF8_REFERENCE} MB/s / peer MB/s\n"]
    header = ["pattern"] + [f"{e} MB/s" for e in engines] + [f"vs {p}" for p in peers]
    rows, ratios = [], {p: [] for p in peers}
    for name in sorted(set(table) | set(failed), key=key):
        recs, bad = table.get(name, {}), failed.get(name, {})
        cells = [name]
        cells += [engine_cell(recs, bad, e, mbs) for e in engines]
        rows.append(cells + peer_ratio_cells(recs, UTF8_REFERENCE, peers,
                                             lambda o, p: mbs(o) / mbs(p), ratios))
    rows.append(["geometric mean"] + [""] * len(engines) + geomean_cells(peers, ratios))
    out.append(markdown(header, rows))
    pairs = [n[:-len("-utf8")] for n in sorted(table, key=key)
             if n.endswith("-utf8") and n[:-len("-utf8")] + "-bytes" in table]
    if pairs:
        out.append("\n## The cost of UTF-8 mode: the same ASCII expression on the same text "
                   "with the mode off and on; cost = MB/s off / MB/s on (1 = free)\n")
        header = ["pattern"] + [f"{e} {mode}" for e in engines for mode in ("off", "on")] + \
                 [f"{e} cost" for e in engines]
        rows = []
        for base in pairs:
            off, on = table[base + "-bytes"], table[base + "-utf8"]
            cells = [base]
            for e in engines:
                cells += [fmt(mbs(off[e])) if e in off else "-",
                          fmt(mbs(on[e])) if e in on else "-"]
            for e in engines:
                cost = mbs(off[e]) / mbs(on[e]) if e in off and e in on else None
                cells.append(fmt(cost) + ("x" if cost is not None else ""))
            rows.append(cells)
        out.append(markdown(header, rows))
    return out


# The groups table: Pattern as a new user runs it, against these peers.
USER_REFERENCE = "pattern"
USER_PEERS = ["pcre2-jit", "re2", "pcre2"]
# The speed issue's targets: the geometric mean of Pattern over the table at least
# this many times the peer's speed...
TARGET_GEOMEAN = 1.0
# ...and no row below this fraction of PCRE2-JIT's speed.
TARGET_WORST_VS_JIT = 0.5
# Compiling a suite expression no slower than pcre2_compile: peer time / ours at least 1.
TARGET_COMPILE = 1.0


def verdict(value, target):
    if value is None:
        return "not measured"
    return "met" if value >= target else "NOT MET"


def user_sections(context, table, failed, compile_table, compile_failed):
    """The groups table (MB/s and ratios of Pattern to each peer, rows below half of
    PCRE2-JIT's speed flagged), the compile table against pcre2_compile, and the targets
    both are measured against, first."""
    order = [n for n in context.get("user_order", "").split(",") if n]
    key = lambda n: (order.index(n) if n in order else len(order), n)
    mbs = lambda r: r["bytes_per_second"] / 1e6
    engines = [USER_REFERENCE] + [p for p in USER_PEERS
                                  if any(p in recs for recs in table.values())]
    peers = engines[1:]
    header = ["pattern"] + [f"{e} MB/s" for e in engines] + [f"vs {p}" for p in peers] + \
             ["flag"]
    rows, ratios, worst = [], {p: [] for p in peers}, None
    below = []
    for name in sorted(set(table) | set(failed), key=key):
        recs, bad = table.get(name, {}), failed.get(name, {})
        cells = [name]
        cells += [engine_cell(recs, bad, e, mbs) for e in engines]
        cells += peer_ratio_cells(recs, USER_REFERENCE, peers,
                                  lambda o, p: mbs(o) / mbs(p), ratios)
        flag = ""
        if USER_REFERENCE in recs and "pcre2-jit" in recs:
            r = mbs(recs[USER_REFERENCE]) / mbs(recs["pcre2-jit"])
            if worst is None or r < worst[1]:
                worst = (name, r)
            if r < TARGET_WORST_VS_JIT:
                flag = f"< {TARGET_WORST_VS_JIT}x JIT"
                below.append(name)
        rows.append(cells + [flag])
    rows.append(["geometric mean"] + [""] * len(engines) + geomean_cells(peers, ratios) + [""])

    c_engines = [USER_REFERENCE] + [p for p in ("pcre2", "pcre2-jit", "re2")
                                    if any(p in recs for recs in compile_table.values())]
    c_peers = c_engines[1:]
    us = lambda r: seconds(r) * 1e6
    c_header = ["pattern"] + [f"{e} us" for e in c_engines] + \
               [f"vs {'pcre2_compile' if p == 'pcre2' else p}" for p in c_peers] + ["flag"]
    c_rows, c_ratios, slower = [], {p: [] for p in c_peers}, []
    for name in sorted(set(compile_table) | set(compile_failed), key=key):
        recs = compile_table.get(name, {})
        cells = [name] + [fmt(us(recs[e])) if e in recs else "-" for e in c_engines]
        cells += peer_ratio_cells(recs, USER_REFERENCE, c_peers,
                                  lambda o, p: seconds(p) / seconds(o), c_ratios)
        flag = ""
        if USER_REFERENCE in recs and "pcre2" in recs:
            r = seconds(recs["pcre2"]) / seconds(recs[USER_REFERENCE])
            if r < TARGET_COMPILE:
                flag = "SLOWER than pcre2_compile"
                slower.append(f"{name} ({r:.2f}x)")
        c_rows.append(cells + [flag])
    c_rows.append(["geometric mean"] + [""] * len(c_engines) +
                  geomean_cells(c_peers, c_ratios) + [""])

    g_jit = geomean(ratios.get("pcre2-jit", []))
    g_re2 = geomean(ratios.get("re2", []))
    targets = [
        ["geometric mean of Pattern vs PCRE2-JIT", f">= {TARGET_GEOMEAN}x",
         fmt(g_jit) + ("x" if g_jit else ""), verdict(g_jit, TARGET_GEOMEAN)],
        ["geometric mean of Pattern vs RE2", f">= {TARGET_GEOMEAN}x",
         fmt(g_re2) + ("x" if g_re2 else ""), verdict(g_re2, TARGET_GEOMEAN)],
        ["worst row vs PCRE2-JIT", f">= {TARGET_WORST_VS_JIT}x",
         f"{fmt(worst[1])}x ({worst[0]})" if worst else "-",
         verdict(worst[1] if worst else None, TARGET_WORST_VS_JIT)],
        [f"rows below {TARGET_WORST_VS_JIT}x PCRE2-JIT (flagged below)", "none",
         f"{len(below)} of {len(rows) - 1}", "met" if worst and not below else
         ("NOT MET" if below else "not measured")],
        ["compile: rows slower than pcre2_compile (flagged below)", "none",
         f"{len(slower)} of {len(c_rows) - 1}",
         "met" if c_rows[:-1] and not slower else ("NOT MET" if slower else "not measured")],
    ]
    missing = [f"{name}/{e}" for name in sorted(failed, key=key) for e in failed[name]]
    out = [f"## Targets: Pattern as a new user runs it (the groups table below)\n",
           markdown(["target", "wanted", "measured", "verdict"], targets)]
    if below:
        out.append(f"\nBelow {TARGET_WORST_VS_JIT}x PCRE2-JIT: {', '.join(below)}")
    if slower:
        out.append(f"\nCompiled slower than by pcre2_compile: {', '.join(slower)}")
    if missing:
        out.append(f"\n!!! Left out of these ratios (errors or disagreements): "
                   f"{', '.join(missing)}")
    out.append(f"\n## The groups table: every match with every group read, over "
               f"{context.get('user_corpus_bytes', '?')} bytes of the log corpus, one process; "
               f"Pattern in the extended dialect (PCRE2's syntax; the log rows in UTF-8 mode, "
               f"its default, the translated suite rows in bytes); ratio = {USER_REFERENCE} "
               f"MB/s / peer MB/s, above 1 = Pattern faster\n")
    out.append(markdown(header, rows))
    out.append(f"\n## Compile time of the groups table's expressions, microseconds (pcre2: "
               f"pcre2_compile alone; pcre2-jit: with pcre2_jit_compile); ratio = peer time / "
               f"{USER_REFERENCE} time, below 1 = Pattern compiles slower\n")
    out.append(markdown(c_header, c_rows))
    return out


def main():
    ap = argparse.ArgumentParser(description="Summarise regexpr_bench JSON output.")
    ap.add_argument("json", type=Path)
    ap.add_argument("--png", type=Path, help="write the ratio chart here")
    ap.add_argument("--markdown", type=Path, help="also write the tables to this file")
    args = ap.parse_args()

    context, results, errors = load(args.json)
    ROW_ORDER.extend(context.get("pattern_order", "").split(","))
    search, search_failed = split(results, errors, "search")
    compile_, compile_failed = split(results, errors, "compile")
    deep, deep_failed = split(results, errors, "deep")
    copy, _ = split(results, errors, "input-copy")
    engines = engine_order([search, compile_, deep])

    out = []
    user, user_failed = split(results, errors, "user")
    user_compile, user_compile_failed = split(results, errors, "user-compile")
    if user or user_failed or user_compile:
        out.extend(user_sections(context, user, user_failed, user_compile, user_compile_failed))
        out.append("")
    corpus_bytes = context.get("corpus_bytes", "?")
    out.append(f"## Global search over the corpus ({context.get('corpus', '?')}, "
               f"{corpus_bytes} bytes); MB/s = 10^6 bytes/s of CPU time; ratio = regexpr "
               f"MB/s / peer MB/s\n")
    h, rows, _ = ratio_table(
        search, search_failed, engines, lambda r: r["bytes_per_second"] / 1e6, "MB/s",
        lambda ours, peer: ours["bytes_per_second"] / peer["bytes_per_second"])
    out.append(markdown(h, rows))
    if any(MODERN in recs for recs in search.values()):
        peers = [e for e in engines if e not in (REFERENCE, MODERN)]
        out.append(f"\n## The same search through Pattern, which searches the caller's text "
                   f"in place (Regex copies every subject first, as its contract says); "
                   f"ratio = {MODERN} MB/s / peer MB/s\n")
        h, rows = reference_ratios(
            search, MODERN, peers,
            lambda ours, peer: ours["bytes_per_second"] / peer["bytes_per_second"])
        out.append(markdown(h, rows))
    out.append("\n## Compile time (fresh object + expression), microseconds; ratio = peer time "
               "/ regexpr time\n")
    h, rows, _ = ratio_table(compile_, compile_failed, engines,
                                    lambda r: seconds(r) * 1e6, "us",
                                    lambda ours, peer: seconds(peer) / seconds(ours))
    out.append(markdown(h, rows))
    if deep or deep_failed:
        out.append(f"\n## Deep subject: (ab|cd)*x on 1 MiB of \"ab\" then \"x\", milliseconds;"
                   f" ratio = peer time / regexpr time\n")
        h, rows, _ = ratio_table(deep, deep_failed, engines, lambda r: seconds(r) * 1e3, "ms",
                                 lambda ours, peer: seconds(peer) / seconds(ours))
        out.append(markdown(h, rows))
    if copy:
        rec = copy[""].get(REFERENCE)
        if rec:
            out.append(f"\nCopying the corpus into the engine (SetInputString, part of every "
                       f"Exec): {seconds(rec) * 1e3:.2f} ms, "
                       f"{rec['bytes_per_second'] / 1e9:.1f} GB/s")
    utf8, utf8_failed = split(results, errors, "utf8")
    if utf8 or utf8_failed:
        out.extend(utf8_sections(context, utf8, utf8_failed))
    threads = thread_rows(results)
    if threads:
        out.append("\n## One Pattern shared by threads: MB/s of wall time over all threads; "
                   "scaling = 2-thread MB/s / 1-thread MB/s\n")
        out.append(markdown(["pattern", "1 thread MB/s", "2 threads MB/s", "scaling"], threads))
    problems = [f"  {name}: {msg}" for name, msg in sorted(errors.items())]
    if problems:
        out.append("\n!!! Left out of the ratios (errors or disagreements with regexpr):")
        out.extend(problems)
    text = "\n".join(out) + "\n"
    print(text)
    if args.markdown:
        args.markdown.parent.mkdir(parents=True, exist_ok=True)
        args.markdown.write_text(text, encoding="utf-8")

    if args.png:
        def by_row(ratio_rows, table):
            names = sorted(table, key=row_key)
            per_peer = {}
            for p in [e for e in engines if e != REFERENCE]:
                per_peer[p] = {}
                for n in names:
                    recs = table[n]
                    if REFERENCE in recs and p in recs:
                        per_peer[p][n] = ratio_rows(recs[REFERENCE], recs[p])
            return names, per_peer

        s_names, s_per_peer = by_row(
            lambda o, p: o["bytes_per_second"] / p["bytes_per_second"], search)
        c_names, c_per_peer = by_row(lambda o, p: seconds(p) / seconds(o), compile_)
        # A --filter that leaves out every search and compile row leaves nothing to chart.
        if not s_names and not c_names:
            print("report: no search or compile rows; no chart written", file=sys.stderr)
        elif plot(s_per_peer, c_per_peer, {"search": s_names, "compile": c_names}, args.png):
            print(f"chart: {args.png}")


if __name__ == "__main__":
    main()
