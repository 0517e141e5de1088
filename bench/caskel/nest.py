"""Writes a Brainfuck program of counting loops nested eight deep, the
counters side by side as in hand-written programs: each loop sets the
counter of the next one and runs it, and every level adds to tallies of
its own, the innermost one also through a moving loop. The third level
adds its counter's present value to a tally, an amount that changes from
pass to pass. The program writes the low bytes of the tallies, each evened
out by a fixed amount so that together they spell TEXT, in the way that
greeting programs build their letters with multiplying loops.

    python3 nest.py > nest.b
"""

import sys

from bfgen import Program

TEXT = "Counted deeply.\n"
# The count of each loop, outermost first.
COUNTS = [12, 12, 11, 11, 10, 10, 9, 9]
# Each pass of a level adds amount to a tally of its own: (level, amount).
TALLIES = [(0, 3), (1, 5), (2, 7), (3, 2), (4, 11), (5, 1), (6, 4), (7, 1),
           (7, 2), (6, 9), (5, 2), (4, 13), (3, 1), (1, 1)]
# The innermost level moves this amount in through a cell of its own.
MOVED = 3
COUNTER_LEVEL = 2
assert len(TALLIES) + 2 == len(TEXT)

g = Program()
counters = g.cells(len(COUNTS))
carrier = g.cell()
tallies = g.cells(len(TALLIES))
moved, counter_sum = g.cells(2)


def passes(level):
    total = 1
    for count in COUNTS[:level + 1]:
        total *= count
    return total


def nest(level):
    with g.loop(counters[level]):
        for tally, (at_level, amount) in zip(tallies, TALLIES):
            if at_level == level:
                g.add(tally, amount)
        if level == COUNTER_LEVEL:
            g.copy(counters[level], counter_sum)
        if level + 1 < len(COUNTS):
            g.set(counters[level + 1], COUNTS[level + 1])
            nest(level + 1)
        else:
            g.add(carrier, MOVED)
            g.move(carrier, {moved: 1})
        g.add(counters[level], -1)


g.add(counters[0], COUNTS[0])
nest(0)
innermost = len(COUNTS) - 1
totals = [passes(level) * amount for level, amount in TALLIES]
totals.append(passes(innermost) * MOVED)
# On each entry the counter counts down from its count.
totals.append(passes(COUNTER_LEVEL - 1) * sum(range(1, COUNTS[COUNTER_LEVEL] + 1)))
for cell, total, letter in zip(tallies + [moved, counter_sum], totals, TEXT):
    g.add(cell, (ord(letter) - total) % 256)
    g.output(cell)
sys.stdout.write(g.text())
