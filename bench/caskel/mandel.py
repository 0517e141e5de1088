"""Writes a Brainfuck program that draws the Mandelbrot set in characters.

Numbers are fixed point with 5 fraction bits, held as a sign cell (1 for
negative) and a magnitude cell; no cell ever leaves 0 to 255, so the
program runs alike on 8-bit and on wider cells. The picture spans -2 to
0.5 across and -1.25 to 1.25 down, one column 1/32 wide and one row 1/8
high; each point gets up to MAX_ITERATIONS steps of z = z*z + c.

    python3 mandel.py > mandel.b
"""

import sys

from bfgen import Program

MAX_ITERATIONS = 24
COLUMNS = 81   # c from -2 to 0.5 in steps of 1/32
ROWS = 21      # c from -1.25 to 1.25 in steps of 1/8
SCALE = 32

g = Program()


def copy_signed(source, target):
    """target (sign, magnitude) = source; target holds 0 before."""
    g.copy(source[0], target[0])
    g.copy(source[1], target[1])


def clear_signed(value):
    g.clear(value[0])
    g.clear(value[1])


def signs_differ(a, b, result):
    """result = 1 when the 0-or-1 cells a and b differ; result holds 0."""
    with g.temps(2) as (ta, tb):
        g.copy(a, ta)
        g.copy(b, tb)
        with g.if_flag(ta):
            g.add(result, 1)
            with g.if_flag(tb):
                g.add(result, -1)
        g.move(tb, {result: 1})


def add_signed(a, b, result):
    """result = a + b; result holds 0 before, a and b are kept."""
    with g.temps(3) as (differ, same, b_larger):
        signs_differ(a[0], b[0], differ)
        g.add(same, 1)
        with g.if_nonzero(differ):
            g.clear(same)
        with g.if_flag(same):
            g.copy(a[0], result[0])
            g.copy(a[1], result[1])
            g.copy(b[1], result[1])
        with g.if_flag(differ):
            g.less_than(a[1], b[1], b_larger)
            with g.temps(1) as a_larger:
                g.add(a_larger, 1)
                with g.if_nonzero(b_larger):
                    g.clear(a_larger)
                with g.if_flag(b_larger):
                    subtract(b[1], a[1], result[1])
                    g.copy(b[0], result[0])
                with g.if_flag(a_larger):
                    subtract(a[1], b[1], result[1])
                    g.copy(a[0], result[0])


def subtract(larger, smaller, result):
    """result = larger - smaller for larger >= smaller; result holds 0."""
    g.copy(larger, result)
    with g.temps(1) as t:
        g.copy(smaller, t)
        g.move(t, {result: -1})


def multiply_scaled(a, b, result):
    """result = a * b / SCALE, rounded down, for magnitudes a and b."""
    with g.temps(3) as (passes, units, until_next):
        g.add(until_next, SCALE)
        g.copy(a, passes)
        with g.loop(passes):
            g.add(passes, -1)
            g.copy(b, units)
            with g.loop(units):
                g.add(units, -1)
                g.add(until_next, -1)
                with g.if_zero(until_next):
                    g.add(result, 1)
                    g.add(until_next, SCALE)
        g.clear(until_next)


def either(a, b, result):
    """result = 1 when a or b (0 or 1 cells, both cleared) is 1."""
    with g.if_flag(a):
        g.add(result, 1)
        with g.if_flag(b):
            pass
    g.move(b, {result: 1})


cx = g.cells(2)
cy = g.cells(2)
step_x = g.cells(2)
step_y = g.cells(2)
x = g.cells(2)
y = g.cells(2)
rows, columns, running, steps_left, escaped = g.cells(5)
xx, yy, xy, xy_sign = g.cells(4)
new_x, new_y, partial = g.cells(2), g.cells(2), g.cells(2)

g.add(step_x[1], 1)
g.add(step_y[1], SCALE // 8)
g.add(cy[0], 1)
g.add(cy[1], SCALE * 5 // 4)
g.add(rows, ROWS)
with g.loop(rows):
    g.add(rows, -1)
    g.add(cx[0], 1)
    g.add(cx[1], 2 * SCALE)
    g.add(columns, COLUMNS)
    with g.loop(columns):
        g.add(columns, -1)
        # One point: iterate until |z| > 2 or the steps run out.
        g.add(running, 1)
        g.add(steps_left, MAX_ITERATIONS)
        with g.loop(running):
            with g.temps(3) as (too_wide, too_high, out):
                # Below 2 both, the squares and their sum stay below 256.
                g.constant_less_than(2 * SCALE - 1, x[1], too_wide)
                g.constant_less_than(2 * SCALE - 1, y[1], too_high)
                either(too_wide, too_high, out)
                with g.if_zero(out):
                    multiply_scaled(x[1], x[1], xx)
                    multiply_scaled(y[1], y[1], yy)
                    with g.temps(1) as radius:
                        g.copy(xx, radius)
                        g.copy(yy, radius)
                        g.constant_less_than(4 * SCALE, radius, out)
                        g.clear(radius)
                    with g.if_zero(out):
                        multiply_scaled(x[1], y[1], xy)
                        signs_differ(x[0], y[0], xy_sign)
                        # x = xx - yy + cx
                        with g.temps(2) as (neg_sign, zero_sign):
                            g.add(neg_sign, 1)
                            add_signed((zero_sign, xx), (neg_sign, yy), partial)
                            g.clear(neg_sign)
                        add_signed(partial, cx, new_x)
                        clear_signed(partial)
                        # y = 2 xy + cy
                        g.move(xy, {partial[1]: 2})
                        g.move(xy_sign, {partial[0]: 1})
                        add_signed(partial, cy, new_y)
                        clear_signed(partial)
                        clear_signed(x)
                        clear_signed(y)
                        g.move(new_x[0], {x[0]: 1})
                        g.move(new_x[1], {x[1]: 1})
                        g.move(new_y[0], {y[0]: 1})
                        g.move(new_y[1], {y[1]: 1})
                        g.clear(xx)
                        g.clear(yy)
                        g.add(steps_left, -1)
                        with g.if_zero(steps_left):
                            g.clear(running)
                    g.clear(xx)
                    g.clear(yy)
                with g.if_flag(out):
                    g.clear(running)
                    g.add(escaped, 1)
        # The character: "#" inside the set, otherwise by the steps taken.
        with g.temps(2) as (char, more):
            g.add(char, ord("#"))
            with g.if_flag(escaped):
                g.add(char, ord(" ") - ord("#"))
                for taken, step in ((3, ord(".") - ord(" ")), (6, ord("+") - ord(".")),
                                    (10, ord("*") - ord("+"))):
                    g.less_than_constant(steps_left, MAX_ITERATIONS + 1 - taken, more)
                    with g.if_flag(more):
                        g.add(char, step)
            g.clear(steps_left)
            g.output(char)
            g.clear(char)
        clear_signed(x)
        clear_signed(y)
        with g.temps(2) as sum_cells:
            add_signed(cx, step_x, sum_cells)
            clear_signed(cx)
            g.move(sum_cells[0], {cx[0]: 1})
            g.move(sum_cells[1], {cx[1]: 1})
    clear_signed(cx)
    with g.temps(1) as line_end:
        g.add(line_end, 10)
        g.output(line_end)
        g.clear(line_end)
    with g.temps(2) as sum_cells:
        add_signed(cy, step_y, sum_cells)
        clear_signed(cy)
        g.move(sum_cells[0], {cy[0]: 1})
        g.move(sum_cells[1], {cy[1]: 1})

sys.stdout.write(g.text())
