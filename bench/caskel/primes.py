"""Writes a Brainfuck program of facts about the numbers below 256 in 8-bit
cells, in the shape of hand-written prime sieves of that size: a number is
tried against a divisor by counting the number down beside a countdown
from the divisor that starts again whenever it runs out. Whether the
countdown has run out is found by a loop that counts a copy of it down and
clears a flag on each pass, [>>[-]<<-], so that most of the time goes into
loops that clear the same cell again and again.

The program writes three lines:
1. the primes: every number from 2 to 255 tried by every smaller divisor,
   the divisors that leave no remainder marking it by clearing its flag;
2. each number from 2 to 255 as the product of its prime factors;
3. the numbers from 1 to 255 with more divisors than any number below.

    python3 primes.py > primes.b
"""

import sys
from contextlib import contextmanager

from bfgen import Program

LAST = 255

g = Program()
numbers_left, number, divisor, divisors_left, rest, quotient = g.cells(6)
steps, countdown, divides, flag, other, written, best, count = g.cells(8)
# The counted clear: the copy, its scratch cell and the flag it clears.
copy, scratch, ran_out = g.cells(3)
for spare in g.cells(10):
    g.free_temps.append(spare)


def try_divisor(dividend, quotient=None):
    """divides = 1 when divisor goes into dividend; quotient (holding 0)
    gains dividend / divisor."""
    g.copy(dividend, steps)
    g.copy(divisor, countdown)
    with g.loop(steps):
        g.add(steps, -1)
        g.clear(divides)
        g.add(countdown, -1)
        g.add(ran_out, 1)
        g.copy_via(countdown, copy, scratch)
        with g.loop(copy):
            g.clear(ran_out)
            g.add(copy, -1)
        with g.if_flag(ran_out):
            g.copy(divisor, countdown)
            g.add(divides, 1)
            if quotient is not None:
                g.add(quotient, 1)
    g.clear(countdown)


def write_char(char):
    with g.temps(1) as cell:
        g.write(char, cell)


@contextmanager
def each_number(first):
    """The body for number = first to LAST."""
    g.set(number, first)
    g.add(numbers_left, LAST - first + 1)
    with g.loop(numbers_left):
        g.add(numbers_left, -1)
        yield
        g.add(number, 1)
    g.clear(number)


def primes():
    with each_number(2):
        g.add(flag, 1)
        g.set(divisor, 2)
        g.copy(number, divisors_left)
        g.add(divisors_left, -2)
        with g.loop(divisors_left):
            g.add(divisors_left, -1)
            try_divisor(number)
            with g.if_flag(divides):
                g.clear(flag)
            g.add(divisor, 1)
        with g.if_flag(flag):
            g.write_decimal(number)
            write_char(" ")
    write_char("\n")


def factors():
    """Divides out the smallest divisor while more than 1 is left."""
    with each_number(2):
        g.copy(number, rest)
        g.set(divisor, 2)
        g.add(flag, 1)
        with g.loop(flag):
            try_divisor(rest, quotient)
            g.add(other, 1)
            with g.if_flag(divides):
                g.clear(other)
                with g.if_nonzero(written):
                    write_char("*")
                g.set(written, 1)
                g.write_decimal(divisor)
                g.clear(rest)
                g.move(quotient, {rest: 1})
            with g.if_flag(other):
                g.add(divisor, 1)
            g.clear(quotient)
            # flag = 1 while rest is not 1
            g.clear(flag)
            with g.temps(1) as left:
                g.copy(rest, left)
                g.add(left, -1)
                with g.loop(left):
                    g.clear(left)
                    g.add(flag, 1)
        g.clear(rest)
        g.clear(written)
        write_char(" ")
    write_char("\n")


def most_divisors():
    with each_number(1):
        g.set(divisor, 1)
        g.copy(number, divisors_left)
        with g.loop(divisors_left):
            g.add(divisors_left, -1)
            try_divisor(number)
            with g.if_flag(divides):
                g.add(count, 1)
            g.add(divisor, 1)
        g.less_than(best, count, flag)
        with g.if_flag(flag):
            g.write_decimal(number)
            write_char(" ")
            g.clear(best)
            g.copy(count, best)
        g.clear(count)
    write_char("\n")


primes()
factors()
most_divisors()
sys.stdout.write(g.text())
