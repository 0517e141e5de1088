"""Caskel against a literal byte-at-a-time model of its command loop, on
random programs in every dialect, with and without the cell dump.

    differential.py [count [seed]]

The model matches no brackets ahead: it keeps the loop stack, scans
forward over skipped loops and grows the tape cell by cell, so that any
shortcut of caskel that changes an observable result shows up as a
difference. Programs that the model cannot finish within its step budget
are left out. `~` of extended mode (random) and `;` of Type III (a key
from the terminal) are never generated."""

import os
import random
import subprocess
import sys
import tempfile

from casetest import program

STEP_BUDGET = 60000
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

    def getchar(self):
        if self.read < len(self.stdin):
            self.read += 1
            return self.stdin[self.read - 1]
        return 255

    def error(self, position, what):
        self.out += b"Runtime error (%d): %s" % (position, what)
        raise Stop

    def dump(self):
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


def loop_body(rng, depth, extra):
    """A loop body that tends to end: moves that come back, a count down."""
    kind = rng.random()
    if kind < 0.25:  # a folded loop with its moves balanced
        parts, at = [], 0
        for _ in range(rng.randint(1, 3)):
            move = rng.randint(-3, 3)
            parts.append((">" if move > 0 else "<") * abs(move) + rng.choice("+-") * rng.randint(1, 3))
            at += move
        back = (">" if at < 0 else "<") * abs(at)
        return rng.choice(["-", "+", ""]) + "".join(parts) + back + rng.choice(["-", "-", "+", ""])
    if kind < 0.35:  # a scan
        return rng.choice([">", "<", ">>", "<<<", ">" * rng.randint(1, 40)])
    return "-" + chunk(rng, depth + 1, extra, rng.randint(1, 12))


def chunk(rng, depth, extra, length):
    out = []
    while len(out) < length:
        r = rng.random()
        if r < 0.35:
            out.append(rng.choice("+-") * rng.randint(1, 5))
        elif r < 0.55:
            out.append(rng.choice("<>") * rng.randint(1, 4))
        elif r < 0.6:
            out.append(rng.choice(".,"))
        elif r < 0.75 and depth < 40:
            body = loop_body(rng, depth, extra)
            balanced = rng.random() < 0.95
            out.append("[" + body + ("]" if balanced else ""))
        elif r < 0.8 and extra:
            out.append(rng.choice(extra))
            if extra and out[-1] in "#'":
                out.append(rng.choice(["x\n", "+", "[", "]\r\n\n", "", "a\r"]))
        elif r < 0.83:
            out.append(rng.choice(["[-]", "[+]", "[->+<]", "[->>+<<]", "[-<+>]", "[>]", "[<]"]))
        elif r < 0.85:
            out.append(rng.choice(["x", "]", "[", " ", "\n", "[[", "]]", "\r\n"]))
        else:
            out.append(rng.choice("+->"))
    return "".join(out)


def make_program(rng):
    """A random program, now and then with a feature that stresses a limit."""
    options, mode, reverse = rng.choice(OPTIONS)
    extra = DIALECT[mode]
    # Most programs start a few cells in, so that they do not all fail at
    # their first step left.
    text = ">" * rng.choice([0, 4, 8, 16]) + chunk(rng, 0, extra, rng.randint(1, 40))
    r = rng.random()
    if r < 0.08:  # deep nesting up to and past the loop limit
        deep = rng.randint(28, 36)
        text = "+" * rng.randint(0, 2) + "[" * deep + chunk(rng, 40, extra, 6) + "]" * deep + text
    elif r < 0.14:  # past the first tape end
        text = chunk(rng, 0, extra, 5) + ">" * rng.randint(2040, 2060) + text
    elif r < 0.18:  # a scan that runs over the tape end
        text = "+" * rng.randint(1, 3) + ">" * 2040 + "+[>+" + "]" + text
    elif r < 0.24:  # loops that run as one nested within each other
        text = "+" * rng.randint(1, 9) + "[>" + chunk(rng, 1, "", 4) + "[-<+>>+<]" * 2 + "<-]" + text
    elif r < 0.3:  # a repeating loop that changes more cells than a few
        width = rng.randint(6, 12)
        body = "".join(">" + rng.choice("+-") * rng.randint(1, 3) for _ in range(width))
        text = "+" * rng.randint(1, 30) + "[-" + body + "[-<+>]" + "<" * width + "]" + text
    if reverse:
        text = text.translate(str.maketrans("+-<>[].,", "-+><][,."))
    debug = rng.random() < 0.6
    stdin = bytes(rng.randrange(256) for _ in range(rng.randint(0, 6)))
    if mode == 1 and rng.random() < 0.5:
        stdin = rng.choice([b"\n", b"q\n", b"x\nq\n", b"\n\n\n"]) + stdin
    return text.encode("latin-1"), stdin, options + (["-d"] if debug else []), mode, reverse, debug


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 400
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    rng = random.Random(seed)
    caskel = os.path.abspath(program("caskel"))
    failures = ran = 0
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "p.b")
        for number in range(count):
            text, stdin, args, mode, reverse, debug = make_program(rng)
            try:
                expected = Model(text, stdin, mode, reverse, debug).run()
            except TimeoutError:
                continue
            ran += 1
            with open(source, "wb") as f:
                f.write(text)
            # Every other program runs without machine code, as on other processors.
            env = dict(os.environ, CASKEL_NO_MACHINE_CODE="1") if number % 2 else None
            try:
                got = subprocess.run([caskel, *args, source], input=stdin, capture_output=True,
                                     timeout=5, start_new_session=True, env=env)
            except subprocess.TimeoutExpired:
                got = subprocess.CompletedProcess(args, -1, b"(no end within 5 s)")
            if got.stdout != expected or got.returncode != 0:
                failures += 1
                if failures <= 5:
                    print("program %d differs: caskel %s %r, input %r%s" % (
                        number, " ".join(args), text, stdin, " (no machine code)" if env else ""))
                    print("  expected %r" % expected[:300])
                    print("  got      %r (exit %d)" % (got.stdout[:300], got.returncode))
    print("%d of %d programs run, %d differ" % (ran, count, failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
