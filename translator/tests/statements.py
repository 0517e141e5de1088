"""strov: removal of dead code and the statements that commands become.

Each case translates one small source file (two or three for the part
cases) and compares the whole generated text with one put together from the
prologue, the expected statements and the epilogue.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from casetest import Case, program, run_cases
from strovtest import EPILOGUE, clearing, header, lines, prologue, translation


def gen(name, source, statements, p=0, inputs=0, outputs=1, file="a.b"):
    return Case(name, args=[file], files={file: source},
                stdout=translation(statements, file, p, inputs, outputs))


LOOP_BEGIN = ["while (c[p])", "   {"]

cases = [
    # Leading dead code and the initial cell index.
    gen("removed moves and loop set the initial cell index", b">[ab]+.",
        ["c[p]++;", "putchar(c[p]);"], p=1),
    gen("moves, a loop and a move back removed together", b">>[-]<+.",
        ["c[p]++;", "putchar(c[p]);"], p=1),
    gen("a move left at index 0 is kept", b"<+.",
        ["c[--p]++;", "putchar(c[p]);"]),
    gen("moves left are removed only down to index 0", b">><<<+.",
        ["c[--p]++;", "putchar(c[p]);"]),
    gen("output in a removed loop does not count", b">[.].,",
        ["putchar(c[p]);", "c[p]=getchar();"], p=1, inputs=1),
    gen("input in a removed loop does not count", b"[,],.",
        ["c[p]=getchar();", "putchar(c[p]);"], inputs=1),
    gen("a clear loop at the start is dead code", b"[-]+++.",
        ["c[p]+=3;", "putchar(c[p]);"]),
    gen("comments between commands are passed over", b"+ one\n+ two\r\n.",
        ["c[p]+=2;", "putchar(c[p]);"]),

    # Trailing trim.
    gen("trailing moves and adds are trimmed", b"+.>>+<",
        ["c[p]++;", "putchar(c[p]);"]),
    gen("a closing bracket stops the trim", b"+.[++]",
        ["c[p]++;", "putchar(c[p]);"] + LOOP_BEGIN + ["   c[p]+=2;", "   }"]),
    gen("a trimmed add does not become a set", b">,[-]+++",
        ["c[p]=getchar();", "c[p]=0;"], p=1, inputs=1, outputs=0),

    # Clear loops and set statements.
    gen("clear loop followed by adds is one set", b"+[-]+++.",
        ["c[p]++;", "c[p]=3;", "putchar(c[p]);"]),
    gen("clear loop of an add", b"+[+].",
        ["c[p]++;", "c[p]=0;", "putchar(c[p]);"]),
    gen("subtracts after a clear loop stay apart", b"+[-]--.",
        ["c[p]++;", "c[p]=0;", "c[p]-=2;", "putchar(c[p]);"]),
    gen("a loop of three adds is no clear loop", b"+[+++].",
        ["c[p]++;"] + LOOP_BEGIN + ["   c[p]+=3;", "   }", "putchar(c[p]);"]),
    gen("a move never joins a set", b"+>[-]+.",
        ["c[p]++;", "p++;", "c[p]=1;", "putchar(c[p]);"]),

    # Runs are not netted.
    gen("add and subtract stay apart", b"+-.",
        ["c[p]++;", "c[p]--;", "putchar(c[p]);"]),
    gen("right and left moves stay apart", b"+><+.",
        ["c[p]++;", "p++;", "c[--p]++;", "putchar(c[p]);"]),
    gen("a run of moves stops at the other direction", b"+>><<<.",
        ["c[p]++;", "p+=2;", "putchar(c[p-=3]);"]),

    # Combined statements.
    gen("move and add", b"+>+<->-<+++>>--<<+.",
        ["c[p]++;", "c[++p]++;", "c[--p]--;", "c[++p]--;", "c[--p]+=3;",
         "c[p+=2]-=2;", "c[p-=2]++;", "putchar(c[p]);"]),
    gen("two moves and three adds", b"+>>+++.",
        ["c[p]++;", "c[p+=2]+=3;", "putchar(c[p]);"]),
    gen("moves of a count and changes of a count", b"+>>>-----<<<<++.",
        ["c[p]++;", "c[p+=3]-=5;", "c[p-=4]+=2;", "putchar(c[p]);"]),
    gen("move and output, then a plain output", b"+>..",
        ["c[p]++;", "CharOut(c[++p]);", "CharOut(c[p]);"], outputs=2),
    gen("moves with getchar and putchar", b"+>>,<<.",
        ["c[p]++;", "c[p+=2]=getchar();", "putchar(c[p-=2]);"], inputs=1),
    gen("moves with CharIn and CharOut", b"+>,<,>>.<<.",
        ["c[p]++;", "c[++p]=CharIn();", "c[--p]=CharIn();",
         "CharOut(c[p+=2]);", "CharOut(c[p-=2]);"], inputs=2, outputs=2),
    gen("a second input is a statement of its own", b"+>,,.",
        ["c[p]++;", "c[++p]=CharIn();", "c[p]=CharIn();", "putchar(c[p]);"],
        inputs=2),

    # Move statements.
    gen("three moves before a loop", b"+>>>[->].",
        ["c[p]++;", "p+=3;"] + LOOP_BEGIN
        + ["   c[p]--;", "   p++;", "   }", "putchar(c[p]);"]),
    gen("moves before a loop end", b"+[>><<<]+.",
        ["c[p]++;"] + LOOP_BEGIN
        + ["   p+=2;", "   p-=3;", "   }", "c[p]++;", "putchar(c[p]);"]),
    gen("single moves before brackets", b"+>[<<-]<.",
        ["c[p]++;", "p++;"] + LOOP_BEGIN
        + ["   c[p-=2]--;", "   }", "putchar(c[--p]);"]),

    # Loops.
    gen("braceless loop of a right move", b"+[>].",
        ["c[p]++;", "while (c[p])", "   p++;", "putchar(c[p]);"]),
    gen("braceless loop of a left move", b"+[<].",
        ["c[p]++;", "while (c[p])", "   p--;", "putchar(c[p]);"]),
    gen("braceless loop of an output", b"+[.]",
        ["c[p]++;", "while (c[p])", "   putchar(c[p]);"]),
    gen("braceless loop of an input", b"+[,].",
        ["c[p]++;", "while (c[p])", "   c[p]=getchar();", "putchar(c[p]);"],
        inputs=1),
    gen("braceless loop calls CharOut", b"+[.].",
        ["c[p]++;", "while (c[p])", "   CharOut(c[p]);", "CharOut(c[p]);"],
        outputs=2),
    gen("a loop of two moves has braces", b"+[>>].",
        ["c[p]++;"] + LOOP_BEGIN + ["   p+=2;", "   }", "putchar(c[p]);"]),
    gen("empty loop", b"+[].",
        ["c[p]++;"] + LOOP_BEGIN + ["   }", "putchar(c[p]);"]),
    gen("statements inside two loops", b"+[>[-<]].",
        ["c[p]++;"] + LOOP_BEGIN
        + ["   p++;", "   while (c[p])", "      {", "      c[p]--;",
           "      p--;", "      }", "   }", "putchar(c[p]);"]),
    gen("braceless loop inside a loop", b"+[[>]-].",
        ["c[p]++;"] + LOOP_BEGIN
        + ["   while (c[p])", "      p++;", "   c[p]--;", "   }",
           "putchar(c[p]);"]),
    gen("clear loop inside two loops", b"+[[[-]]].",
        ["c[p]++;"] + LOOP_BEGIN
        + ["   while (c[p])", "      {", "      c[p]=0;", "      }", "   }",
           "putchar(c[p]);"]),

    # Counts are written as they are.
    gen("a long run of adds", b"+." + b"+" * 70000 + b".",
        ["c[p]++;", "CharOut(c[p]);", "c[p]+=70000;", "CharOut(c[p]);"],
        outputs=2),
    gen("a long run of moves", b"+" + b">" * 70000 + b"-.",
        ["c[p]++;", "c[p+=70000]--;", "putchar(c[p]);"]),
    gen("a long set", b"+[-]" + b"+" * 66000 + b".",
        ["c[p]++;", "c[p]=66000;", "putchar(c[p]);"]),
    gen("a long leading move", b">" * 70000 + b".",
        ["putchar(c[p]);"], p=70000),

    # Several files: totals over all of them, parts in argument order.
    Case("the same file twice becomes two parts", args=["a.b", "a.b"],
         files={"a.b": b">+."},
         stdout=(header("a.b", 1, 2) + prologue(1, 0, 2)
                 + lines(["c[p]++;", "CharOut(c[p]);"]) + "\n"
                 + header("a.b", 2, 2) + clearing(1)
                 + lines(["c[p]++;", "CharOut(c[p]);"]) + EPILOGUE)),
    Case("input total over two files", args=["a.b", "b.b"],
         files={"a.b": b",", "b.b": b",>>."},
         stdout=(header("a.b", 1, 2) + prologue(0, 2, 1)
                 + lines(["c[p]=CharIn();"]) + "\n"
                 + header("b.b", 2, 2) + clearing(0)
                 + lines(["c[p]=CharIn();", "putchar(c[p+=2]);"]) + EPILOGUE)),
]

run_cases(program("strov"), cases, "strov: dead code and statements")
