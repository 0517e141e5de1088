"""Writes a Brainfuck interpreter in Brainfuck. It reads a program from
standard input up to a "!" (or the end of input), then runs it; the rest of
standard input is that program's input. Any other character than the eight
commands and "!" is skipped. The program must keep its cells within 0 to
255 to run alike on 8-bit and on wider cells.

The tape is a row of records of WIDTH cells: an empty one, one for each
command, an end record, then one for each cell of the program's tape. The
marker of a record is 1 everywhere but on the command being run, on the
end record and on the program's current cell, so that the interpreter finds
its way between them with strided scans: from the command up to the end
record, from there up to the current cell, and back down. A jump moves the
command mark record by record, carrying the nesting depth along. A
program of n commands takes WIDTH * (n + 2) cells before its own tape, so
the compiled form's 65536 cells hold programs of some 7000 commands.

    python3 selfint.py > selfint.b
"""

import sys

from bfgen import Program

# mark: see above; value: the command's code or the cell's value; open and
# close: 1 on "[" and "]"; the rest are scratch cells, 0 between uses.
FIELDS = ["mark", "value", "a", "b", "depth", "flag", "taken", "open", "close"]
WIDTH = len(FIELDS)
INCREMENT, DECREMENT, RIGHT, LEFT, OUTPUT, INPUT, JUMP, BACK = range(1, 9)

g = Program()


def cell(field, record=0):
    """Cells relative to the record the pointer is on: the generator
    pretends it is record 0, placed far enough from cell 0."""
    return (4 + record) * WIDTH + FIELDS.index(field)


def here(field):
    """The pointer has moved to another record; the generator takes it for
    record 0 again."""
    g.pointer = cell(field)


def step(records):
    g.emit((">" if records > 0 else "<") * (abs(records) * WIDTH))


def scan(upwards):
    """Steps once, then on while the marker is 1."""
    g.at(cell("mark"))
    step(1 if upwards else -1)
    g.emit("[")
    step(1 if upwards else -1)
    g.emit("]")
    here("mark")


move = g.move
copy = g.copy_via


def switch(subject, flag, cases, otherwise):
    """Runs the case whose count of steps down takes subject to 0 (each
    case: steps, body); otherwise when none does. subject ends at 0."""
    steps, body = cases[0]
    g.add(flag, 1)
    g.add(subject, -steps)
    with g.loop(subject):
        g.add(flag, -1)
        if len(cases) > 1:
            switch(subject, flag, cases[1:], otherwise)
        else:
            otherwise()
        g.clear(subject)
    with g.loop(flag):
        g.add(flag, -1)
        body()


# Reading. The pointer stays on the record that takes the next command;
# a is 1 while reading goes on, and moves up with the pointer.
def read_command():
    def store(code, bracket=None):
        def body():
            g.add(cell("depth"), code)
            if bracket:
                g.add(cell(bracket), 1)
        return body

    def end():
        g.add(cell("taken"), 1)

    def skip():
        pass

    g.add(cell("a"), -1)
    g.input(cell("value"))
    # value + 1 is 0 at the end of input, on 8-bit and on wider cells.
    switch(cell("value"), cell("flag"), [
        (-1, end), (34, end), (10, store(INCREMENT)), (1, store(INPUT)),
        (1, store(DECREMENT)), (1, store(OUTPUT)), (14, store(LEFT)),
        (2, store(RIGHT)), (29, store(JUMP, "open")), (2, store(BACK, "close")),
    ], skip)
    move(cell("depth"), {cell("value"): 1})
    # Goes on unless at the end; a command moves up a record.
    g.add(cell("a"), 1)
    move(cell("taken"), {cell("a"): -1})
    copy(cell("value"), cell("b"), cell("flag"))
    with g.loop(cell("b")):
        g.clear(cell("b"))
        g.add(cell("mark"), 1)
        move(cell("a"), {cell("a", 1): 1})
        g.at(cell("b"))
        step(1)
    g.at(cell("a"))


# Running. The pointer stands on the command being run.
def to_cell():
    scan(True)   # to the end record
    scan(True)   # to the current cell


def to_command():
    scan(False)  # to the end record
    scan(False)  # to the command


def on_cell(work):
    def body():
        to_cell()
        work()
        to_command()
    return body


def move_cell(upwards):
    def body():
        to_cell()
        g.add(cell("mark"), 1)
        step(1 if upwards else -1)
        here("mark")
        g.clear(cell("mark"))
        scan(False)  # to the end record
        scan(False)
    return body


def test_cell():
    """From the command: taken = 1 on the command when the current cell is
    not 0. Both ways back are written out, each ending on a cell that is 0
    on the command, so that the other is not taken."""
    to_cell()
    g.add(cell("flag"), 1)
    copy(cell("value"), cell("a"), cell("b"))
    with g.loop(cell("a")):
        g.clear(cell("a"))
        g.add(cell("flag"), -1)
        to_command()
        g.add(cell("taken"), 1)
        g.at(cell("a"))
    here("a")
    with g.loop(cell("flag")):
        g.add(cell("flag"), -1)
        to_command()
        g.at(cell("flag"))
    here("flag")


def jump(upwards):
    """Moves the command mark to the matching bracket, depth in hand."""
    g.add(cell("depth"), 1)
    with g.loop(cell("depth")):
        move(cell("depth"), {cell("depth", 1 if upwards else -1): 1})
        g.add(cell("mark"), 1)
        g.at(cell("depth"))
        step(1 if upwards else -1)
        here("depth")
        g.add(cell("mark"), -1)
        copy(cell("open" if upwards else "close"), cell("depth"), cell("a"))
        copy(cell("close" if upwards else "open"), cell("a"), cell("b"))
        move(cell("a"), {cell("depth"): -1})
    here("depth")


def jump_forward():
    test_cell()
    g.add(cell("b"), 1)
    move(cell("taken"), {cell("b"): -1})
    with g.loop(cell("b")):
        g.add(cell("b"), -1)
        jump(True)
        g.at(cell("b"))
    here("b")


def jump_back():
    test_cell()
    with g.loop(cell("taken")):
        g.add(cell("taken"), -1)
        jump(False)
        g.at(cell("taken"))
    here("taken")


def run_command():
    copy(cell("value"), cell("a"), cell("b"))
    switch(cell("a"), cell("flag"), [
        (1, on_cell(lambda: g.add(cell("value"), 1))),
        (1, on_cell(lambda: g.add(cell("value"), -1))),
        (1, move_cell(True)),
        (1, move_cell(False)),
        (1, on_cell(lambda: g.output(cell("value")))),
        (1, on_cell(lambda: g.input(cell("value")))),
        (1, jump_forward),
        (1, jump_back),
    ], lambda: None)
    # On to the next command.
    g.add(cell("mark"), 1)
    step(1)
    here("mark")
    g.add(cell("mark"), -1)


step(1)
here("mark")
g.add(cell("a"), 1)
with g.loop(cell("a")):
    read_command()
# On the end record: back to the first command.
scan(False)
step(1)
here("mark")
g.add(cell("mark"), -1)
with g.loop(cell("value")):
    run_command()
    g.at(cell("value"))

sys.stdout.write(g.text())
