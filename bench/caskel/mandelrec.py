"""Writes a Brainfuck program that draws the Mandelbrot set in characters,
in the shape a compiler from a higher language gives: every number is a
row of records, one bit a record, walked by strided scans.

Numbers are two's complement fixed point of BITS bits with FRACTION
fraction bits. One row of records holds all of them side by side: z (x,
y), c (cx, cy), the column step, the constants -4 and -2, and the work
fields of the multiplication. Products are taken of magnitudes by shift
and add, the low bits dropped on the way. The picture spans -2 to 0.5
across and -1.25 to 1.25 down; a point is "#" when it stays within radius
2 for MAX_ITERATIONS steps, otherwise a character for how soon it left.

    python3 mandelrec.py > mandelrec.b
"""

import sys

from bfgen import Program
from rows import Binary

BITS = 18
FRACTION = 10
COLUMNS = 80
ROWS = 40
MAX_ITERATIONS = 50
PALETTE = " .,:;=+*%@"   # by steps taken, in bands of BAND
BAND = 5

ONE = 1 << FRACTION
STEP = 5 * ONE // 2 // COLUMNS

g = Program()
rows_left, columns_left, running, steps_left, escaped = g.cells(5)
inside, x_negative, y_negative, bits_left, bit = g.cells(5)
for scratch in g.cells(12):
    g.free_temps.append(scratch)
row = Binary(g, ["mark", "x", "y", "cx", "cy", "step", "minus4", "minus2",
                 "a", "b", "product", "xx", "yy", "carry", "temp", "spare"], BITS)


def magnitude(source, target, negative):
    """target = |source| (target holds 0); negative = 1 when source < 0."""
    row.copy_field(source, target)
    row.top_bit_to_start(target)
    g.move(row.rec(-1, "temp"), {negative: 1})
    with g.temps(1) as flag:
        g.copy(negative, flag)
        with g.if_flag(flag):
            row.negate(target)
            row.home()


def multiply(result):
    """result = a * b / ONE for magnitudes in a and b (both cleared).
    The low FRACTION bits of b are taken first, halving the partial sum
    after each; the rest doubles a instead."""
    for phase in ("halve", "double"):
        g.add(bits_left, FRACTION if phase == "halve" else BITS - FRACTION)
        with g.loop(bits_left):
            g.add(bits_left, -1)
            g.copy_via(row.rec(0, "b"), bit, row.rec(0, "spare"))
            with g.if_flag(bit):
                row.add("a", result, keep_carry=result if phase == "halve" else None)
                row.home()
            if phase == "halve":
                row.shift_down(result, "b")
            else:
                row.shift_down("b")
                row.shift_up("a")
            row.home()
    row.at_end("a")
    g.clear(row.rec(BITS, "a"))
    row.clear("a")


def square(source, result):
    magnitude(source, "a", x_negative)
    g.clear(x_negative)
    row.copy_field("a", "b")
    multiply(result)


row.mark()
row.set_bits("step", STEP)
row.set_bits("minus4", -4 * ONE)
row.set_bits("minus2", -2 * ONE)
row.set_bits("cy", -5 * ONE // 4)
g.add(rows_left, ROWS)
with g.loop(rows_left):
    g.add(rows_left, -1)
    row.clear("cx")
    row.copy_field("minus2", "cx")
    g.add(columns_left, COLUMNS)
    with g.loop(columns_left):
        g.add(columns_left, -1)
        g.add(running, 1)
        g.add(steps_left, MAX_ITERATIONS)
        with g.loop(running):
            square("x", "xx")
            square("y", "yy")
            # Still inside when xx + yy - 4 < 0.
            row.copy_field("xx", "product")
            row.add("yy", "product")
            row.add("minus4", "product")
            row.top_bit_to_start("product")
            g.move(row.rec(-1, "temp"), {inside: 1})
            row.clear("product")
            g.add(escaped, 1)
            with g.if_flag(inside):
                g.clear(escaped)
                # y = 2 x y + cy
                magnitude("x", "a", x_negative)
                magnitude("y", "b", y_negative)
                multiply("product")
                with g.temps(1) as negative:
                    with g.if_flag(y_negative):
                        g.add(negative, 1)
                        with g.if_flag(x_negative):
                            g.add(negative, -1)
                    g.move(x_negative, {negative: 1})
                    with g.if_flag(negative):
                        row.negate("product")
                        row.home()
                row.clear("y")
                row.move_field("product", "y")
                row.shift_up("y")
                row.home()
                row.add("cy", "y")
                # x = xx - yy + cx
                row.clear("x")
                row.move_field("xx", "x")
                row.negate("yy")
                row.add("yy", "x")
                row.add("cx", "x")
                row.at_end("y")
                g.clear(row.rec(BITS, "y"))
                row.home()
                g.add(steps_left, -1)
                with g.if_zero(steps_left):
                    g.clear(running)
            with g.if_nonzero(escaped):
                g.clear(running)
            row.clear("xx", "yy")
        # The character: "#" inside, else by the band of steps taken.
        with g.temps(2) as (char, more):
            g.add(char, ord("#"))
            with g.if_flag(escaped):
                g.add(char, ord(PALETTE[0]) - ord("#"))
                # steps taken >= band * BAND, that is steps_left below
                # MAX_ITERATIONS + 1 - band * BAND
                for band in range(1, len(PALETTE)):
                    g.less_than_constant(steps_left, MAX_ITERATIONS + 1 - band * BAND, more)
                    with g.if_flag(more):
                        g.add(char, ord(PALETTE[band]) - ord(PALETTE[band - 1]))
            g.clear(steps_left)
            g.output(char)
            g.clear(char)
        row.clear("x", "y")
        row.add("step", "cx")
        row.home()
    with g.temps(1) as line_end:
        g.add(line_end, 10)
        g.output(line_end)
        g.clear(line_end)
    row.add("step", "cy")
    row.add("step", "cy")
    row.home()

sys.stdout.write(g.text())
