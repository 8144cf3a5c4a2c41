#!/usr/bin/env python3
"""The levels' curve as a PNG, from the JSON of `pinflow solve --report --json FILE`.

    scripts/plot_levels.py REPORT.json [OUT.png]     (default docs/levels-curve.png)
    scripts/plot_levels.py REPORT.json --doc docs/levels.md
                         also writes the table into the doc, between its table markers
    scripts/plot_levels.py ROBUST.json --doc docs/levels.md
                         a report of `--solutions` (the stored solutions only): writes its
                         table between the robustness markers, and draws nothing

Per board: the share of the orders of its controls that win (with the average of each ten
boards and the ceilings of the level rules), the shortest win and the number of controls.
Drawn by gnuplot (scripts/setup.sh installs it)."""
import json
import os
import subprocess
import sys
import tempfile
import time


def quoted(path):
    # gnuplot's single-quoted strings take every character as it is but the quote, doubled.
    return "'" + path.replace("'", "''") + "'"


BEGIN = "<!-- solver table: scripts/plot_levels.py writes it -->"
END = "<!-- end of the solver table -->"
ROBUST_BEGIN = "<!-- robustness table: scripts/plot_levels.py writes it -->"
ROBUST_END = "<!-- end of the robustness table -->"
PACES = ("settled", "1.5s", "3s")


def robust_table(report, date):
    seeds = report.get("seeds", "?")
    boards = sorted(report["boards"], key=lambda b: b["level"])
    rows = ["| board | at rest | 1.5 s | 3 s |", "|---:|---:|---:|---:|"]
    short = []
    for b in boards:
        sol = b.get("solution", {})
        cells = [f'{sol[p]["won"]}/{sol[p]["of"]}' if p in sol else "-" for p in PACES]
        if any(p in sol and sol[p]["won"] < sol[p]["of"] - sol[p]["of"] // 30 for p in PACES):
            short.append(b["level"])
        rows.append(f'| {b["level"]} | ' + " | ".join(cells) + " |")
    wall = report.get("wallSeconds")
    note = (f"{date}: {len(boards)} boards, {seeds} seeds"
            + (f", {wall:.0f} s on the clock with {report.get('jobs')} jobs" if wall else "")
            + ". Under 29 of 30 at some pace: " + (", ".join(map(str, short)) or "none"))
    return "\n".join([ROBUST_BEGIN, "", f"Measured {note}.", ""] + rows + ["", ROBUST_END])


def table(report):
    seeds = report.get("seeds", "?")
    rows = [
        "| board | controls | orders | winning | shortest win | stuck runs | solution at rest / 1.5 s / 3 s "
        "| tap centres (px) | tap gap (px) | span | family | without a role | rules that win |",
        "|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|---|---|",
    ]
    for b in sorted(report["boards"], key=lambda b: b["level"]):
        if "winShare" not in b:
            rows.append(f'| {b["level"]} | | | | | | | | | | | | {"; ".join(b.get("errors", [])) or "not measured"} |')
            continue
        sol = " / ".join(f'{b["solution"][p]["won"]}/{b["solution"][p]["of"]}' for p in ("settled", "1.5s", "3s"))
        g = b["geometry"]
        orders = f'{b["orders"]}' + ("" if b.get("complete", True) else " (sample)")
        gap = f'{g["minGapPx"]:.0f}' + (" overlap" if g["overlap"] else "")
        idle = list(b.get("withoutRole", [])) + [
            f"{label} ({role})" for label, role in b.get("controlRoles", {}).items() if role not in ("needed", "trap")]
        rows.append(
            f'| {b["level"]} | {b["controls"]} | {orders} | {100 * b["winShare"]:.0f}% | {b["shortestWin"]} '
            f'| {b["stuckRuns"]} | {sol} | {g["minCentrePx"]:.0f} | {gap} | {100 * g["machinery"]:.0f}% '
            f'| {b.get("family", "")} | {", ".join(idle)} | {", ".join(b["rulesWon"])} |')
    wall = report.get("wallSeconds")
    note = f"{len(report['boards'])} boards, {seeds} seeds" + (f", {wall:.0f} s on the clock with {report.get('jobs')} jobs" if wall else "")
    return "\n".join([BEGIN, "", f"Measured: {note}.", ""] + rows + ["", END])


def update_doc(path, text, begin=BEGIN, end=END):
    with open(path, encoding="utf-8") as f:
        doc = f.read()
    if begin in doc and end in doc:
        doc = doc[: doc.index(begin)] + text + doc[doc.index(end) + len(end):]
    else:
        print(f"plot_levels: {path} has no table markers; the table goes at its end", file=sys.stderr)
        doc = doc.rstrip("\n") + "\n\n" + text + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(doc)


def main(argv):
    doc = None
    if "--doc" in argv:
        i = argv.index("--doc")
        if i + 1 >= len(argv):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        doc = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    if len(argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src = argv[1]
    out = argv[2] if len(argv) == 3 else os.path.join(os.path.dirname(__file__), "..", "docs", "levels-curve.png")
    try:
        with open(src, encoding="utf-8") as f:
            report = json.load(f)
        boards = [b for b in report["boards"] if "winShare" in b]
    except (OSError, ValueError, KeyError, TypeError) as e:
        print(f"plot_levels: cannot read {src}: {e}", file=sys.stderr)
        return 1
    if report.get("solutionsOnly"):
        if not doc:
            print("plot_levels: a report of the solutions only draws no curve; give --doc", file=sys.stderr)
            return 2
        date = time.strftime("%Y-%m-%d", time.gmtime(os.path.getmtime(src)))
        update_doc(doc, robust_table(report, date), ROBUST_BEGIN, ROBUST_END)
        print(f"wrote the robustness table into {doc}")
        return 0
    if not boards:
        print(f"plot_levels: {src} has no measured board", file=sys.stderr)
        return 1
    last = max(b["level"] for b in boards)
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "boards.dat")
        tens = os.path.join(tmp, "tens.dat")
        with open(data, "w") as f:
            for b in sorted(boards, key=lambda b: b["level"]):
                f.write(f'{b["level"]} {100 * b["winShare"]:.2f} {b["shortestWin"]} {b["controls"]}\n')
        with open(tens, "w") as f:
            for start in range(1, last + 1, 10):
                group = [b for b in boards if start <= b["level"] < start + 10]
                if group:
                    avg = 100 * sum(b["winShare"] for b in group) / len(group)
                    f.write(f"{start - 0.5} {avg:.2f}\n{start + 9.5} {avg:.2f}\n\n")
        seeds = report.get("seeds", "?")
        script = f"""
set terminal pngcairo size 1400,640 font 'DejaVu Sans,11'
set output {quoted(out)}
set title 'Winning orders per board ({seeds} seeds; every order of the controls, a sample above 6)'
set xlabel 'board'
set ylabel 'orders that win (%)'
set y2label 'actions / controls'
set xrange [0.5:{last + 0.5}]
set yrange [0:105]
set y2range [0:8]
set ytics nomirror
set y2tics 1
set grid ytics
set key top right
set style fill solid 0.5 noborder
set boxwidth 0.7 relative
set arrow from 10.5,33.3 to {max(last, 11) + 0.5},33.3 nohead dt 2 lw 2 lc rgb '#cc6600'
set arrow from 60.5,16.7 to {max(last, 61) + 0.5},16.7 nohead dt 2 lw 2 lc rgb '#cc0000'
plot {quoted(data)} using 1:2 with boxes lc rgb '#4a7fb5' title 'winning orders', \\
     {quoted(tens)} using 1:2 with lines lw 3 lc rgb '#1a3f75' title 'average of ten', \\
     {quoted(data)} using 1:3 axes x1y2 with points pt 7 ps 1.2 lc rgb '#2a9d3a' title 'shortest win', \\
     {quoted(data)} using 1:4 axes x1y2 with points pt 4 ps 1.2 lc rgb '#666666' title 'controls'
"""
        try:
            subprocess.run(["gnuplot"], input=script, text=True, check=True)
        except FileNotFoundError:
            print("plot_levels: gnuplot is missing (scripts/setup.sh installs it)", file=sys.stderr)
            return 1
        except subprocess.CalledProcessError as e:
            print(f"plot_levels: gnuplot failed ({e.returncode})", file=sys.stderr)
            return 1
    print(f"wrote {out}")
    if doc:
        update_doc(doc, table(report))
        print(f"wrote the table into {doc}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
