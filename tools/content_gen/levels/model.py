"""Plays every order of a board's controls over the board's model (levels/kit.py): which
orders win, how soon, which fail. The game's solver measures the real boards; this lets a
design be judged before it is built."""
import itertools


def play(chain, never, order):
    """('won' | 'failed' | 'stuck', actions used)."""
    done = set()
    pos = 0              # the holding stage the balls wait in
    spoiled = set()      # 'after' controls done before the balls passed them
    for step, a in enumerate(order, start=1):
        done.add(a)
        if a in never:
            return "failed", step
        kind = chain[pos]
        if a in kind[2]:
            return "failed", step
        for j in range(pos + 1, len(chain)):
            if chain[j][0] == "after" and chain[j][1] == a:
                spoiled.add(a)
        # The balls go down as far as they can.
        while all(r in done for r in chain[pos][1]):
            j = pos + 1
            while j < len(chain) and chain[j][0] != "hold":
                st = chain[j]
                if st[0] == "before" and st[1] not in done:
                    return "failed", step
                if st[0] == "after" and st[1] in spoiled:
                    return "failed", step
                j += 1
            if j == len(chain):
                return "won", step
            pos = j
    return "stuck", len(order)


def controls(chain, never):
    out = []
    for st in chain:
        if st[0] == "hold":
            out += st[1] + st[2]
        else:
            out.append(st[1])
    return out + list(never)


def measure(chain, never):
    cs = controls(chain, never)
    wins = fails = stuck = 0
    shortest = None
    for order in itertools.permutations(cs):
        res, n = play(chain, never, order)
        if res == "won":
            wins += 1
            shortest = n if shortest is None else min(shortest, n)
        elif res == "failed":
            fails += 1
        else:
            stuck += 1
    total = wins + fails + stuck
    return {"controls": len(cs), "share": wins / total, "shortest": shortest, "stuck": stuck}
