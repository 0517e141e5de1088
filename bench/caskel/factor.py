"""Writes a Brainfuck program that factors a number by trial division, in
the shape a compiler from a higher language gives: the numbers are rows of
records, one bit a record, walked by strided scans, and each division is
BITS steps of shift, subtract and a conditional written as loops that run
at most once.

The program reads one line of decimal digits (a number below 2**BITS) and
writes it, a colon and its prime factors in rising order, as in
"360: 2 2 2 3 3 5". The trial divisor is kept beside its bits as decimal
digits, so that a factor prints straight away; the last factor, the part
left over, is turned into decimal by division by ten.

    python3 factor.py > factor.b
    echo 2147483647 | <run factor.b>
"""

import sys

from bfgen import Program
from rows import Binary

BITS = 32

g = Program()
running, bits_left, more, other, first, char, flag = g.cells(7)
for scratch in g.cells(12):
    g.free_temps.append(scratch)
# n: the number left to factor; w: a copy of it that the division turns
# into the quotient; r: the remainder; d: the divisor; t: r - d; digit:
# 9 minus a decimal digit, on the records where used is 1.
row = Binary(g, ["mark", "n", "w", "r", "d", "t", "digit", "used",
                 "carry", "temp", "spare"], BITS)
r = row.rec


def divide():
    """w = w / d and r = w % d (r holds 0 before), bit by bit from the top:
    (r, w) doubled as one number, then d taken from r where it fits."""
    g.add(bits_left, BITS)
    with g.loop(bits_left):
        g.add(bits_left, -1)
        row.at_end("mark")
        g.move(r(BITS - 1, "w"), {r(BITS, "temp"): 1})
        with row.each_down():
            g.move(r(1, "temp"), {r(0, "temp"): 1})
            g.move(r(0, "w"), {r(1, "w"): 1})
            g.move(r(0, "r"), {r(1, "r"): 1})
        g.move(r(0, "temp"), {r(0, "r"): 1})
        row.subtract("d", "r", "t")
        # The far end's carry is 1 when d fits; its temp the opposite.
        g.add(r(BITS, "temp"), 1)
        g.move(r(BITS, "carry"), {r(BITS, "spare"): 1})
        g.move(r(BITS, "spare"), {r(BITS, "carry"): 1, r(BITS, "temp"): -1})
        with row.if_far("carry"):
            g.add(r(BITS, "carry"), -1)
            with row.each_down():
                g.clear(r(0, "r"))
                g.move(r(0, "t"), {r(0, "r"): 1})
            g.add(r(0, "w"), 1)
        with row.if_far("temp"):
            g.add(r(BITS, "temp"), -1)
            with row.each_down():
                g.clear(r(0, "t"))


def at_least(field, bound):
    """flag = 1 when field >= bound; t is used and left 0."""
    row.subtract(bound, field, "t")
    g.move(r(BITS, "carry"), {r(BITS, "temp"): 1})
    row.temp_home()
    g.move(r(-1, "temp"), {flag: 1})
    row.clear("t")
    row.home()


def write_digits(upwards):
    """Writes the decimal digits on the used records, from record 0 up or
    from the top down."""
    with row.each(upwards):
        g.copy_via(r(0, "used"), r(0, "temp"), r(0, "spare"))
        with g.loop(r(0, "temp")):
            g.add(r(0, "temp"), -1)
            g.add(r(0, "spare"), ord("9"))
            g.move(r(0, "digit"), {r(0, "t"): 1, r(0, "carry"): 1})
            g.move(r(0, "carry"), {r(0, "digit"): 1})
            g.move(r(0, "t"), {r(0, "spare"): -1})
            g.output(r(0, "spare"))
            g.clear(r(0, "spare"))


def count_up_decimal():
    """The body of a walk: the record's digit takes its carry (0 to 2),
    and each step past 9 goes on to the next record."""
    with g.loop(r(0, "carry")):
        g.add(r(0, "carry"), -1)
        g.clear(r(0, "used"))
        g.add(r(0, "used"), 1)
        # spare stays 1 when the digit was 9.
        g.add(r(0, "spare"), 1)
        g.copy_via(r(0, "digit"), r(0, "temp"), r(0, "t"))
        with g.loop(r(0, "temp")):
            g.clear(r(0, "temp"))
            g.add(r(0, "spare"), -1)
            g.add(r(0, "digit"), -1)
        with g.loop(r(0, "spare")):
            g.add(r(0, "spare"), -1)
            g.add(r(0, "digit"), 9)
            g.add(r(1, "carry"), 1)


def write_space():
    g.add(char, ord(" "))
    g.output(char)
    g.clear(char)


row.mark()
# The number, digit by digit: n = 10 n + digit; each digit is echoed.
g.add(running, 1)
with g.loop(running):
    g.input(char)
    g.less_than_constant(char, ord("0"), flag)
    g.add(more, 1)
    with g.if_flag(flag):
        g.clear(more)
    g.less_than_constant(char, ord("9") + 1, flag)
    with g.if_zero(flag):
        g.clear(more)
    g.clear(flag)
    g.clear(running)
    with g.if_flag(more):
        g.output(char)
        g.add(char, -ord("0"))
        row.shift_up("n")
        row.copy_field("n", "t")
        row.shift_up("n")
        row.shift_up("n")
        row.add("t", "n")
        row.clear("t")
        row.home()
        g.move(char, {r(0, "carry"): 1})
        with row.each_up():
            row.carry_into("n")
        row.end_carry(None)
        row.home()
        g.add(running, 1)
    g.clear(char)
row.at_end("n")
g.clear(r(BITS, "n"))
g.add(char, ord(":"))
g.output(char)
g.clear(char)

# Trial division from 2 on while d * d <= n, that is while the quotient
# is at least d.
row.set_bits("d", 2)
row.home()
with row.each_up():
    g.add(r(0, "digit"), 9)
g.add(r(0, "digit"), -2)
g.add(r(0, "used"), 1)
g.add(first, 1)
at_least("n", "d")
g.move(flag, {running: 1})
with g.loop(running):
    row.copy_field("n", "w")
    divide()
    row.count_ones("r")
    g.move(r(-1, "temp"), {flag: 1})
    g.add(more, 1)
    with g.if_nonzero(flag):
        g.clear(more)
    g.clear(flag)
    g.add(other, 1)
    with g.if_nonzero(more):
        g.clear(other)
    with g.if_flag(more):
        # A factor: write it, go on with the quotient.
        write_space()
        write_digits(False)
        row.clear("n")
        row.move_field("w", "n")
    with g.if_flag(other):
        # Not a factor: stop when the quotient is below d, else d grows,
        # by 1 from 2 and by 2 after that.
        at_least("w", "d")
        g.clear(running)
        with g.if_flag(flag):
            g.add(running, 1)
            g.add(char, 2)
            with g.if_flag(first):
                g.add(char, -1)
            g.copy(char, r(0, "carry"))
            with row.each_up():
                row.carry_into("d")
            row.end_carry(None)
            row.home()
            g.move(char, {r(0, "carry"): 1})
            with row.each_up():
                count_up_decimal()
            row.home()
    row.clear("w", "r")
    row.home()

# What is left is a prime factor unless it is 1: in decimal by division
# by ten, the digits on the used records.
row.clear("d")
row.home()
row.set_bits("d", 2)
at_least("n", "d")
with g.if_flag(flag):
    write_space()
    row.clear("d", "digit", "used")
    row.home()
    row.set_bits("d", 10)
    g.add(more, 1)
    with g.loop(more):
        g.clear(more)
        row.copy_field("n", "w")
        divide()
        row.shift_up("digit")
        row.shift_up("used")
        row.home()
        g.add(r(0, "digit"), 9)
        g.add(r(0, "used"), 1)
        for place in range(4):
            g.move(r(place, "r"), {r(0, "digit"): -(1 << place)})
        row.clear("n")
        row.move_field("w", "n")
        row.count_ones("n")
        g.move(r(-1, "temp"), {more: 1})
    # The last digit found, the highest, stands in record 0.
    write_digits(True)
    row.home()
g.add(char, 10)
g.output(char)
g.clear(char)

sys.stdout.write(g.text())
