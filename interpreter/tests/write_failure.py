"""A write of the program's output that fails (here on a full disk) ends the
run at once with exit code 1 and a message on standard error, whatever was
being written and whichever way the text runs: the machine code, the ops
or the command loop. A closed pipe still ends caskel by SIGPIPE."""

from casetest import Case, run_cases
from caskelcase import test_build

FAILED = b"Fatal error: couldn't write the output\n"

# What is written, the options and the text, and how many loops the run
# translates into machine code when a loop is translated at its first pass
# (the loops write from their second pass on, in the machine code). A text
# that went on after the failure would never end.
WRITES = [
    ("a cell", [], "+.", 0),
    ("cells, in a loop that never ends", [], "+[>[.]+<]", 1),
    ("numbers of extended mode, in a loop that never ends", ["-e"], "+[>[%]+<]", 1),
    ("a number of Type III", ["-x3"], "+:", 0),
    ("the cell dump", ["-d"], "+>+", 0),
    ("a run-time error", [], "<", 0),
    ("break prompts, in a loop that never ends", ["-e"], "+[>[?]+<]", 1),
    ("cells, in the command loop, which never ends", ["-e"], "+[.#]\n]", 0),
]


def report(loops):
    return b"machine code: %d loops\n" % loops


cases = []
for name, options, text, loops in WRITES:
    for switches, path, made in ((["--eager-machine-code"], "", loops),
                                 (["--instructions"], ", ops alone", 0)):
        cases.append(Case(name + path, args=[*switches, "--report-machine-code", *options, "p.b"],
                          files={"p.b": text}, stdout_to="/dev/full", exit=1,
                          stderr=FAILED + report(made), timeout=10))
# The pipe closes after three bytes; bash gives caskel's exit status, 128 +
# SIGPIPE (13).
for switches in ([], ["--instructions"]):
    cases.append(Case("a closed pipe ends the run by SIGPIPE" + (", ops alone" if switches else ""),
                      prog="/bin/bash", files={"p.b": "+[.]"},
                      args=["-c", '"$0" "$@" p.b | head -c 3; echo " ${PIPESTATUS[0]}"',
                            test_build(), *switches],
                      stdout=b"\x01\x01\x01 141\n", timeout=10))

run_cases(test_build(), cases, title="caskel write failures")
