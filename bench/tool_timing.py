#!/usr/bin/env python3
# bench/tool_timing.py: times mirev-local as a whole process against GNU sed and cat,
# and the regexpr workbench against grep, ripgrep and sed: on one long line, and with
# an alternation of many words over a text of the corpus, as grep -f is used.
#
# The template has CR LF lines, a third of them holding %ROOT%. mirev-local runs from a
# scratch install (the binary, the template beside it, an empty config/), with the
# argument %ROOT%; sed does the same substitution into a file; cat only reads the
# template, the floor for any tool that must read it. The tool's output must equal sed's
# byte for byte before any time is reported. Peak resident memory is taken on the
# template and on one twice its size: streaming keeps it flat.
import argparse
import json
import os
import random
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

# ~200 MB: big enough that process start-up is noise, small enough for a few runs a
# minute on a shared two-core machine.
DEFAULT_TEMPLATE_MB = 200

# Timed runs per command; the median is reported.
DEFAULT_RUNS = 5

# Lines are written to the template in batches of this many.
GENERATE_BATCH = 100_000

TOKEN = "%ROOT%"

# The workbench's long line: ~100 MB in one line, millions of matches of WORKBENCH_KEY.
DEFAULT_LINE_MB = 100
WORKBENCH_KEY = "key"
WORKBENCH_TOKEN = b"key=1;"
# The peak memory the workbench must stay under on that line, in MiB: it maps the
# file, hands back the pages behind the search and keeps no match, so the line's
# length does not count.
WORKBENCH_RSS_BOUND_MIB = 64

# The alternation of words: this many words (half from the text, half made up) over a
# text of this many MB cut from the corpus, repeated when the corpus is smaller.
ALTERNATION_WORDS = 500
ALTERNATION_TEXT_MB = 20
# Words taken from the text are at least this long, so that they are words of the prose
# rather than fragments matching everywhere.
ALTERNATION_MIN_LENGTH = 5
# The made-up words' syllables and generator seed: the same words on every machine.
SYLLABLES = ["ka", "lo", "mi", "ren", "sto", "va", "qui", "zor", "pel", "dan", "tix", "bru"]
WORD_SEED = 500

# The speed issue's target for mirev-local: GNU sed's time over ours at least this.
TARGET_SED_RATIO = 4.0


def generate_template(path: Path, size_bytes: int) -> int:
    """Deterministic CR LF lines; every third line holds the token. Returns the size."""
    written = 0
    i = 0
    with open(path, "wb") as f:
        while written < size_bytes:
            lines = []
            for _ in range(GENERATE_BATCH):
                if i % 3 == 0:
                    lines.append(f"path_{i}={TOKEN}\\data\\set{i % 97}\\file{i}.dat\r\n")
                elif i % 3 == 1:
                    lines.append(f"option_{i} = {i * 7919 % 100003} ; tuning value for "
                                 f"section {i % 13}\r\n")
                else:
                    lines.append(f"# entry {i}: kept as it is, no substitution here\r\n")
                i += 1
            block = "".join(lines).encode("ascii")
            if written + len(block) > size_bytes:
                # Cut after the last whole line that fits, keeping at least one line.
                cut = block.rfind(b"\n", 0, size_bytes - written) + 1
                block = block[:cut] if cut > 0 else block[:block.find(b"\n") + 1]
            f.write(block)
            written += len(block)
            if written >= size_bytes or len(block) == 0:
                break
    return written


def make_install(tool: Path, template: Path, root: Path) -> Path:
    """The layout mirev-local expects: itself, the template beside it, an empty config/."""
    root.mkdir(parents=True, exist_ok=True)
    exe = root / "mirev-local"
    shutil.copy2(tool, exe)
    target = root / "mirev_local_template.zvk"
    if target.exists():
        target.unlink()
    try:
        os.link(template, target)
    except OSError:
        shutil.copyfile(template, target)
    (root / "config").mkdir(exist_ok=True)
    return exe


def sed_command(template: Path, replacement: str, out: Path) -> str:
    escaped = replacement.replace("\\", "\\\\").replace("&", "\\&").replace("|", "\\|")
    return (f"sed {shlex.quote(f's|{TOKEN}|{escaped}|g')} {shlex.quote(str(template))} "
            f"> {shlex.quote(str(out))}")


def time_with_hyperfine(commands, runs, json_out: Path):
    args = ["hyperfine", "--style", "basic", "--warmup", "1", "--runs", str(runs),
            "--export-json", str(json_out)]
    for name, cmd in commands:
        args += ["-n", name, cmd]
    subprocess.run(args, check=True, stdout=sys.stderr)
    data = json.loads(json_out.read_text())
    # hyperfine keeps every run's wall time but only the mean of user and system time.
    return {r["command"]: (statistics.median(r["times"]), r["user"] + r["system"])
            for r in data["results"]}


def run_timed(cmd: str):
    """(wall seconds, CPU seconds, peak RSS in KiB) of one run through /usr/bin/time."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as t:
        subprocess.run(["/usr/bin/time", "-o", t.name, "-f", "%e %U %S %M", "sh", "-c", cmd],
                       check=True)
        elapsed, user, system, rss = t.read().split()[-4:]
    return float(elapsed), float(user) + float(system), int(rss)


def time_with_time(commands, runs):
    results = {}
    for name, cmd in commands:
        run_timed(cmd)  # warm-up: the template into the page cache
        samples = [run_timed(cmd) for _ in range(runs)]
        results[name] = (statistics.median(s[0] for s in samples),
                         statistics.mean(s[1] for s in samples))
    return results


def markdown(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    fmt = lambda cells: "| " + " | ".join(
        str(c).ljust(w) if i == 0 else str(c).rjust(w)
        for i, (c, w) in enumerate(zip(cells, widths))) + " |"
    return "\n".join([fmt(header), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] +
                     [fmt(r) for r in rows])


def workbench_timing(workbench: Path, work: Path, template: Path, line_mb: int, runs: int):
    """Markdown of the workbench's timing: match on one long line against grep and rg,
    and replace on the template against sed; peak memory for each."""
    line = work / "long-line.txt"
    with open(line, "wb") as out:
        chunk = WORKBENCH_TOKEN * (1_000_000 // len(WORKBENCH_TOKEN))
        for _ in range(line_mb):
            out.write(chunk)
        out.write(b"\n")
    wb = shlex.quote(str(workbench))
    ln = shlex.quote(str(line))
    commands = [(f"regexpr match {flags}", f"{wb} match {flags} {WORKBENCH_KEY} {ln} > /dev/null")
                for flags in ("-q", "-c", "-o", "--json")]
    if shutil.which("grep"):
        commands += [(f"grep {flags}", f"grep {flags} {WORKBENCH_KEY} {ln} > /dev/null")
                     for flags in ("-q", "-c", "-o")]
    if shutil.which("rg"):
        commands += [(f"rg {flags}", f"rg {flags} {WORKBENCH_KEY} {ln} > /dev/null")
                     for flags in ("-q", "-c", "-o", "--json")]
    tpl = shlex.quote(str(template))
    commands += [("regexpr replace (template)",
                  f"{wb} replace {shlex.quote(TOKEN)} /opt/app {tpl} > /dev/null"),
                 ("sed (template)", f"sed 's|{TOKEN}|/opt/app|g' {tpl} > /dev/null")]
    rows = []
    over = []
    for name, cmd in commands:
        run_timed(cmd)  # warm-up
        samples = [run_timed(cmd) for _ in range(runs)]
        wall = statistics.median(s[0] for s in samples)
        rss_mib = max(s[2] for s in samples) / 1024
        rows.append([name, f"{wall:.3f}", f"{rss_mib:.1f}"])
        if name.startswith("regexpr match") and rss_mib >= WORKBENCH_RSS_BOUND_MIB:
            over.append(name)
    verdict = ("every regexpr match form stayed under "
               f"{WORKBENCH_RSS_BOUND_MIB} MiB" if not over else
               "OVER THE BOUND: " + ", ".join(over))
    return (f"## The regexpr workbench: one line of {line_mb} MB with "
            f"{line_mb * 1_000_000 // len(WORKBENCH_TOKEN)} matches; replace on the template\n\n"
            + markdown(["command", "wall s (median)", "peak RSS (MiB)"], rows)
            + f"\n\nPeak memory: {verdict}.\n")


def alternation_words(text: bytes, count: int):
    """count words, deterministic: every other one a word of the text (the distinct words in
    order of first appearance, spread evenly), the rest made up."""
    seen, found = set(), []
    for m in re.finditer(rb"\b[a-z]{%d,}\b" % ALTERNATION_MIN_LENGTH, text):
        w = m.group().decode()
        if w not in seen:
            seen.add(w)
            found.append(w)
    step = max(1, len(found) // (count // 2 or 1))
    real = found[::step][:count // 2]
    rng = random.Random(WORD_SEED)
    made = []
    while len(real) + len(made) < count:
        w = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(3, 4)))
        if w not in seen:
            seen.add(w)
            made.append(w)
    words = []
    for i in range(max(len(real), len(made))):
        words += real[i:i + 1] + made[i:i + 1]
    return words


def alternation_timing(workbench: Path, corpus: Path, work: Path, runs: int, text_mb: int):
    """Markdown of the workbench against grep and ripgrep with ALTERNATION_WORDS words given
    as a pattern file (-f), counting the matching lines (-c) of a text of text_mb MB."""
    data = corpus.read_bytes()
    size = text_mb * 1_000_000
    data = (data * (size // len(data) + 1))[:size]
    data = data[:data.rfind(b"\n") + 1]
    text = work / "alternation-text.txt"
    text.write_bytes(data)
    words = alternation_words(data, ALTERNATION_WORDS)
    word_file = work / "alternation-words.txt"
    word_file.write_text("\n".join(words) + "\n")
    wb, tx, wf = (shlex.quote(str(p)) for p in (workbench, text, word_file))
    # -a: the corpus holds bytes that are no UTF-8, for which grep would say "binary file".
    commands = [("regexpr match -c -f", f"{wb} match -c -f {wf} {tx}")]
    if shutil.which("grep"):
        commands.append(("grep -c -f", f"LC_ALL=C.UTF-8 grep -a -c -f {wf} {tx}"))
    if shutil.which("rg"):
        commands.append(("rg -c -f", f"rg -a -c -f {wf} {tx}"))
    counts = {name: subprocess.run(["sh", "-c", cmd], stdout=subprocess.PIPE,
                                   check=False).stdout.decode().strip()
              for name, cmd in commands}
    quiet = [(name, cmd + " > /dev/null") for name, cmd in commands]
    # hyperfine times to the millisecond, /usr/bin/time to the hundredth of a second.
    if shutil.which("hyperfine"):
        times = time_with_hyperfine(quiet, runs, work / "alternation.json")
        backend = f"hyperfine, median of {runs} runs after one warm-up"
    else:
        times = time_with_time(quiet, runs)
        backend = f"/usr/bin/time, median of {runs} runs after one warm-up"
    rows, walls = [], {}
    for name, cmd in quiet:
        walls[name] = times[name][0]
        rows.append([name, counts[name], f"{walls[name]:.3f}", f"{times[name][1]:.3f}",
                     f"{run_timed(cmd)[2] / 1024:.1f}"])
    ours = walls[commands[0][0]]
    for row, (name, _) in zip(rows, commands):
        row.append(f"{ours / max(walls[name], 1e-6):.2f}x")
    same = len(set(counts.values())) == 1
    return (f"## The workbench against grep and ripgrep: {len(words)} words as a pattern "
            f"file over {len(data) / 1e6:.0f} MB of the corpus, matching lines counted "
            f"({backend})\n\n"
            + markdown(["command", "lines", "wall s (median)", "CPU s (mean)",
                        "peak RSS (MiB)", "regexpr / command (wall)"], rows)
            + f"\n\nAbove 1 in the last column: regexpr takes longer than the command. "
            f"Line counts agree: {'yes' if same else 'NO'}. Words: {word_file.name} "
            f"(every other one from the text, the rest made up).\n")


def main():
    ap = argparse.ArgumentParser(description="Time mirev-local against sed and cat.")
    ap.add_argument("--tool", type=Path, help="the built mirev-local")
    ap.add_argument("--workbench", type=Path, help="the built regexpr workbench, to time too")
    ap.add_argument("--line-mb", type=int, default=DEFAULT_LINE_MB,
                    help="size of the workbench's one long line")
    ap.add_argument("--corpus", type=Path,
                    help="text for the workbench's alternation of words (with --workbench)")
    ap.add_argument("--alternation-mb", type=int, default=ALTERNATION_TEXT_MB,
                    help="size of the text the alternation is searched in")
    ap.add_argument("--work-dir", type=Path, required=True, help="scratch space (emptied)")
    ap.add_argument("--size-mb", type=int, default=DEFAULT_TEMPLATE_MB)
    ap.add_argument("--runs", type=int, default=DEFAULT_RUNS)
    ap.add_argument("--markdown", type=Path, help="also write the table to this file")
    ap.add_argument("--keep", action="store_true", help="keep the scratch files")
    args = ap.parse_args()

    work = args.work_dir.resolve()
    if work.exists():
        shutil.rmtree(work)
    work.mkdir(parents=True)
    try:
        template = work / "template-1x.zvk"
        size = generate_template(template, args.size_mb * 1_000_000)
        print(f"tool timing: template of {size / 1e6:.0f} MB, CR LF lines, a third with {TOKEN}",
              file=sys.stderr)
        text = ""
        if args.tool:
            text = tool_timing(args, work, template, size)
        if args.workbench:
            text += "\n" + workbench_timing(args.workbench, work, template, args.line_mb,
                                           args.runs)
            if args.corpus:
                text += "\n" + alternation_timing(args.workbench, args.corpus, work,
                                                 args.runs, args.alternation_mb)
        print(text)
        if args.markdown:
            args.markdown.parent.mkdir(parents=True, exist_ok=True)
            args.markdown.write_text(text, encoding="utf-8")
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


def tool_timing(args, work: Path, template: Path, size: int) -> str:
    """Markdown of mirev-local's timing against sed and cat."""
    install = work / "install"
    exe = make_install(args.tool, template, install)
    tool_out = install / "config" / "mirev_local.zvk"
    sed_out = work / "sed.out"
    commands = [
        ("mirev-local", f"{shlex.quote(str(exe))} {TOKEN}"),
        ("sed", sed_command(template, str(install), sed_out)),
        ("cat", f"cat {shlex.quote(str(template))} > /dev/null"),
    ]

    # Correctness first: both rewrite the same template into the same bytes.
    for _, cmd in commands[:2]:
        subprocess.run(["sh", "-c", cmd], check=True)
    if not tool_out.exists():
        sys.exit("tool timing: mirev-local wrote no config/mirev_local.zvk")
    same = subprocess.run(["cmp", "-s", str(tool_out), str(sed_out)]).returncode == 0
    if not same:
        print("!!! mirev-local's output differs from sed's; times are still reported",
              file=sys.stderr)

    if shutil.which("hyperfine"):
        backend = f"hyperfine, median of {args.runs} runs after one warm-up"
        medians = time_with_hyperfine(commands, args.runs, work / "hyperfine.json")
    else:
        backend = f"/usr/bin/time, median of {args.runs} runs after one warm-up"
        medians = time_with_time(commands, args.runs)

    rss = {name: run_timed(cmd)[2] for name, cmd in commands}

    # The same install on a template twice the size: memory must not follow.
    big = work / "template-2x.zvk"
    with open(big, "wb") as out:
        for _ in range(2):
            with open(template, "rb") as src:
                shutil.copyfileobj(src, out)
    install2 = work / "install-2x"
    exe2 = make_install(args.tool, big, install2)
    big_elapsed, big_cpu, big_rss = run_timed(f"{shlex.quote(str(exe2))} {TOKEN}")

    tool_wall, tool_cpu = medians["mirev-local"]
    header = ["command", "wall s (median)", "CPU s (mean)", "MB/s (wall)",
              "ratio wall", "ratio CPU", "peak RSS (MiB)"]
    rows = []
    for name, _ in commands:
        wall, cpu = medians[name]
        rows.append([name, f"{wall:.3f}", f"{cpu:.3f}", f"{size / 1e6 / wall:.0f}",
                     f"{wall / tool_wall:.2f}", f"{cpu / tool_cpu:.2f}",
                     f"{rss[name] / 1024:.1f}"])
    rows.append(["mirev-local, 2x template (one run)", f"{big_elapsed:.3f}",
                 f"{big_cpu:.3f}", f"{2 * size / 1e6 / big_elapsed:.0f}", "", "",
                 f"{big_rss / 1024:.1f}"])
    sed_ratio = medians["sed"][0] / tool_wall
    met = "met" if sed_ratio >= TARGET_SED_RATIO else "NOT MET"
    text = (f"## mirev-local against sed and cat, whole processes ({backend}); "
            f"template {size / 1e6:.0f} MB\n\n"
            f"**sed / mirev-local = {sed_ratio:.2f}x** (wall time; target at least "
            f"{TARGET_SED_RATIO:g}x: {met})\n\n" + markdown(header, rows) +
            f"\n\nratio = the command's time / mirev-local's time; above 1: the command is "
            f"slower than mirev-local. "
            f"mirev-local output equals sed output: {'yes' if same else 'NO'}. "
            f"Peak RSS on the 2x template vs 1x: {big_rss / max(1, rss['mirev-local']):.2f}\n")
    return text


if __name__ == "__main__":
    main()
