"""tuskard: the C program that strov writes for tuskard.b has the expected shape.

Runs strov on the source the way the build does (inside the source folder)
and checks the prologue's cell index and output function, then sorts every
statement line into its kind and checks the number of each kind, the named
statements and the indentation by loop depth.
"""

import os
import re

from casetest import program, report, run

SOURCE_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

MOVE = r"(\+\+p|--p|p[+-]=\d+)"
ADD = r"(\+\+|--|[+-]=\d+)"
KINDS = [
    ("loop head", r"while \(c\[p\]\)"),
    ("loop end", r"\}"),
    ("set", r"c\[p\]=\d+;"),
    ("combined output", rf"CharOut\(c\[{MOVE}\]\);"),
    ("combined add", rf"c\[{MOVE}\]{ADD};"),
    ("add", rf"c\[p\]{ADD};"),
    ("move", rf"p{ADD};"),
]
EXPECTED_COUNTS = {"loop head": 12, "loop end": 12, "set": 1, "combined output": 2,
                   "combined add": 21, "add": 5, "move": 7}
CHAR_OUT = ["void CharOut(CELLTYPE value)", "{", "putchar(value);", "}", ""]


def kind_of(statement):
    for kind, pattern in KINDS:
        if re.fullmatch(pattern, statement):
            return kind
    return "unknown"


def statement_lines(lines):
    """The lines between the prologue's setbuf and the epilogue's free."""
    start = lines.index("setbuf(stdout,NULL);") + 2
    end = lines.index("free(c);") - 1
    return lines[start:end]


def indentation_faults(lines):
    """Lines whose leading blanks differ from three per enclosing loop;
    also returns the deepest level of a statement."""
    faults = []
    depth = deepest = 0
    for number, line in enumerate(lines):
        text = line.lstrip(" ")
        if text != "{":
            deepest = max(deepest, depth)
        if len(line) - len(text) != 3 * depth:
            faults.append(f"line {number}: {line!r} not at level {depth}")
        if text == "while (c[p])":
            depth += 1
        elif text == "}":
            depth -= 1
    return faults, deepest


def main():
    result = run(program("strov"), ["tuskard.b"], cwd=SOURCE_FOLDER)
    text = result.stdout.decode("latin-1")
    lines = text.split("\n")
    body = statement_lines(lines) if "free(c);" in lines else []
    statements = [line.strip() for line in body if line.strip() != "{"]
    kinds = [kind_of(s) for s in statements]
    counts = {kind: kinds.count(kind) for kind in set(kinds)}
    faults, deepest = indentation_faults(body)
    at = lines.index("void CharOut(CELLTYPE value)") if CHAR_OUT[0] in lines else -1

    checks = [
        ("strov succeeds silently", result.exit == 0 and result.stderr == b"",
         f"exit {result.exit}, stderr {result.stderr!r}"),
        ("header names the source", lines[0] == '/* "tuskard.b" converted to C by STROV */',
         lines[0]),
        ("initial cell index 1", "int p=1;" in lines, "no line int p=1;"),
        ("CharOut defined", at >= 0 and lines[at:at + 5] == CHAR_OUT, "definition missing"),
        ("nothing reads input", "CharIn" not in text and "getchar" not in text,
         "CharIn or getchar found"),
        ("60 statements of the expected kinds", counts == EXPECTED_COUNTS, f"{counts}"),
        ("first statement fills the newline cell", statements[:1] == ["c[p]+=10;"],
         f"{statements[:1]}"),
        ("both outputs follow a single move up",
         [s for s in statements if s.startswith("CharOut")] == ["CharOut(c[++p]);"] * 2,
         "other output statements"),
        ("the clear loop sets 2", "c[p]=2;" in statements, "no c[p]=2;"),
        ("indented by loop depth", not faults, "\n    ".join(faults[:10])),
        ("deepest statements 8 levels in", deepest == 8, f"deepest {deepest}"),
    ]
    report((name, [] if good else [f"    {detail}"]) for name, good, detail in checks)


main()
