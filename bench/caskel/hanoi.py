"""Writes a Brainfuck program that solves the Towers of Hanoi for DISKS
disks on the pegs A, B and C. Each move of the WRITTEN largest disks is
written as two letters on a line (the smaller disks move too often for
the output to stay small).

A binary counter of one cell a disk counts the moves: the lowest bit that
turns from 0 to 1 names the disk that moves, and each disk always goes on
to the next peg in its own direction (A to B to C for every other disk,
the other way round for the rest). No cell leaves 0 to 255.

    python3 hanoi.py [DISKS [WRITTEN]] > hanoi.b
"""

import sys

from bfgen import Program

DISKS = int(sys.argv[1]) if len(sys.argv) > 1 else 20
WRITTEN = int(sys.argv[2]) if len(sys.argv) > 2 else 10

g = Program()
bits = g.cells(DISKS)
pegs = g.cells(DISKS)
running, carry, next_carry = g.cells(3)


def write_peg(peg):
    with g.temps(1) as letter:
        g.copy(peg, letter)
        g.add(letter, ord("A"))
        g.output(letter)
        g.clear(letter)


def next_peg(peg, forward):
    """peg = peg + 1 (forward) or peg - 1, modulo 3."""
    if forward:
        with g.temps(2) as (below_last, last):
            g.less_than_constant(peg, 2, below_last)
            g.add(last, 1)
            with g.if_nonzero(below_last):
                g.clear(last)
            with g.if_flag(below_last):
                g.add(peg, 1)
            with g.if_flag(last):
                g.clear(peg)
    else:
        with g.temps(2) as (first, later):
            g.add(first, 1)
            with g.if_nonzero(peg):
                g.clear(first)
                g.add(later, 1)
            with g.if_flag(later):
                g.add(peg, -1)
            with g.if_flag(first):
                g.add(peg, 2)


g.add(running, 1)
with g.loop(running):
    g.add(carry, 1)
    for disk in range(DISKS):
        with g.if_flag(carry):
            with g.temps(2) as (was_set, was_clear):
                g.add(was_clear, 1)
                with g.if_nonzero(bits[disk]):
                    g.clear(was_clear)
                    g.add(was_set, 1)
                with g.if_flag(was_set):
                    g.clear(bits[disk])
                    g.add(next_carry, 1)
                with g.if_flag(was_clear):
                    g.add(bits[disk], 1)
                    written = disk >= DISKS - WRITTEN
                    if written:
                        write_peg(pegs[disk])
                    next_peg(pegs[disk], (DISKS - disk) % 2 == 0)
                    if written:
                        write_peg(pegs[disk])
                        with g.temps(1) as line_end:
                            g.add(line_end, 10)
                            g.output(line_end)
                            g.clear(line_end)
        g.move(next_carry, {carry: 1})
    # A carry out of the last disk: every move is made.
    with g.if_flag(carry):
        g.clear(running)

sys.stdout.write(g.text())
