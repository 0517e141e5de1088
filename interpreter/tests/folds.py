"""Loops that caskel carries out in one step (a sieve's marking, delays,
nests of counting loops): the same cells, highest cell and errors as pass
by pass, on the machine code and on the ops alone; a loop whose cell never
reaches 0 still never ends. The random programs of differential.py cover
the shapes at large."""

from casetest import Case, run_cases
from caskelcase import dump, test_build

LEFT = "Runtime error (%d): cell index out of range (<0)\n"
DELAY = "[-]" + "+" * 200 + "[>[-]" + "+" * 200 + "[>[-]" + "+" * 100 + "[-]<-]<-]"

CASES = [
    # name, text, stdout, standard input if any
    ("a counted loop that clears a cell", "+++>>++<<[>>[-]<<-]", dump([0, 0, 0])),
    ("the loop runs no pass", ">>++<<[>>>[-]<<<-]", dump([0, 0, 2])),
    ("a counted loop that adds and clears", "+++++>+>+++<<[->+>[-]<<]", dump([0, 6, 0])),
    ("a set then an add, counting up by 3", "+>>+<<[+++>[-]++>+<<]",
     dump([0, 2, 86])),
    ("an even step from a value it divides", "++++++[>+<--]", dump([0, 3])),
    ("a delay nest, three stores", DELAY + ">>+", dump([0, 0, 1])),
    ("a delay nest on a cell read", "," + DELAY[3:] + ">>+", dump([0, 0, 1])),
    ("nested counting loops", "++++[>+++++[>++++++[>+>++<<-]<-]<-]", dump([0, 0, 0, 120, 240])),
    ("an inner loop that its first pass skips, then a count for the next",
     "+++>>+++++++<<[->[>[-]+<-]+<]", dump([0, 1, 1])),
    # The same loop on cells read, in a loop around it whose second pass
    # runs as machine code.
    ("the same on cells read, twice", "++[>,>,>,<<[->[>[-]+<-]+<]<-]", dump([0, 0, 1, 1]),
     b"\x03\x00\x07\x03\x00\x07"),
    ("a counted loop reaching left of cell 0", ">+[<<[-]>>-]", LEFT % 4 + dump([0, 1])),
    ("a delay that reaches left of cell 0", ">[-]++[<<[-]>>-]", LEFT % 8 + dump([0, 2])),
]

# Loops whose cell never reaches 0: after what they wrote, they still run
# when the time is up.
ENDLESS = [
    ("an even step from a value it does not divide", "-.+++[>+<----]"),
    ("an odd value and an even step, clearing", "-.++++++[>>[-]<<--]"),
    ("a value known from a set", "-.[-]+++[>+<--]"),
    ("the rest of the passes of a nest", "-.++[>[->+<]+<--]"),
]
STILL_RUNNING = 0.3  # seconds


def path_cases(path, switches):
    """The cases on one way of running: the machine code or the ops alone."""
    return [
        Case("%s, %s" % (name, path), args=[*switches, "-d", "p.b"], files={"p.b": text},
             stdin=stdin[0] if stdin else b"", stdout=stdout)
        for name, text, stdout, *stdin in CASES
    ] + [
        Case("%s never ends, %s" % (name, path), args=[*switches, "p.b"], files={"p.b": text},
             stdout=b"\xff", timeout=STILL_RUNNING, ends=False)
        for name, text in ENDLESS
    ]


run_cases(test_build(), path_cases("machine code", ["--eager-machine-code"])
          + path_cases("instructions", ["--instructions"]),
          title="caskel loops carried out in one step")
