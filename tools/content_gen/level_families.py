#!/usr/bin/env python3
"""Layout families of the boards as the solver's report will make them, from the generator
alone (levels/fit.py is the report's own measure): the families over five, or every family.
With --try N ...: the tweaks (`catalog._variants`) that fit board N, hand no rule of thumb a new
win on the model, and leave no family over five, each with the family the board lands in.
Seconds where the solver's report takes a minute: a tweak found here is then played (see
docs/levels.md)."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

import boards  # noqa: E402,F401
from levels import catalog, fit  # noqa: E402


def families(cells):
    """board -> its family's first board, in board order as the report makes them."""
    heads, fam = [], {}
    for n in sorted(cells):
        f = next((h for h in heads if fit.likeness(cells[h], cells[n]) >= catalog._ALIKE), None)
        if f is None:
            heads.append(n)
            f = n
        fam[n] = f
    groups = {}
    for n, f in fam.items():
        groups.setdefault(f, []).append(n)
    return groups


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--all", action="store_true", help="print every family, not only those over five")
    ap.add_argument("--try", dest="tries", type=int, nargs="+", default=[], metavar="N",
                    help="boards whose tweaks to try")
    a = ap.parse_args()
    cells = {n: fit.layout(catalog._board(n, catalog.TWEAKS.get(n, {}))) for n in range(1, len(catalog.BOARDS) + 1)}
    groups = families(cells)
    print("%d families, the largest %d" % (len(groups), max(len(v) for v in groups.values())))
    for f, v in groups.items():
        if a.all or len(v) > catalog._FAMILY:
            print("  %d: %s" % (f, " ".join(map(str, v))))
    for n in a.tries:
        stack = catalog.BOARDS[n - 1][1].rstrip("0123456789")
        base = catalog._thumbs(catalog._board(n, {}))
        found = 0
        for tw in catalog._variants(stack, catalog.BOARDS[n - 1][0]):
            try:
                b = catalog._board(n, tw)
            except (IndexError, KeyError, ValueError):
                continue
            if fit.problems(b) or catalog._thumbs(b) - base:
                continue
            c = dict(cells)
            c[n] = fit.layout(b)
            g = families(c)
            if max(len(v) for v in g.values()) <= catalog._FAMILY:
                found += 1
                print("board %d %s: family %d, %d families" % (n, tw, next(f for f, v in g.items() if n in v), len(g)))
        print("board %d: %d tweaks leave no family over %d" % (n, found, catalog._FAMILY))


if __name__ == "__main__":
    main()
