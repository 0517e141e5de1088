"""Rows of records on top of bfgen: the shape in which a compiler from a
higher language keeps its numbers. A row is COUNT records of WIDTH cells
each; field 0 of a record is its marker, 1 in every record of the row and
0 in the record just before and just after it (the two ends). Code walks a
row with strided scans such as [>>>>>>>>>] and with loops whose body works
on one record and then steps to the next; after a walk the pointer stands
on an end, whose place the generator knows.

Record bodies are written against record 0: the generator pretends the
pointer is there, so cells of the record are rec(0, field) and those of its
neighbours rec(1, field) and rec(-1, field). A body may use only the cells
of its own record and its neighbours, never the fixed cells of the program.
"""

from contextlib import contextmanager

MARK = 0


class Row:
    def __init__(self, g, fields, count):
        """fields: the names of the cells of a record, the marker first."""
        self.g = g
        self.field = {name: index for index, name in enumerate(fields)}
        self.width = len(fields)
        self.count = count
        # The start end, then the records, then the far end.
        self.base = g.next_free + self.width
        g.next_free += self.width * (count + 2)
        # Leaving the far end for a cell below it walks back down first,
        # so that no code crosses the row in one long move.
        plain_at = g.at

        def at(cell):
            if self.near_far_end(g.pointer) and cell < self.rec(self.count - 1, 0):
                plain_at(self.end())
                self.scan_down()
            elif self.in_far_end(cell) and not self.near_far_end(g.pointer):
                plain_at(self.start())
                self.scan_up()
            plain_at(cell)

        g.at = at

    def near_far_end(self, cell):
        """In the far end or the last record."""
        return self.rec(self.count - 1, 0) <= cell < self.end() + self.width

    def in_far_end(self, cell):
        return self.end() <= cell < self.end() + self.width

    def rec(self, index, field):
        if isinstance(field, str):
            field = self.field[field]
        return self.base + index * self.width + field

    def start(self):
        return self.rec(-1, MARK)

    def end(self):
        return self.rec(self.count, MARK)

    def mark(self):
        """Sets every marker; straight code, run once at the start."""
        for index in range(self.count):
            self.g.add(self.rec(index, MARK), 1)

    def set_bits(self, field, value):
        """Writes value into field, one bit a record, lowest in record 0,
        as two's complement of COUNT bits; straight code."""
        value %= 1 << self.count
        for index in range(self.count):
            if value >> index & 1:
                self.g.add(self.rec(index, field), 1)

    # Walks. The generator takes each record reached for record 0.
    def step(self, upwards=True):
        self.g.emit((">" if upwards else "<") * self.width)

    def seek(self, cell, upwards=True):
        """From the pointer's record on, a record at a time, while cell
        (as record 0 sees it) is not 0."""
        self.g.at(cell)
        self.g.emit("[")
        self.step(upwards)
        self.g.emit("]")

    @contextmanager
    def walk(self, cell, upwards=True):
        """While cell is not 0: the body on the record, then a record on."""
        g = self.g
        g.at(cell)
        g.emit("[")
        yield
        g.at(cell)
        self.step(upwards)
        g.emit("]")

    # Walks from one end of the row to the other.
    def ends(self, upwards):
        """The end a walk starts on and the end it stops on."""
        if upwards:
            return self.start(), self.end()
        return self.end(), self.start()

    @contextmanager
    def each(self, upwards):
        """The body runs on every record in turn, from record 0 up from
        the start end, or from the last record down from the far end."""
        first, last = self.ends(upwards)
        self.g.at(first)
        self.step(upwards)
        self.g.pointer = self.rec(0, MARK)
        with self.walk(self.rec(0, MARK), upwards):
            yield
        self.g.pointer = last

    def each_up(self):
        return self.each(True)

    def each_down(self):
        return self.each(False)

    def scan(self, upwards):
        """From one end to the other without work."""
        first, last = self.ends(upwards)
        self.g.at(first)
        self.step(upwards)
        self.g.pointer = self.rec(0, MARK)
        self.seek(self.rec(0, MARK), upwards)
        self.g.pointer = last

    def scan_up(self):
        self.scan(True)

    def scan_down(self):
        self.scan(False)

    def home(self):
        """To the start end from whichever end the pointer is on."""
        if self.in_far_end(self.g.pointer):
            self.g.at(self.start())

    # Work on one record, for bodies. Fields hold small values; scratch
    # fields hold 0 before and after; moves and copies are bfgen's.
    def flip(self, bit, scratch):
        """bit = 1 - bit for a 0-or-1 cell."""
        g = self.g
        g.add(scratch, 1)
        g.move(bit, {scratch: -1})
        g.move(scratch, {bit: 1})

    def keep_bit(self, bit, carry_out, scratch, spare):
        """bit holds 0 to 255: leaves its lowest bit in bit and adds the
        rest, halved, to carry_out."""
        g = self.g
        g.move(bit, {spare: 1})
        with g.loop(spare):
            g.add(spare, -1)
            g.add(scratch, 1)
            # At most once: bit is 0 or 1 here.
            with g.loop(bit):
                g.add(bit, -1)
                g.add(scratch, -1)
                g.add(carry_out, 1)
            with g.loop(scratch):
                g.add(scratch, -1)
                g.add(bit, 1)

    # Whole-row steps.
    def at_end(self, field):
        self.g.at(self.rec(self.count, field))

    @contextmanager
    def if_far(self, field):
        """Runs the body at most once, when field of the far end is not 0;
        the body clears it and ends on the start end. The pointer then
        stands on field of the start end when the body ran, of the far end
        when it did not; the generator takes it for the start end. An
        if_far straight after, on a field that holds 0 in the start end,
        still tests the far end, so two of them make an if and else."""
        g = self.g
        if self.in_far_end(g.pointer):
            g.at(self.rec(self.count, field))
        else:
            g.at(self.rec(-1, field))
        g.pointer = self.rec(self.count, field)
        g.emit("[")
        yield
        g.at(self.rec(-1, field))
        g.emit("]")

    def clear(self, *fields):
        self.home()
        with self.each_up():
            for field in fields:
                self.g.clear(self.rec(0, field))

    def move_field(self, source, target):
        self.home()
        with self.each_up():
            self.g.move(self.rec(0, source), {self.rec(0, target): 1})


class Binary(Row):
    """A row that holds numbers of COUNT bits, one bit of each number a
    record, the lowest in record 0; arithmetic is modulo 2**COUNT. Needs
    the scratch fields carry, temp and spare."""

    def copy_field(self, source, target):
        self.home()
        with self.each_up():
            self.g.copy_via(self.rec(0, source), self.rec(0, target), self.rec(0, "spare"))

    def carry_into(self, target):
        """The body's tail: target += carry, then target keeps its lowest
        bit and the rest goes on to the next record's carry."""
        r = self.rec
        self.g.move(r(0, "carry"), {r(0, target): 1})
        self.keep_bit(r(0, target), r(1, "carry"), r(0, "temp"), r(0, "spare"))

    def add(self, source, target, keep_carry=None):
        """target += source; the carry out of the top goes into field
        keep_carry of the far end, or is dropped."""
        self.home()
        with self.each_up():
            self.g.copy_via(self.rec(0, source), self.rec(0, target), self.rec(0, "spare"))
            self.carry_into(target)
        self.end_carry(keep_carry)

    def subtract(self, source, target, result):
        """result = target - source (result holds 0 before); the far end's
        carry is left 1 when target >= source, 0 when it borrowed."""
        r = self.rec
        self.home()
        self.g.add(r(0, "carry"), 1)
        with self.each_up():
            self.g.copy_via(r(0, target), r(0, result), r(0, "spare"))
            self.g.add(r(0, result), 1)
            self.g.copy_via(r(0, source), r(0, "temp"), r(0, "spare"))
            self.g.move(r(0, "temp"), {r(0, result): -1})
            self.carry_into(result)

    def negate(self, field):
        """field = -field: every bit flipped, then 1 added."""
        r = self.rec
        self.home()
        self.g.add(r(0, "carry"), 1)
        with self.each_up():
            self.flip(r(0, field), r(0, "temp"))
            self.carry_into(field)
        self.end_carry(None)

    def end_carry(self, keep):
        g = self.g
        carry = self.rec(self.count, "carry")
        if keep is None:
            g.clear(carry)
        else:
            self.g.move(carry, {self.rec(self.count, keep): 1})

    def shift_down(self, *fields):
        """Each field halved: bit k takes bit k+1, the lowest bit is
        dropped and the top one takes that field of the far end."""
        self.home()
        with self.each_up():
            for field in fields:
                self.g.clear(self.rec(0, field))
                self.g.move(self.rec(1, field), {self.rec(0, field): 1})

    def shift_up(self, field):
        """field doubled; the top bit goes into that field of the far end,
        which the next shift_up clears."""
        self.at_end(field)
        self.g.clear(self.rec(self.count, field))
        with self.each_down():
            self.g.move(self.rec(0, field), {self.rec(1, field): 1})

    def top_bit_to_start(self, field):
        """Copies the top bit of field into the temp cell of the start end,
        carrying it down the row."""
        r = self.rec
        top = self.count
        self.at_end(MARK)
        self.g.copy_via(r(top - 1, field), r(top, "temp"), r(top, "spare"))
        self.temp_home()

    def temp_home(self):
        """Carries the far end's temp cell down to the start end's."""
        r = self.rec
        with self.each_down():
            self.g.move(r(1, "temp"), {r(0, "temp"): 1})
        self.g.move(r(0, "temp"), {r(-1, "temp"): 1})

    def count_ones(self, field):
        """Leaves the number of 1 bits of field in the start end's temp."""
        r = self.rec
        self.home()
        with self.each_up():
            self.g.copy_via(r(0, field), r(1, "carry"), r(0, "spare"))
            self.g.move(r(0, "carry"), {r(1, "carry"): 1})
        self.g.move(r(self.count, "carry"), {r(self.count, "temp"): 1})
        self.temp_home()
