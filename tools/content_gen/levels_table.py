#!/usr/bin/env python3
"""Prints what the model of each board says: controls, share of winning orders, shortest
win, and the figures per ten boards. The game's solver measures the boards themselves."""
import sys
import os

sys.path.insert(0, os.path.dirname(__file__))

import boards  # noqa: E402,F401
from levels import catalog, design  # noqa: E402
from levels.model import measure  # noqa: E402


def main():
    rows = []
    fams = {}
    for n in range(1, len(catalog.BOARDS) + 1):
        b = design(n)
        r = measure(b.chain, b.never)
        fam = catalog.BOARDS[n - 1][1]
        fams[fam] = fams.get(fam, 0) + 1
        rows.append((n, fam, r))
        print("%3d %-6s %-6s controls %d  share %.3f  shortest %s  stuck %d" % (
            n, catalog.BOARDS[n - 1][0], fam, r["controls"], r["share"], r["shortest"], r["stuck"]))
    for t in range(0, len(rows), 10):
        chunk = rows[t:t + 10]
        print("%3d-%3d share %.3f shortest %.2f controls %.1f" % (
            t + 1, t + len(chunk), sum(r["share"] for _, _, r in chunk) / len(chunk),
            sum(r["shortest"] or 0 for _, _, r in chunk) / len(chunk),
            sum(r["controls"] for _, _, r in chunk) / len(chunk)))
    over = {f: c for f, c in fams.items() if c > 5}
    print("families over five:", over or "none")


if __name__ == "__main__":
    main()
