"""Writes a Brainfuck program in the shape of a compiler's output: arrays
are rows of records, and the work is many small loops that move the
pointer by a record at a time and conditionals that run at most once.

The program holds a text of its own and
1. writes the text with every word reversed,
2. sorts the characters of the text by bubble sort, a pass being a walk
   that compares each record with the next (by decrementing both, the
   pointer landing one cell off when the second runs out first) and swaps,
3. writes a bar of "*" for each distinct character of the sorted text,
4. sieves the numbers below SIEVE and writes the primes in decimal, the
   number of each record counted up in a packet of decimal digits that
   the walk carries along.

    python3 sortsieve.py > sortsieve.b
"""

import sys

from bfgen import Program
from rows import Row

TEXT = (
    "The ferry left the harbour an hour late, as it always did on market "
    "days, and the gulls followed it out past the breakwater. On the upper "
    "deck a man with a crate of pears argued with the purser about the "
    "fare, while two children counted the buoys aloud and lost count at "
    "nineteen. Below, the engine kept its slow and patient beat. By noon "
    "the island was a grey line on the water; by one it had grown a church "
    "tower, a row of white houses and a quay where a dog stood waiting. "
    "Nobody on board could say whose dog it was, yet every trip it was "
    "there, and every trip it walked home alone once the ropes were thrown. "
    "The purser said it came for the pears. "
    "In the winter the ferry ran twice a week, and the crossing could take "
    "most of a day when the wind stood against the tide. Islanders "
    "kept lists: flour, lamp oil, nails, a new kettle, thread in three "
    "colours, songs for the school. The purser read each list "
    "aloud on the quay, shop by shop, and came back with "
    "parcels tied in string, each one marked with a name in blue pencil. "
    "What could not be found waited for the next boat, or the one after. "
    "Once, in a storm, the boat stayed away for nine days; when it came at "
    "last the whole island walked down to meet it, and the dog, for once, "
    "was not the first on the quay."
)
SIEVE = 1800
PRIMES_A_LINE = 15

# Single spaces between words; no character more than 255 times, for
# the counts of the bars are single cells.
assert max(TEXT.count(letter) for letter in TEXT) < 256
assert "  " not in TEXT and TEXT == TEXT.strip() and all(32 <= ord(c) < 127 for c in TEXT)

g = Program()
passes_outer, passes_inner, char = g.cells(3)
for scratch in g.cells(8):
    g.free_temps.append(scratch)
# one, zero, x, y, pad: the cells of the comparison, in this order.
text = Row(g, ["mark", "ch", "pair", "letter", "one", "zero", "x", "y", "pad",
               "t", "count"], len(TEXT))
# e3 to e0: 9 minus the decimal digits of the record's number (the packet);
# low: 1 on the records from 2 to the square root of SIEVE; away: 1 but on
# the record whose multiples are being marked.
sieve = Row(g, ["mark", "composite", "low", "index", "away", "countdown", "period",
                "e0", "e1", "e2", "e3", "column", "t", "u", "started"], SIEVE)
tr = text.rec
sr = sieve.rec


def load_text():
    """Straight code: each character through one multiplying loop."""
    for index, letter in enumerate(TEXT):
        code = ord(letter)
        g.add(tr(index, "t"), code // 10)
        g.move(tr(index, "t"), {tr(index, "ch"): 10})
        g.add(tr(index, "ch"), code % 10)
        g.add(tr(index, "mark"), 1)
        g.add(tr(index, "one"), 1)


def reversed_words():
    """Writes each word backwards, a space between words."""
    with text.each_up():
        # letter = 1 but on a space
        g.copy_via(tr(0, "ch"), tr(0, "t"), tr(0, "x"))
        g.add(tr(0, "t"), -ord(" "))
        with g.loop(tr(0, "t")):
            g.clear(tr(0, "t"))
            g.add(tr(0, "letter"), 1)
    text.scan_down()
    # Word by word: out to its end, back writing, out again, then over
    # the space, a step taken only where there is one, so that the loop
    # ends on the far end.
    with g.loop(tr(0, "mark")):
        text.seek(tr(0, "letter"))
        text.step(False)
        with text.walk(tr(0, "letter"), False):
            g.output(tr(0, "ch"))
        text.step()
        text.seek(tr(0, "letter"))
        g.copy_via(tr(0, "mark"), tr(0, "t"), tr(0, "x"))
        with g.loop(tr(0, "t")):
            g.add(tr(0, "t"), -1)
            g.output(tr(0, "ch"))
            g.at(tr(0, "t"))
            text.step()
    g.pointer = text.end()
    write_line_end(tr(text.count, "t"))


def write_line_end(cell):
    g.add(cell, 10)
    g.output(cell)
    g.clear(cell)


def sort_pass():
    """One walk over the records that have a next one; swaps where the
    record's character is greater than the next one's."""
    with text.walk(tr(0, "pair")):
        compare_and_swap()
    # On the last record, whose pair is 0.
    g.pointer = tr(text.count - 1, "pair")
    text.seek(tr(text.count - 1, "mark"), False)
    g.pointer = text.start()


def compare_and_swap():
    g.copy_via(tr(0, "ch"), tr(0, "x"), tr(0, "t"))
    g.copy_via(tr(1, "ch"), tr(0, "y"), tr(0, "t"))
    g.add(tr(0, "y"), 1)
    # Both down until one is 0; the pointer stands on zero when y ran
    # out first (ch > next ch), else on x.
    g.at(tr(0, "x"))
    g.emit("[->-[>]<<]<")
    g.pointer = tr(0, "one")
    g.emit("[")
    g.move(tr(0, "ch"), {tr(0, "t"): 1})
    g.move(tr(1, "ch"), {tr(0, "ch"): 1})
    g.move(tr(0, "t"), {tr(1, "ch"): 1})
    g.clear(tr(0, "x"))
    g.at(tr(0, "zero"))
    g.emit("]")
    g.clear(tr(0, "y"))


def sort_text():
    with text.each_up():
        g.copy_via(tr(1, "mark"), tr(0, "pair"), tr(0, "t"))
    text.scan_down()
    inner = 50
    outer = (len(TEXT) + inner - 2) // inner
    g.add(passes_outer, outer)
    with g.loop(passes_outer):
        g.add(passes_outer, -1)
        g.add(passes_inner, inner)
        with g.loop(passes_inner):
            g.add(passes_inner, -1)
            sort_pass()


def bars():
    """For each run of equal characters in the sorted text: the character,
    a space and a "*" for each time it occurs."""
    with text.each_up():
        g.add(tr(0, "count"), 1)
        # x = 1 when the next record holds another character or is the end.
        g.add(tr(0, "x"), 1)
        g.copy_via(tr(1, "mark"), tr(0, "t"), tr(0, "y"))
        with g.loop(tr(0, "t")):
            g.clear(tr(0, "t"))
            g.copy_via(tr(1, "ch"), tr(0, "y"), tr(0, "pad"))
            g.copy_via(tr(0, "ch"), tr(0, "pad"), tr(0, "t"))
            g.move(tr(0, "pad"), {tr(0, "y"): -1})
            g.add(tr(0, "x"), -1)
            with g.loop(tr(0, "y")):
                g.clear(tr(0, "y"))
                g.add(tr(0, "x"), 1)
        with g.loop(tr(0, "x")):
            g.add(tr(0, "x"), -1)
            g.output(tr(0, "ch"))
            g.add(tr(0, "t"), ord(" "))
            g.output(tr(0, "t"))
            g.add(tr(0, "t"), ord("*") - ord(" "))
            with g.loop(tr(0, "count")):
                g.add(tr(0, "count"), -1)
                g.output(tr(0, "t"))
            g.set(tr(0, "t"), 10)
            g.output(tr(0, "t"))
            g.clear(tr(0, "t"))
        g.move(tr(0, "count"), {tr(1, "count"): 1})
    g.clear(tr(text.count, "count"))


def count_up(cell, spare, flag, carry):
    """The body's decimal step: cell holds 9 minus a digit; when the digit
    was 9 it turns 0 and carry is raised."""
    g.add(flag, 1)
    g.copy_via(cell, spare, carry)
    with g.loop(spare):
        g.clear(spare)
        g.add(flag, -1)
        g.add(cell, -1)
    with g.loop(flag):
        g.add(flag, -1)
        g.add(cell, 9)
        g.add(carry, 1)


def mark_multiples():
    """The body of the walk over the low records: on a prime, a packet of
    the countdown to the next multiple and the period goes up to the far
    end, and a walk on away comes back."""
    g.add(sr(0, "t"), 1)
    g.copy_via(sr(0, "composite"), sr(0, "u"), sr(0, "countdown"))
    g.move(sr(0, "u"), {sr(0, "t"): -1})
    with g.loop(sr(0, "t")):
        g.add(sr(0, "t"), -1)
        g.clear(sr(0, "away"))
        g.copy_via(sr(0, "index"), sr(0, "period"), sr(0, "u"))
        g.copy_via(sr(0, "index"), sr(0, "countdown"), sr(0, "u"))
        g.add(sr(0, "countdown"), 1)
        with sieve.walk(sr(0, "mark")):
            count_down()
        # On the far end, whatever record the walk began on.
        g.clear(sr(0, "countdown"))
        g.clear(sr(0, "period"))
        sieve.step(False)
        sieve.seek(sr(0, "away"), False)
        g.add(sr(0, "away"), 1)
        g.at(sr(0, "t"))


def count_down():
    """The body of the marking walk: the packet a record on; the record
    is a multiple when its countdown ends."""
    g.add(sr(0, "countdown"), -1)
    g.add(sr(0, "t"), 1)
    g.copy_via(sr(0, "countdown"), sr(0, "u"), sr(0, "started"))
    with g.loop(sr(0, "u")):
        g.clear(sr(0, "u"))
        g.add(sr(0, "t"), -1)
    with g.loop(sr(0, "t")):
        g.add(sr(0, "t"), -1)
        g.clear(sr(0, "composite"))
        g.add(sr(0, "composite"), 1)
        g.copy_via(sr(0, "period"), sr(0, "countdown"), sr(0, "u"))
    g.move(sr(0, "countdown"), {sr(1, "countdown"): 1})
    g.move(sr(0, "period"), {sr(1, "period"): 1})


def write_number():
    """The body's output of the packet's number, without leading zeros."""
    for place in ("e3", "e2", "e1", "e0"):
        # started, or the digit is not 0 (the cell not 9), or the last one
        if place != "e0":
            g.add(sr(0, "t"), 9)
            g.copy_via(sr(0, place), sr(0, "u"), sr(0, "countdown"))
            g.move(sr(0, "u"), {sr(0, "t"): -1})
            with g.loop(sr(0, "t")):
                g.clear(sr(0, "t"))
                g.clear(sr(0, "started"))
                g.add(sr(0, "started"), 1)
        else:
            g.clear(sr(0, "started"))
            g.add(sr(0, "started"), 1)
        g.copy_via(sr(0, "started"), sr(0, "t"), sr(0, "u"))
        with g.loop(sr(0, "t")):
            g.add(sr(0, "t"), -1)
            g.add(sr(0, "u"), ord("9"))
            g.copy_via(sr(0, place), sr(0, "period"), sr(0, "countdown"))
            g.move(sr(0, "period"), {sr(0, "u"): -1})
            g.output(sr(0, "u"))
            g.clear(sr(0, "u"))
    g.clear(sr(0, "started"))


def sieve_primes():
    for index in range(SIEVE):
        g.add(sr(index, "mark"), 1)
        g.add(sr(index, "away"), 1)
    g.add(sr(0, "composite"), 1)
    g.add(sr(1, "composite"), 1)
    low = 2
    while (low + 1) ** 2 < SIEVE:
        low += 1
    for index in range(low, 1, -1):
        g.add(sr(index, "low"), 1)
        g.add(sr(index, "index"), index)
    g.at(sr(2, "low"))
    g.pointer = sr(0, "low")
    with sieve.walk(sr(0, "low")):
        mark_multiples()
    g.pointer = sr(low + 1, "low")
    sieve.seek(sr(low + 1, "mark"), False)
    g.pointer = sieve.start()
    # The primes, PRIMES_A_LINE a line.
    for place in ("e0", "e1", "e2", "e3"):
        g.add(sr(0, place), 9)
    g.add(sr(0, "column"), PRIMES_A_LINE)
    with sieve.each_up():
        g.copy_via(sr(0, "composite"), sr(0, "u"), sr(0, "t"))
        g.add(sr(0, "t"), 1)
        g.move(sr(0, "u"), {sr(0, "t"): -1})
        with g.loop(sr(0, "t")):
            g.add(sr(0, "t"), -1)
            write_number()
            g.add(sr(0, "column"), -1)
            g.add(sr(0, "t"), 1)
            g.copy_via(sr(0, "column"), sr(0, "u"), sr(0, "started"))
            with g.loop(sr(0, "u")):
                g.clear(sr(0, "u"))
                g.add(sr(0, "t"), -1)
                g.add(sr(0, "u"), ord(" "))
                g.output(sr(0, "u"))
                g.clear(sr(0, "u"))
            with g.loop(sr(0, "t")):
                g.add(sr(0, "t"), -1)
                g.add(sr(0, "column"), PRIMES_A_LINE)
                write_line_end(sr(0, "u"))
        # The packet goes on to the next record, one more.
        count_up(sr(0, "e0"), sr(0, "u"), sr(0, "t"), sr(0, "started"))
        for lower, upper in (("e0", "e1"), ("e1", "e2"), ("e2", "e3")):
            with g.loop(sr(0, "started")):
                g.add(sr(0, "started"), -1)
                count_up(sr(0, upper), sr(0, "u"), sr(0, "t"), sr(0, "countdown"))
            g.move(sr(0, "countdown"), {sr(0, "started"): 1})
        g.clear(sr(0, "started"))
        for place in ("e0", "e1", "e2", "e3", "column"):
            g.move(sr(0, place), {sr(1, place): 1})
    write_line_end(sr(SIEVE, "t"))


load_text()
reversed_words()
sort_text()
bars()
sieve_primes()
sys.stdout.write(g.text())
