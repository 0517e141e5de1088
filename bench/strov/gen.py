#!/usr/bin/env python3
"""Writes a Brainfuck source of about COMMANDS commands to standard output.

The text looks like hand-written code: runs of adds and moves, clear loops,
copy and move loops, nested loops, input and output, and comment lines
between the pieces. The same count always gives the same text.

    python3 gen.py COMMANDS > FILE
"""

import random
import sys

COMMENTS = ["", "", "", " move the counter", " next digit", " copy the value",
            " clear the flag", " print it", " loop over the cells"]


def run(rng, commands, longest):
    return commands[rng.randrange(len(commands))] * rng.randint(1, longest)


def body(rng, depth):
    """One balanced stretch of commands."""
    kind = rng.randrange(10)
    if kind == 0:
        return "[-]" + "+" * rng.randint(0, 12)
    if kind == 1:
        step = rng.randint(1, 4)
        return "[-" + ">" * step + "+" + "<" * step + "]"
    if kind == 2:
        return "[>]" if rng.randrange(2) else "[<]"
    if kind == 3 and depth < 3:
        inner = "".join(body(rng, depth + 1) for _ in range(rng.randint(1, 4)))
        return "[" + run(rng, "<>", 3) + inner + run(rng, "+-", 3) + "]"
    if kind == 4:
        return "." if rng.randrange(4) else ","
    return run(rng, "+-", 15) + run(rng, "<>", 6)


def pieces(rng, count):
    """A pool of source lines, each a few balanced stretches and a comment."""
    pool = []
    for _ in range(count):
        text = "".join(body(rng, 0) for _ in range(rng.randint(2, 8)))
        pool.append(text + rng.choice(COMMENTS) + "\n")
    return pool


def command_count(text):
    return sum(text.count(c) for c in "<>+-.,[]")


def main():
    target = int(sys.argv[1])
    rng = random.Random(target)
    pool = pieces(rng, 4000)
    counts = [command_count(line) for line in pool]
    out = sys.stdout
    # A kept command and an output first, so that the file is never refused.
    out.write("+.\n")
    written = 2
    while written < target:
        batch = rng.choices(range(len(pool)), k=10000)
        chunk = []
        for index in batch:
            chunk.append(pool[index])
            written += counts[index]
            if written >= target:
                break
        out.write("".join(chunk))


if __name__ == "__main__":
    main()
