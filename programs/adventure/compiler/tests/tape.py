"""The tape that small game programs leave when their run ends: print,
work and label cells back at 0, right-hand operands and stack levels
keeping their values, the leftovers of array walks, and cells placed
above 650."""

import os
import re

from casetest import Case, run_cases
from gamechain import build_game

# A text that the print-run planner spreads over all six print cells.
SIX_CELL_TEXT = "  AAA  aaa  ~~~  000  MMM  mmm  "

OPERANDS = """newline
var a
var b
var r
a = 7
b = 5
"""


def print_cells(brainfuck):
    """Number of print cells of the first print run: the '+' groups of the
    loop on cell 3."""
    loop = re.search(rb"\[((?:>\++)+)<+-\]", brainfuck)
    return loop.group(1).count(b">")


def zero(*cells):
    return {cell: 0 for cell in cells}


FIXED = range(0, 14)


def tape_holds(cells):
    """Accepts a cell dump (standard error of the run) that holds the
    expected values; names every cell that differs."""
    def accept(dump):
        values = [int(value) for value in dump.split()]
        if len(values) != max(cells) + 1:
            print(f"  dump of {len(values)} cells, expected {max(cells) + 1}")
            return False
        wrong = [f"cell {cell} is {values[cell]}, expected {value}"
                 for cell, value in sorted(cells.items()) if values[cell] != value]
        for line in wrong:
            print("  " + line)
        return not wrong
    return accept


# name, program, stdin, stdout, expected cells (cell -> value); the dump
# covers every cell up to the highest expected one. A program without an
# output is no program for strov, hence the line ends.
CASES = [
    ("a six-cell print run leaves cells 3 to 9 at 0",
     f'print "{SIX_CELL_TEXT}"\nend\n', b"", SIX_CELL_TEXT, zero(*FIXED)),

    ("a run that falls off the last statement hands the token back",
     'print "x"\n', b"", "x", {0: 0, 1: 1, 2: 0, **zero(*range(3, 14))}),

    ("right-hand operands keep their values; the store empties cell 10", OPERANDS + """
r = a - (b + (a + (b + a)))
end
""", b"", "\n", {3: 0, 10: 0, 11: 24, 12: 19, 13: 12, 14: 7, 15: 5, 16: -17, 17: 7}),

    ("comparisons and logical operators leave cells 3 to 9 at 0", OPERANDS + """
r = (a > b) and (a < b) or (a = a)
end
""", b"", "\n", {**zero(*range(3, 11)), 11: -1, 12: 7, 16: -1}),

    ("the number printer uses up cell 10 and its work cells", """
print number 105
end
""", b"", "105", zero(*FIXED)),

    ("a character print keeps its value in cell 10", """
print char 'Z'
end
""", b"", "Z", {**zero(*range(3, 10)), 10: 90}),

    ("conditional jumps empty cell 10 taken or not; label cells end at 0", """
var a
a = 7
if a = 7 goto taken
println "wrong"
taken:
if a = 8 goto passed
println "fell through"
passed:
end
""", b"", "fell through\n", {**zero(*range(0, 11)), 14: 7, 15: 0, 16: 0}),

    ("an input read leaves cell 10 at 0 once stored", """
newline
var c
read c
end
""", b"q", "\n", {10: 0, 14: ord("q")}),

    ("a write to element 3 leaves markers on H+2 and H+4, X and H at 0", """
newline
array a
a[3] = 9
end
""", b"", "\n", {14: 0, 15: 0, 16: 0, 17: 0, 18: 1, 19: 0, 20: 1, 21: 0, 22: 0, 23: 9,
               24: 0, 25: 0}),

    ("a read of element 3 puts the value back and leaves the same marks", """
newline
array a
var v
a[3] = 9
v = a[3] + 1
end
""", b"", "\n", {14: 0, 15: 0, 16: 0, 18: 1, 20: 1, 22: 0, 23: 9, 37: 10}),

    ("an access at index 0 leaves the index cell at -1", """
newline
array a
var v
a[0] = 4
v = a[0]
end
""", b"", "\n", {14: 0, 15: 0, 16: -1, 17: 4, 18: 0, 37: 4}),

    ("element 13 of the item location array lies at cell 74", """
newline
array items at 47
items[13] = 27
end
""", b"", "\n", {45: 0, 46: 0, 47: 0, **{cell: 1 for cell in range(49, 72, 2)}, 73: 0, 74: 27,
               **zero(*range(48, 73, 2))}),

    ("variables and labels placed above 650 work like any other", """
newline
var far at 700
label high at 701
var near
far = 3
goto high
println "skipped"
high:
near = far + far
end
""", b"", "\n", {14: 6, 700: 3, 701: 0, 10: 0}),
]

cases = [Case("the six-cell text takes six print cells", args=["main.game"],
              files={"main.game": f'print "{SIX_CELL_TEXT}"\n'},
              stdout=lambda brainfuck: print_cells(brainfuck) == 6, prog=os.environ["GAMEC"])]
for name, program, stdin, stdout, cells in CASES:
    game = build_game({"main.game": program}, debug_dump=max(cells) + 1)
    cases.append(Case(name, stdin=stdin, stdout=stdout, stderr=tape_holds(cells), prog=game.exe))
run_cases(None, cases)
