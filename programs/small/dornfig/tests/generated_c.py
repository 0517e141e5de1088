"""dornfig: the C program that strov writes for dornfig.b has the expected shape.

Runs strov on the source the way the build does (inside the source folder),
checks the prologue and epilogue line by line, then reads the statements:
the combined forms that occur, the loops (braced and braceless), the set,
input and output statements, the trailing loop and the indentation. It also
counts the commands of the segment cascade in the source itself.
"""

import os
import re

from casetest import program, report, run

SOURCE_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PROLOGUE = [
    '/* "dornfig.b" converted to C by STROV */', "",
    "#define CELLS 65536", "#define CELLTYPE signed short", "",
    "#include <stdio.h>", "#include <stdlib.h>", "",
    "CELLTYPE CharIn(void)", "{", "return (CELLTYPE)getchar();", "}", "",
    "void CharOut(CELLTYPE value)", "{", "putchar(value);", "}", "",
    "int main(void)", "{", "CELLTYPE *c;", "int p=4;", "",
    "if ((c=(CELLTYPE *)calloc(CELLS,sizeof(CELLTYPE)))==NULL)",
    "   {",
    '   fprintf(stderr,"Error 0001: cannot allocate enough memory (%u KB)\\n",'
    "(CELLS/1024)*sizeof(CELLTYPE));",
    "   return 1;",
    "   }", "",
    "setbuf(stdout,NULL);", "",
]
EPILOGUE = ["", "free(c);", "", "return 0;", "}", ""]

# Every combined statement that the source yields, numbers as %u.
COMBINED_FORMS = {
    "c[++p]++;", "c[++p]--;", "c[++p]+=%u;", "c[++p]-=%u;",
    "c[--p]++;", "c[--p]--;", "c[--p]+=%u;", "c[--p]-=%u;",
    "c[p+=%u]++;", "c[p+=%u]--;", "c[p+=%u]+=%u;",
    "c[p-=%u]++;", "c[p-=%u]--;", "c[p-=%u]+=%u;",
    "CharOut(c[p-=%u]);",
}
# The other statement forms, numbers as %u.
PLAIN_FORMS = {
    "p++;": "move", "p--;": "move", "p+=%u;": "move", "p-=%u;": "move",
    "c[p]++;": "add", "c[p]--;": "add", "c[p]+=%u;": "add", "c[p]-=%u;": "add",
    "c[p]=CharIn();": "input", "CharOut(c[p]);": "output",
    "while (c[p])": "loop head", "}": "loop end",
}
EXPECTED_KINDS = {"loop head": 66, "loop end": 62, "set": 3, "input": 2, "output": 6,
                  "combined": 163, "add": 19, "move": 35}
TRAILING_LOOP = ["while (c[p])", "{", "c[p]--;", "CharOut(c[p]);", "c[p]=CharIn();",
                 "CharOut(c[p]);", "CharOut(c[p]);", "CharOut(c[p]);", "}"]


def form_of(statement):
    return re.sub(r"\d+", "%u", statement)


def kind_of(statement):
    if statement == "c[p]=0;":
        return "set"
    form = form_of(statement)
    return "combined" if form in COMBINED_FORMS else PLAIN_FORMS.get(form, "unknown")


def loops(body):
    """(braced, list of braceless bodies) of the statement lines."""
    braced, braceless = 0, []
    for line, following in zip(body, body[1:]):
        if line.strip() == "while (c[p])":
            if following.strip() == "{":
                braced += 1
            else:
                braceless.append(following.strip())
    return braced, braceless


def indentation_faults(body):
    """Lines whose blanks differ from three per enclosing loop (a loop's
    braces stand with its body, a braceless body one level in); also
    returns the deepest level of a statement."""
    faults, depth, deepest, after_head = [], 0, 0, False
    for number, line in enumerate(body):
        text = line.lstrip(" ")
        if len(line) - len(text) != 3 * depth:
            faults.append(f"line {number}: {line!r} not at level {depth}")
        if text != "{":
            deepest = max(deepest, depth)
        braceless_body = after_head and text != "{"
        after_head = text == "while (c[p])"
        if after_head:
            depth += 1
        elif text == "}" or braceless_body:
            depth -= 1
    return faults, deepest


def cascade_commands():
    """Counts of each command in the segment cascade of the source."""
    with open(os.path.join(SOURCE_FOLDER, "dornfig.b"), encoding="latin-1") as f:
        text = f.read()
    start = text.index("Segment cascade")
    stretch = text[start:text.index("Record shift", start)]
    commands = re.sub(r"[^][<>+-]", "", stretch)
    return {c: commands.count(c) for c in "[]+-<>"}, len(commands)


def main():
    result = run(program("strov"), ["dornfig.b"], cwd=SOURCE_FOLDER)
    lines = result.stdout.decode("latin-1").split("\n")
    head, tail = lines[:len(PROLOGUE)], lines[-len(EPILOGUE):]
    body = lines[len(PROLOGUE):-len(EPILOGUE)]
    statements = [line.strip() for line in body if line.strip() != "{"]
    kinds = [kind_of(s) for s in statements]
    counts = {kind: kinds.count(kind) for kind in set(kinds)}
    forms = {form_of(s) for s, kind in zip(statements, kinds) if kind == "combined"}
    braced, braceless = loops(body)
    faults, deepest = indentation_faults(body)
    outputs = [s for s in statements if "CharOut" in s]
    cascade, cascade_length = cascade_commands()

    checks = [
        ("strov succeeds silently", result.exit == 0 and result.stderr == b"",
         f"exit {result.exit}, stderr {result.stderr!r}"),
        ("prologue with CharIn, CharOut and int p=4;", head == PROLOGUE,
         "\n    ".join(repr(x) for x in head)),
        ("epilogue frees the tape and returns 0", tail == EPILOGUE, f"{tail}"),
        ("every statement has a known form", "unknown" not in counts,
         f"{[s for s, k in zip(statements, kinds) if k == 'unknown'][:10]}"),
        ("statements of each kind", counts == EXPECTED_KINDS, f"{counts}"),
        ("exactly the fifteen combined forms", forms == COMBINED_FORMS,
         f"missing {COMBINED_FORMS - forms}, extra {forms - COMBINED_FORMS}"),
        ("62 braced loops", braced == 62, f"{braced}"),
        ("four braceless loops that move one cell",
         braceless == ["p--;", "p--;", "p++;", "p++;"], f"{braceless}"),
        ("the three clear loops are set statements",
         statements.count("c[p]=0;") == 3, f"{statements.count('c[p]=0;')}"),
        ("two reads, both through CharIn", statements.count("c[p]=CharIn();") == 2
         and not any("getchar" in s for s in statements), "other reads"),
        ("seven writes, all through CharOut",
         len(outputs) == 7 and outputs.count("CharOut(c[p]);") == 6
         and "CharOut(c[p-=4]);" in outputs and not any("putchar" in s for s in statements),
         f"{outputs}"),
        ("first statement adds 1 to cell 4", statements[:1] == ["c[p]++;"],
         f"{statements[:1]}"),
        ("ends with the trailing loop",
         [line.strip() for line in body[-len(TRAILING_LOOP):]] == TRAILING_LOOP
         and body[-len(TRAILING_LOOP)] == "while (c[p])", f"{body[-len(TRAILING_LOOP):]}"),
        ("indented by loop depth", not faults, "\n    ".join(faults[:10])),
        ("deepest statements 23 levels in", deepest == 23, f"deepest {deepest}"),
        ("segment cascade of 391 commands",
         cascade_length == 391 and cascade == {"[": 21, "]": 21, "+": 36, "-": 53,
                                               "<": 130, ">": 130},
         f"{cascade_length}: {cascade}"),
    ]
    report((name, [] if good else [f"    {detail}"]) for name, good, detail in checks)


main()
