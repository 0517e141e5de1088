"""Caskel against a literal byte-at-a-time model of its command loop, on
random programs in every dialect, with and without the cell dump, with
the machine code and without it.

    differential.py [count [seed]]

The programs are made of the loops that real programs run: rows of
records walked by strided scans and by loops that work on a record and
step to the next, loops that run at most once, copy and multiply loops
at any offset, loops that step their cell by the same amount in each pass
and add to, clear and set cells around it, nested and in delays, walks
that reach cell 0 or run over the end of the tape, nesting past the loop
limit and brackets without their partner.

The model matches no brackets ahead: it keeps the loop stack, scans
forward over skipped loops and grows the tape cell by cell, so that any
shortcut of caskel that changes an observable result shows up as a
difference. Programs that the model cannot finish within its step budget,
or whose break prompts would dump too many cells, are left out; at least
three quarters of them must be left. `~` of extended mode (random) and
`;` of Type III (a key from the terminal) are never generated."""

import concurrent.futures
import os
import random
import sys

from casetest import Case, check, report, run
from caskelcase import test_build

STEP_BUDGET = 60000
# At least this share of the programs must finish within the budget, so
# that the test cannot pass having compared next to nothing.
FINISHING_FLOOR = 0.75
DUMP_BUDGET = 100000  # cells
TAPE_STEP = 2048
LOOP_LIMIT = 32

SWAP = {ord(a): ord(b) for a, b in ["+-", "-+", "<>", "><", "[]", "][", ".,", ",."]}


class Stop(Exception):
    pass


class Model:
    def __init__(self, text, stdin, mode, reverse, debug):
        if reverse:
            text = bytes(SWAP.get(b, b) for b in text)
        self.text, self.stdin, self.mode, self.debug = text, stdin, mode, debug
        self.reverse = reverse
        self.out = bytearray()
        self.cells = [0] * TAPE_STEP
        self.p = self.highest = 0
        self.storage = 0
        self.read = 0
        self.dumped = 0

    def getchar(self):
        if self.read < len(self.stdin):
            self.read += 1
            return self.stdin[self.read - 1]
        return 255

    def error(self, position, what):
        self.out += b"Runtime error (%d): %s" % (position, what)
        raise Stop

    def dump(self):
        self.dumped += self.highest + 1
        if self.dumped > DUMP_BUDGET:
            raise TimeoutError
        for i in range(self.highest + 1):
            if i % 4 == 0:
                self.out += b"\n"
            if i == 0 and self.mode > 1:
                self.out += b"Storage: %03d ###\n" % self.storage
            self.out += b"% 4d: %03d ### " % (i, self.cells[i])
        self.out += b"\n"

    def run(self):
        try:
            self.loop()
        except Stop:
            pass
        if self.debug:
            self.dump()
        return bytes(self.out)

    def loop(self):
        text, n, mode = self.text, len(self.text), self.mode
        stack = []
        at = steps = 0
        no_end = b"no matching '['\n" if self.reverse else b"no matching ']'\n"
        no_start = b"no matching ']'\n" if self.reverse else b"no matching '['\n"
        while at < n:
            steps += 1
            if steps > STEP_BUDGET:
                raise TimeoutError
            c = chr(text[at])
            cells, p = self.cells, self.p
            if c == "+":
                cells[p] = (cells[p] + 1) & 255
            elif c == "-":
                cells[p] = (cells[p] - 1) & 255
            elif c == ".":
                self.out.append(cells[p])
            elif c == ",":
                cells[p] = self.getchar()
            elif c == ">":
                self.p += 1
                if self.p == len(cells):
                    cells.extend([0] * TAPE_STEP)
                self.highest = max(self.highest, self.p)
            elif c == "<":
                if p == 0:
                    self.error(at, b"cell index out of range (<0)\n")
                self.p -= 1
            elif c == "[":
                if cells[p] != 0:
                    if len(stack) == LOOP_LIMIT:
                        self.error(at, b"loop limit exceeded (32)\n")
                    stack.append(at)
                else:
                    depth = 1
                    while depth:
                        at += 1
                        if at >= n:
                            self.error(n, no_end)
                        depth += {ord("]"): -1, ord("["): 1}.get(text[at], 0)
            elif c == "]":
                if not stack:
                    self.error(at, no_start)
                if cells[p] != 0:
                    at = stack[-1]
                else:
                    stack.pop()
            elif mode:
                at = self.dialect(c, at)
            at += 1

    def dialect(self, c, at):
        """Carries out a dialect command; gives the last position it consumed."""
        cells, p, mode, s = self.cells, self.p, self.mode, self.storage
        text, n = self.text, len(self.text)
        if c == "@":
            raise Stop
        if c == "#" and mode in (1, 4):
            while at < n - 1 and text[at] not in (10, 13):
                at += 1
            while at < n - 1 and text[at] in (10, 13) and text[at + 1] in (10, 13):
                at += 1
        elif mode == 1:
            if c == "|":
                cells[p] = 0
            elif c == "_":
                self.p = 0
            elif c == "%":
                self.out += b"%d" % cells[p]
            elif c == "/" and cells[p] != 0:
                while True:
                    at += 1
                    if at >= n:
                        self.error(n, b"no matching ':'\n")
                    if text[at] == ord(":"):
                        break
            elif c == "?":
                self.out += b"\nBREAK BREAK BREAK BREAK BREAK BREAK BREAK\n"
                self.dump()
                self.out += b"Current cell: %d\n" % self.p
                self.out += b"Enter to continue, 'q'+Enter to interrupt: "
                if self.getchar() == ord("q"):
                    self.out += b"Interrupted.\n"
                    raise Stop
        elif c == "$":
            self.storage = cells[p]
        elif c == "!":
            cells[p] = s
        elif c == "}":
            cells[p] >>= 1
        elif c == "{":
            cells[p] = (cells[p] << 1) & 255
        elif c == "~":
            cells[p] ^= 255
        elif c == "^":
            cells[p] ^= s
        elif c == "&":
            cells[p] &= s
        elif c == "|":
            cells[p] |= s
        elif mode >= 3 and c == "_":
            cells[p] = (cells[p] - s) & 255
        elif mode >= 3 and c == "*":
            cells[p] = (cells[p] * s) & 255
        elif mode >= 3 and c == "=":
            cells[p] = (cells[p] + s) & 255
        elif mode >= 3 and c == "/":
            if s == 0:
                self.error(at, b"division by zero\n")
            cells[p] //= s
        elif mode == 4 and c == ":":
            self.out += b"%d" % cells[p]
        elif mode == 4 and c == "'":
            if at == n - 1:
                self.error(at, b"no character following a '\n")
            at += 1
            cells[p] = text[at]
        return at


DIALECT = {0: "", 1: "@|#_%/:?", 2: "@$!}{~^&|", 3: "@$!}{~^&|_*=/", 4: "@$!}{~^&|_*=/#:'"}
OPTIONS = [([], 0, False), (["-e"], 1, False), (["-rf"], 0, True), (["-rf", "-e"], 1, True),
           (["-x"], 2, False), (["-x2"], 3, False), (["-x3"], 4, False)]
# What the dialect bytes after a `#` comment or a `'` data byte may be:
# brackets there are matched by the forward scan but not by the commands.
AFTER_COMMENT = ["x\n", "+", "[", "]\r\n\n", "", "a\r"]


def moves(count):
    return (">" if count > 0 else "<") * abs(count)


class Shape:
    """What a program's loops work on: rows of records of `width` cells,
    each led by a marker cell; a zero marker ends a row."""

    def __init__(self, rng, mode):
        self.rng, self.extra = rng, DIALECT[mode]
        self.blocks = mode == 1  # extended mode's `/` ... `:`
        self.width = rng.choice([1, 2, 3, 3, 4, 5, 6, 9, 9])

    def stride(self):
        return self.width if self.rng.random() < 0.8 else self.rng.randint(1, 9)

    def changes(self):
        return self.rng.choice("+-") * self.rng.randint(1, 5)

    def dialect(self):
        command = self.rng.choice(self.extra)
        if command in "#'":
            command += self.rng.choice(AFTER_COMMENT)
        return command

    def visit(self, depth, reach):
        """Work at a few cells within `reach` of here, and back here."""
        out, at = [], 0
        for _ in range(self.rng.randint(1, 3)):
            offset = self.rng.randint(-reach, reach)
            out.append(moves(offset - at))
            at = offset
            r = self.rng.random()
            if r < 0.5:
                out.append(self.changes())
            elif r < 0.6:
                out.append(self.rng.choice(".,"))
            elif r < 0.7 and self.extra:
                out.append(self.dialect())
            elif depth < 6:
                out.append(self.loop(depth + 1))
        return "".join(out) + moves(-at)

    def multiply(self):
        """A copy or multiply loop at any offset, counting down or up, its
        own change anywhere in the body."""
        rng = self.rng
        terms = [(rng.randint(-2 * self.width - 2, 2 * self.width + 2),
                  rng.choice("+-") * rng.randint(1, 4)) for _ in range(rng.randint(1, 3))]
        own = rng.choice(["-", "-", "+", "--"])
        place = rng.randint(0, len(terms))
        out, at = [], 0
        for index, (offset, change) in enumerate(terms):
            if index == place:
                out.append(moves(-at) + own)
                at = 0
            if offset == 0:
                offset = 1
            out.append(moves(offset - at) + change)
            at = offset
        out.append(moves(-at) + (own if place == len(terms) else ""))
        return "[" + "".join(out) + "]"

    def counted(self, depth):
        """A loop whose passes step its cell by the same amount, odd or even,
        and add to, clear or set cells on both sides, with inner loops of
        its kind that run a number of passes set just before them or
        whatever their cell holds: the nests and delays that fold."""
        rng = self.rng
        reach = 2 * self.width + 2
        out, at = [], 0
        for _ in range(rng.randint(1, 4)):
            offset = rng.randint(-reach, reach) or 1
            out.append(moves(offset - at))
            at = offset
            r = rng.random()
            if r < 0.3:
                out.append(self.changes())
            elif r < 0.5:  # a clear, by an odd step
                out.append(rng.choice(["[-]", "[+]", "[---]"]))
            elif r < 0.7:  # a set
                out.append("[-]" + self.changes())
            elif r < 0.9 and depth < 4:
                inner = self.counted(depth + 1)
                if rng.random() < 0.6:
                    inner = "[-]" + "+" * rng.randint(0, 12) + inner
                else:  # a count for the next pass, which its first may lack
                    inner += rng.choice(["", "+", "+++"])
                out.append(inner)
            else:
                out.append(self.multiply())
        step = rng.choice(["-", "-", "+", "--", "+++", "----", "-----", "++++++"])
        body = "".join(out) + moves(-at)
        return "[" + (step + body if rng.random() < 0.5 else body + step) + "]"

    def loop(self, depth):
        """A loop of one of the shapes that the programs people run are made of."""
        rng, width = self.rng, self.width
        r = rng.random()
        if r < 0.12:
            return self.counted(depth)
        r = rng.random()
        if r < 0.2:  # a strided scan
            return "[" + moves(self.stride() * rng.choice([1, -1])) + "]"
        if r < 0.4:  # work on a record, then a step to the next or the one before
            body = self.visit(depth, width)
            step = moves(self.stride() * rng.choice([1, 1, -1]))
            return "[" + rng.choice(["", "-"]) + body + step + "]"
        if r < 0.55:  # runs at most once: the body walks, then clears a cell
            body = self.chunk(depth + 1, rng.randint(1, 6))
            clear = rng.choice(["[-]", "[-]", "[+]"])
            if self.blocks and rng.random() < 0.3:  # unless a block skips that
                clear = "/" + clear + ":"
            return "[" + body + clear + "]"
        if r < 0.7:
            return self.multiply()
        if r < 0.75:  # a walk left that may reach cell 0
            return rng.choice(["[<]", "[-<]", "[" + "<" * width + "]", "[<+<-]"])
        if r < 0.8:  # copies its input until the input ends
            return ",+[-.,+]"
        if r < 0.9:  # counts down, works at the cells around and comes back
            return "[-" + self.visit(depth, 2 * width) + "]"
        # a loop that counts down with anything inside
        return "[-" + self.chunk(depth + 1, rng.randint(1, 8)) + "]"

    def row(self, returns=False):
        """Markers and data for a row of records from here, then maybe back
        (always when `returns`)."""
        rng, width = self.rng, self.width
        count = rng.randint(1, 12)
        record = []
        for _ in range(count):
            record.append(rng.choice("+-") * rng.randint(1, 4))
            for _ in range(width - 1):
                record.append(">" + rng.choice(["", "", "+", "--", "+++"]))
            record.append(">")
        back = moves(-width * count)
        if not returns:
            back = rng.choice([back, "<" * width + "[" + "<" * width + "]", ""])
        return "".join(record) + back

    def chunk(self, depth, length):
        rng, out = self.rng, []
        while len(out) < length:
            r = rng.random()
            if r < 0.25:
                out.append(self.changes())
            elif r < 0.4:
                out.append(moves(rng.choice([1, 1, -1]) * rng.choice([1, 2, self.width])))
            elif r < 0.45:
                out.append(rng.choice(".,"))
            elif r < 0.7 and depth < 8:
                out.append(self.loop(depth))
            elif r < 0.75:
                out.append(self.row())
            elif r < 0.8 and self.extra:
                out.append(self.dialect())
            elif r < 0.81:  # brackets that may stay unmatched, stray bytes
                out.append(rng.choice(["x", "]", "[", " ", "\n", "[[", "]]", "\r\n"]))
            else:
                out.append(rng.choice(["[-]", "[+]", "+", "-", ">"]))
        return "".join(out)


def make_program(rng):
    """A random program, now and then with a feature that stresses a limit."""
    options, mode, reverse = rng.choice(OPTIONS)
    shape = Shape(rng, mode)
    # Most programs start a few cells in, so that they do not all fail at
    # their first step left; some start close to the end of the first tape.
    start = rng.choice([0, 4, 9, 16, 30, 30, 60, 60, rng.randint(2000, 2047)])
    text = ">" * start + shape.row() + shape.chunk(0, rng.randint(1, 30))
    r = rng.random()
    if r < 0.08:  # deep nesting up to and past the loop limit
        deep = rng.randint(29, 34)
        inner = shape.chunk(4, 6)
        text = "+" * rng.randint(1, 2) + ("[" + shape.row(True)) * deep + inner + "]" * deep + text
    elif r < 0.12:  # past the first tape end
        far = rng.choice([rng.randint(2040, 2060), rng.randint(4090, 4100)])
        text = shape.chunk(0, 5) + ">" * far + text
    elif r < 0.16:  # a row that runs over the tape end, walked both ways
        text = ">" * rng.randint(2030, 2047) + shape.row() + shape.chunk(0, 8) + text
    elif r < 0.2:  # near an end of the first tape, a repeating loop whose copy
        # loop reaches further than the loop moves
        at = rng.randint(0, 3)
        body = moves(at) + shape.changes() + shape.multiply() + moves(-at)
        near = rng.choice([rng.randint(0, 8), rng.randint(2036, 2047)])
        text = ">" * near + "+" * rng.randint(1, 5) + "[-" + body + "]" + text
    elif r < 0.24:  # a repeating loop that changes more cells than a few
        width = rng.randint(6, 12)
        body = "".join(">" + rng.choice("+-") * rng.randint(1, 3) for _ in range(width))
        text = "+" * rng.randint(1, 30) + "[-" + body + "[-<+>]" + "<" * width + "]" + text
    if reverse:
        text = text.translate(str.maketrans("+-<>[].,", "-+><][,."))
    debug = rng.random() < 0.5
    stdin = bytes(rng.randrange(256) for _ in range(rng.randint(0, 6)))
    if mode == 1 and rng.random() < 0.5:
        stdin = rng.choice([b"\n", b"q\n", b"x\nq\n", b"\n\n\n"]) + stdin
    return text.encode("latin-1"), stdin, options + (["-d"] if debug else []), mode, reverse, debug


# Programs at the edges of the tape that every run compares too, with the
# cell dump: moves, scans and folded loops that reach cell 0 or pass it,
# and the tape's growth under each way of moving right.
EDGES = [
    ("a scan left from cell 0", "+[<]"),
    ("a segment behind a loop that reaches left of cell 0", ">>>>[-]<<<<<<<<+"),
    ("a scan left that stops at cell 0", ">+>+>+[<]+."),
    ("a strided scan left that steps over cell 0", "+>>>+>>>+[<<<]"),
    ("a copy loop at cell 0 that reaches cell -1", "+[<+>-]"),
    ("a copy loop that reaches cell 0 exactly, in a loop", ">+++[>+[<<+>>-]<-]<."),
    ("a walk left whose copy loop passes cell 0 on its third pass",
     ">>>>>>+[[<<<+>>>-]<<+]"),
    ("a walk right over the tape's end", ">" * 2047 + "+>+>+"),
    ("a scan right over the tape's end", ">" + "+>" * 2050 + "<" * 2050 + "[>]+"),
    ("a strided scan right over the tape's end", "+" + ">>>+" * 700 + "<" * 2100 + "[>>>]+"),
    ("a copy loop that reaches over the tape's end", ">" * 2046 + "+[>>>+<<<-]"),
    ("a loop whose passes walk right over the tape's end",
     "+" * 18 + "[[-" + ">" * 120 + "+" + "<" * 120 + "]" + ">" * 120 + "-]"),
]

# The two ways caskel runs the ops: with machine code, made for every loop
# at its first pass that goes back (the installed program waits until a
# loop is hot, which few of these programs reach), and as on processors
# without machine code.
PATHS = [("machine code", test_build(), ["--eager-machine-code"]),
         ("instructions", test_build(), ["--instructions"])]


def run_program(path, generated):
    """Runs one generated program on one path; the problems, if any."""
    name, prog, switches = path
    number, text, stdin, args, expected = generated
    case = Case(name, args=[*switches, *args, "p.b"], stdin=stdin, files={"p.b": text},
                stdout=expected, timeout=5)
    problems = check(case, run(prog, case.args, stdin, case.files, timeout=case.timeout))
    if problems:
        problems.insert(0, "  program %s: %s, input %r\n    %r" % (
            number, " ".join([os.path.basename(prog), *case.args]), stdin, text))
    return problems


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1500
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rng = random.Random(seed)
    generated = []
    for number in range(count):
        text, stdin, args, mode, reverse, debug = make_program(rng)
        try:
            expected = Model(text, stdin, mode, reverse, debug).run()
        except TimeoutError:
            continue
        generated.append((number, text, stdin, args, expected))
    print("%d of %d random programs finish in the model (seed %d)" % (
        len(generated), count, seed))
    if len(generated) < FINISHING_FLOOR * count:
        print("FAIL fewer than %d programs to compare" % (FINISHING_FLOOR * count))
        sys.exit(1)
    edges = [(name, text.encode(), b"", ["-d"], Model(text.encode(), b"", 0, False, True).run())
             for name, text in EDGES]
    # One line of the report for each set of options and path, and one for
    # the edges of the tape on each path.
    groups = {}
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        for path in PATHS:
            for one in generated:
                name = "%s, %s" % (" ".join(one[3]) or "plain", path[0])
                groups.setdefault(name, []).append(pool.submit(run_program, path, one))
            for one in edges:
                name = "edges of the tape, %s" % path[0]
                groups.setdefault(name, []).append(pool.submit(run_program, path, one))

    def outcomes():
        for name in sorted(groups):
            failing = [future.result() for future in groups[name] if future.result()]
            lines = [line for problems in failing[:3] for line in problems]
            if len(failing) > 3:
                lines.append("  and %d more programs" % (len(failing) - 3))
            yield "%s: %d programs" % (name, len(groups[name])), lines

    report(outcomes())


if __name__ == "__main__":
    main()
