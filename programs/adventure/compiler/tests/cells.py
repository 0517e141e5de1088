"""What gamec writes besides the run: the cells it gives out (cell map),
the statistics, and the exact Brainfuck text of a few tiny programs,
written out here step by step from the forms of the game frame
(LANGUAGE.md)."""

import os
import re

from casetest import Case, run_cases
from gamechain import parse_statistics

# ---------------------------------------------------------------- allocation

# Line 2 is a comment that a variant replaces by a declaration.
ALLOCATION = """var a
# placed cells take nothing from the running count
goto skip
back:
var b
array arr
var far at 700
label high at 701
b = a + (a + (a + (a + a)))
skip:
if b = 1 then
  goto high
endif
high:
for a = 0 to 2
  far = far + a
endfor
repeat
  a = a - 1
until a = 0
if a = 0 then
  println "x"
else
  println "y"
endif
var c
read c
arr[1] = c + 1
print char arr[1]
print number c
if 0 goto back
"""

# By first mention from cell 14: a variable and a label one cell, the array
# 23 cells, the forward target skip at its jump, the backward target back
# where it stands, stack level 4 at the first expression five levels deep,
# each construct's labels as it meets them; the cells placed above 650
# move nothing.
ALLOCATION_MAP = """14 var a
15 label skip
16 label back
17 var b
18 array arr
41 stack4 level4
42 label main.game:11:if
43 label main.game:15:for
44 label main.game:15:endfor
45 label main.game:18:repeat
46 label main.game:21:if
47 label main.game:23:else
48 var c
700 var far
701 label high
"""

# Counted by hand. Groups: goto skip | b = ... | if b = 1 | goto high |
# a = 0 | a > 2 | body, increment and jump back | repeat body and test |
# if a = 0 | then part and jump over the else | else part | read to the
# last jump | the last group. Labels: back, skip, if, high, for, endfor,
# repeat, if, else.
ALLOCATION_STATS = {
    "groups": 13, "labels": 9, "blocks": 35,
    "jumps": 9, "jumps_conditional": 5, "jumps_unconditional": 4,
    "jumps_forward": 6, "jumps_backward": 3,
    "print_runs": 2, "print_characters": 2, "line_ends": 2, "numbers": 1,
    "characters": 1, "input_reads": 1, "array_accesses": 2, "constants": 11,
    "comparisons": 4,
}


def commands_of(brainfuck):
    return sum(brainfuck.count(c) for c in "><+-.,[]")


def stats_match(expected):
    """Accepts statistics (key -> figure) that hold the expected figures."""
    def accept(figures):
        wrong = [f"{key} is {figures.get(key)}, expected {value}"
                 for key, value in expected.items() if figures.get(key) != value]
        for line in wrong:
            print("  " + line)
        return not wrong
    return accept


# ---------------------------------------------------------------- exact text

def moves(start, end):
    if start is None or end is None:
        return ""    # a step that starts where a walk or scan left the pointer
    return ">" * (end - start) if end > start else "<" * (start - end)


class Text:
    """Brainfuck text by hand: each step is (cell, commands), written as
    the moves from the cell before, then the commands; a step of three
    (cell, commands, end) stands where its commands leave the pointer.
    Lines follow gamec's layout: the frame, every block, every statement
    and every block's end on a line of its own."""

    def __init__(self):
        self.cell = 0
        self.lines = []

    def line(self, *steps):
        text = ""
        for step in steps:
            cell, commands = step[0], step[1]
            text += moves(self.cell, cell) + commands
            self.cell = step[2] if len(step) == 3 else cell
        self.lines.append(text)

    def text(self):
        return "".join(line + "\n" for line in self.lines)


# The forms of the game frame as steps.
def move(source, *destinations):
    return [(source, "["), *[(d, "+") for d in destinations], (source, "-]")]


def copy(source, destination, through):
    return move(source, destination, through) + move(through, source)


def clear(cell):
    return [(cell, "[-]")]


def set_to(cell, value):
    return [(cell, "[-]" + "+" * value)]


def add(cell, amount):
    return [(cell, "+" * amount if amount > 0 else "-" * -amount)]


def constant_below_16(cell, value):
    return clear(3) + set_to(cell, value)


def equal(a, b):
    return (move(a, 4) + add(a, -1) + [(b, "["), (4, "-"), (3, "+"), (b, "-]")] + move(3, b)
            + [(4, "["), (a, "+"), (4, "[-]]")])


NOT = add(3, -1) + [(10, "["), (3, "-"), (10, "-]")] + move(3, 10)


def conditional_jump(label):
    return [(10, "["), (label, "+"), (1, "-"), (10, "[-]]")]


# Array steps around the index cell h; the walk ends on X, known only at
# run time, and the scans end on the stop cell h-2.
def walk(h):
    return [(h, "[>>[-]<<-[>>+<<-]+>>]", None)]


def back_to_stop(h):
    return [(None, "<<<[<<]", h - 2)]


def carry_into_element(h):
    return [(h - 1, "["), (h, "[>>]>+<<<[<<]", h - 2), (h - 1, "-]")]


def array_write(h):
    return walk(h) + [(None, ">[-]", None)] + back_to_stop(h) + carry_into_element(h) + add(h, -1)


def array_read(h, target):
    return (walk(h) + [(None, ">[<<<[<<]", h - 2)] + add(h - 1, 1) + [(h, "[>>]>-]", None)]
            + back_to_stop(h) + copy(h - 1, target, 3) + [(h, "[>>]>[-]", None)]
            + back_to_stop(h) + carry_into_element(h) + add(h, -1))


class Chain(Text):
    """The frame and the blocks of the chain."""

    def __init__(self):
        super().__init__()
        self.line((1, "+"), (0, "+["))

    def group(self, *statements):
        self.line((1, "["), *set_to(2, 1), (1, "-]"))
        self.line((2, "["), (1, "+"))
        for statement in statements:
            self.line(*statement)
        self.line((2, "-]"))

    def label(self, cell):
        self.line((cell, "["), (1, "+"), (cell, "-]"))

    def finish(self):
        self.group(add(0, -1))
        self.line((0, "]"))
        return self.text()


def inventory_test():
    """The test at the head of the inventory handler: the verb letter in
    cell 20 against 73, NOT, and the jump over the handler."""
    chain = Chain()
    chain.group(clear(10) + copy(20, 10, 3)
                + set_to(11, 9) + set_to(3, 4) + [(3, "[")] + add(11, 16) + [(3, "-]")]
                + equal(10, 11) + NOT + conditional_jump(14))
    chain.group([(3, "+" * 10 + ".[-]")])
    chain.label(14)
    return chain.finish()


def array_element():
    """An array (index cell 16) written and read at index 2, and the end."""
    chain = Chain()
    chain.group(constant_below_16(10, 2) + clear(16) + move(10, 16)
                + constant_below_16(10, 3) + clear(15) + move(10, 15) + array_write(16),
                constant_below_16(10, 2) + clear(16) + move(10, 16) + array_read(16, 10)
                + [(10, ".")],
                add(1, -1) + add(0, -1))
    return chain.finish()


def repeat_read():
    """A repeat loop whose label (cell 15) comes before its first group."""
    chain = Chain()
    chain.label(15)
    chain.group([(10, ",")] + clear(14) + move(10, 14),
                clear(10) + move(14, 10, 3) + move(3, 14) + constant_below_16(11, 10)
                + equal(10, 11) + NOT + conditional_jump(15))
    return chain.finish()


# ---------------------------------------------------------------- print runs

def you_can_see_run():
    """The print run "You can see:" with factor 11 and multiples 8, 10, 3,
    9 and 5: each character from its print cell by the difference to the
    cell's value, then the print cells cleared from the highest down."""
    run = Text()
    run.cell = 3
    steps = add(3, 11) + [(3, "[")] + add(4, 8) + add(5, 10) + add(6, 3) + add(7, 9) + add(8, 5)
    steps += [(3, "-]")]
    for cell, difference in [(4, 1), (5, 1), (5, 6), (6, -1), (7, 0), (7, -2), (5, -7), (6, 0),
                             (5, 5), (7, 4), (7, 0), (8, 3)]:
        steps += add(cell, difference) + [(cell, ".")]
    for cell in (8, 7, 6, 5, 4):
        steps += clear(cell)
    run.line(*steps)
    return run.text()


def print_run_rules(text):
    """Accepts gamec's text for the program print "TEXT" when its print run
    prints TEXT under the rules: a factor of 4 to 22, one to six print cells
    from cell 4, every character from the print cell nearest to it (the
    lowest of cells holding the same value), the print cells left at 0."""
    def accept(brainfuck):
        statement = brainfuck.decode().splitlines()[3]
        found = re.fullmatch(r">>(\++)\[((?:>\++)+)(<+)-\](.*)", statement)
        if not found:
            print(f"  not a print run: {statement[:80]}")
            return False
        factor = len(found.group(1))
        multiples = [len(part) for part in found.group(2).split(">")[1:]]
        problems = []
        if not 4 <= factor <= 22 or not 1 <= len(multiples) <= 6:
            problems.append(f"factor {factor} with {len(multiples)} print cells")
        values = {4 + i: k * factor for i, k in enumerate(multiples)}
        before = dict(values)
        cell, printed = 3, ""
        for command in found.group(4).replace("[-]", "0"):
            if command in "<>":
                cell += 1 if command == ">" else -1
            elif command in "+-":
                values[cell] += 1 if command == "+" else -1
            elif command == "0":
                values[cell] = 0
            elif command == ".":
                code = values[cell]
                changed = [c for c in values if values[c] != before[c] and c != cell]
                nearest = min(values, key=lambda c: (abs(before[c] - code), c))
                if changed or abs(before[cell] - code) > abs(before[nearest] - code) or any(
                        c < cell and before[c] == before[cell] for c in values):
                    problems.append(f"{chr(code)!r} from cell {cell} holding {before[cell]}")
                printed += chr(code)
                before = dict(values)
        if printed != text:
            problems.append(f"printed {printed!r}")
        if any(values.values()) or cell != 4:
            problems.append(f"print cells end as {values}, pointer on {cell}")
        for problem in problems:
            print("  " + problem)
        return not problems
    return accept


def with_stats(check_text):
    """Splits gamec's standard output (the Brainfuck text, then the
    statistics) and checks the commands figure against the text."""
    def accept(output):
        lines = output.decode().splitlines(keepends=True)
        text, figures = "".join(lines[:-18]), parse_statistics("".join(lines[-18:]))
        if figures["commands"] != commands_of(text):
            print(f"  commands is {figures['commands']}, the text has {commands_of(text)}")
            return False
        return check_text(figures)
    return accept


# ---------------------------------------------------------------- cases

def compiled(name, program, stdout, args=("-o", "out.b", "--map", "-")):
    return Case(name, args=[*args, "main.game"], files={"main.game": program}, stdout=stdout)


PLACED = ALLOCATION.replace("# placed cells take nothing from the running count",
                            "var extra at 651")
PLACED += "label placed at 660\ngoto placed\nplaced:\nextra = 1\n"

SIX_CELL_TEXT = "  AAA  aaa  ~~~  000  MMM  mmm  "

cases = [
    compiled("cells by first mention from cell 14", ALLOCATION, ALLOCATION_MAP),
    compiled("cells placed above 650 move no other cell", PLACED,
             ALLOCATION_MAP.replace("700 var far", "651 var extra\n660 label placed\n700 var far")),
    compiled("figures of a small program", ALLOCATION, with_stats(stats_match(ALLOCATION_STATS)),
             args=("--stats", "-")),
    compiled("figures of a program without statements", "var a\narray b\n",
             with_stats(stats_match({"groups": 1, "labels": 0, "blocks": 2, "jumps": 0,
                                     "constants": 0})), args=("--stats", "-")),
    compiled("the inventory test, command by command",
             "var verb at 20\nif not verb = 73 goto past\nnewline\npast:\n", inventory_test(),
             args=("-o", "-")),
    compiled("an array written and read at index 2, command by command",
             "array a\na[2] = 3\nprint char a[2]\nend\n", array_element(), args=("-o", "-")),
    compiled("a repeat loop of input reads, command by command",
             "var c\nrepeat\nread c\nuntil c = 10\n", repeat_read(), args=("-o", "-")),
    Case('the print run "You can see:" of a chosen plan, command by command',
         args=["You can see:", "11", "8", "10", "3", "9", "5"], stdout=you_can_see_run(),
         prog=os.environ["PRINTRUN"]),
]
for text in ["You can see:", "There is no way to go in that direction.", "x", SIX_CELL_TEXT,
             " !~~! ", "Zz" * 40]:
    cases.append(compiled(f"gamec's print run of {text[:24]!r} follows the nearest-cell rule",
                          f'print "{text}"\n', print_run_rules(text), args=("-o", "-")))

run_cases(os.environ["GAMEC"], cases)
