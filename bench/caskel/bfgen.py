"""A small macro assembler for Brainfuck: named cells at fixed places,
structured loops and conditionals, and a few arithmetic helpers. The
benchmark programs are written with it; every helper leaves the cell
pointer where the generator knows it, so loops stay balanced."""

from contextlib import contextmanager


class Program:
    def __init__(self, first_free=0):
        self.code = []
        self.pointer = 0
        self.next_free = first_free
        self.free_temps = []

    # Cells.
    def cell(self):
        if self.free_temps:
            return self.free_temps.pop()
        self.next_free += 1
        return self.next_free - 1

    def cells(self, count):
        return [self.cell() for _ in range(count)]

    @contextmanager
    def temps(self, count):
        """Scratch cells that hold 0 before and after use."""
        taken = [self.cell() for _ in range(count)]
        yield taken if count > 1 else taken[0]
        self.free_temps.extend(reversed(taken))

    # Commands.
    def emit(self, text):
        self.code.append(text)

    def at(self, cell):
        step = cell - self.pointer
        self.emit(">" * step if step > 0 else "<" * -step)
        self.pointer = cell

    def add(self, cell, amount):
        """Adds a signed amount; written without wrapping, so that a program
        that keeps its cells within 0 to 255 runs alike on 8-bit and on
        wider cells."""
        self.at(cell)
        self.emit("+" * amount if amount >= 0 else "-" * -amount)

    def clear(self, cell):
        self.at(cell)
        self.emit("[-]")

    def set(self, cell, value):
        self.clear(cell)
        self.add(cell, value)

    def output(self, cell):
        self.at(cell)
        self.emit(".")

    def input(self, cell):
        self.at(cell)
        self.emit(",")

    def write(self, text, scratch):
        """Writes fixed text through one cell that holds 0 before and after."""
        value = 0
        for char in text:
            self.add(scratch, ord(char) - value)
            self.output(scratch)
            value = ord(char)
        self.clear(scratch)

    @contextmanager
    def loop(self, cell):
        """while cell != 0; the body must leave the pointer where it found it."""
        self.at(cell)
        self.emit("[")
        yield
        self.at(cell)
        self.emit("]")

    # Moving values.
    def move(self, source, targets):
        """Adds source times factor to each target and clears source."""
        with self.loop(source):
            self.add(source, -1)
            for target, factor in targets.items():
                self.add(target, factor)

    def copy(self, source, target):
        """target += source, source kept."""
        with self.temps(1) as t:
            self.copy_via(source, target, t)

    def copy_via(self, source, target, scratch):
        """target += source through a scratch cell that holds 0."""
        self.move(source, {target: 1, scratch: 1})
        self.move(scratch, {source: 1})

    def negate(self, cell):
        with self.temps(1) as t:
            self.move(cell, {t: -1})
            self.move(t, {cell: 1})

    # Conditionals.
    @contextmanager
    def if_nonzero(self, cell):
        with self.temps(1) as t:
            self.copy(cell, t)
            with self.loop(t):
                yield
                self.clear(t)

    @contextmanager
    def if_flag(self, flag):
        """Runs once if flag (0 or 1) is 1 and clears flag."""
        with self.loop(flag):
            yield
            self.clear(flag)

    @contextmanager
    def if_zero(self, cell):
        with self.temps(1) as flag:
            self.add(flag, 1)
            with self.if_nonzero(cell):
                self.clear(flag)
            with self.if_flag(flag):
                yield

    def less_than(self, a, b, result):
        """result = 1 if a < b else 0, unsigned; a and b kept."""
        self.clear(result)
        with self.temps(3) as (ta, tb, none_left):
            self.copy(a, ta)
            self.copy(b, tb)
            with self.loop(tb):
                self.add(tb, -1)
                self.add(none_left, 1)
                with self.if_nonzero(ta):
                    self.add(ta, -1)
                    self.clear(none_left)
                with self.if_flag(none_left):
                    self.set(result, 1)
            self.clear(ta)

    def less_than_constant(self, a, constant, result):
        with self.temps(1) as c:
            self.add(c, constant)
            self.less_than(a, c, result)
            self.clear(c)

    def constant_less_than(self, constant, b, result):
        with self.temps(1) as c:
            self.add(c, constant)
            self.less_than(c, b, result)
            self.clear(c)

    @contextmanager
    def count_digit_up(self, digit, left):
        """A decimal digit one up, left being its countdown to the carry
        (10 minus the digit); the body, the carry, runs where the digit
        turns from 9 to 0."""
        self.add(digit, 1)
        self.add(left, -1)
        with self.if_zero(left):
            self.clear(digit)
            self.add(left, 10)
            yield

    def write_decimal(self, cell):
        """Writes the value of cell (0 to 255) in decimal, without leading
        zeros; cell kept. The digits are counted up one unit at a time."""
        with self.temps(7) as (units, ones, tens, hundreds, ones_left, tens_left, shown):
            self.copy(cell, units)
            self.add(ones_left, 10)
            self.add(tens_left, 10)
            with self.loop(units):
                self.add(units, -1)
                with self.count_digit_up(ones, ones_left):
                    with self.count_digit_up(tens, tens_left):
                        self.add(hundreds, 1)
            self.clear(ones_left)
            self.clear(tens_left)
            # A digit is shown once a digit before it, or itself, is not 0.
            for digit in (hundreds, tens):
                with self.if_nonzero(digit):
                    self.set(shown, 1)
                with self.if_nonzero(shown):
                    self.add(digit, ord("0"))
                    self.output(digit)
                self.clear(digit)
            self.clear(shown)
            self.add(ones, ord("0"))
            self.output(ones)
            self.clear(ones)

    def text(self, width=72):
        code = "".join(self.code)
        return "\n".join(code[i:i + width] for i in range(0, len(code), width)) + "\n"
