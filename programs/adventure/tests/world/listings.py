"""Item listings: the names of the items with the states of the lamp and
the urn in both variants, the first-sight phrases of the long variant
before the items taken before, and the inventory in item order."""

from casetest import run_checks
import worldtexts as wt


def carrying(*lines):
    return "\nYou are carrying:\n" + "".join(f"  {line}\n" for line in lines) + "\n"


def lists(*lines):
    """A room display whose listing holds exactly these lines."""
    listing = "\nYou can see:\n" + "".join(f"  {line}\n" for line in lines) + "\n"
    return lambda reply: reply.endswith(listing) and reply.count("You can see:") == 1


def lists_nothing(reply):
    return reply.startswith("\n") and "You can see:" not in reply and reply.endswith(".\n\n")


# The same walk in both variants: the matches and the lamp, the urn and
# fuel at the Oil Glade, the lamp lit in Woods A, the urn filled at the
# pond, the herring, and the lamp put down by the pond and taken again.
def script(long_variant):
    lamp = "a rusty old lamp" if long_variant else "a lamp"
    urn = "a large wine urn" if long_variant else "a large urn"
    matches = "a small wooden box of matches" if long_variant else "some matches"
    herring_there = ("the body of a dead fish, in the reeds around the pond (5)"
                     if long_variant else "a red herring (5)")
    urn_there = ("a discarded wine urn lying upturned on the ground (0)"
                 if long_variant else "a large urn (empty) (0)")
    lamp_there = f"{lamp} (burning brightly) (1)"
    return [
        ("t2", "Taken.\n"),
        ("i", carrying(f"{matches} (2)")),
        ("l", lists_nothing),
        ("n", None), ("t1", "Taken.\n"),
        ("i", carrying(f"{lamp} (empty) (1)", f"{matches} (2)")),
        ("s", None), ("e", None), ("s", None), ("s", None), ("n", None),
        ("s", lists(urn_there)),
        ("f1", None),
        ("i", carrying(f"{lamp} (full of oil) (1)", f"{matches} (2)")),
        ("t0", "Taken.\n"),
        ("n", None), ("b1", None),
        ("i", carrying(f"{urn} (empty) (0)", f"{lamp} (burning brightly) (1)",
                       f"{matches} (2)")),
        ("s", None), ("s", None), ("n", None), ("w", None), ("n", None),
        ("w", lists(herring_there)),
        ("f0", None),
        ("d1", None),
        # The long variant lists the never-taken herring first.
        ("l", lists(*([herring_there, lamp_there] if long_variant
                      else [lamp_there, herring_there]))),
        ("t1", "Taken.\n"), ("t5", "Taken.\n"),
        ("i", carrying(f"{urn} (full) (0)", f"{lamp} (burning brightly) (1)",
                       f"{matches} (2)", "a red herring (5)")),
        ("d0", None),
        ("l", lists(f"{urn} (full) (0)")),
    ]


def main():
    run_checks([
        ("short variant: names, states and the inventory",
         lambda: wt.script_problems("n", script(False))),
        ("long variant: first-sight phrases first, then names",
         lambda: wt.script_problems("y", script(True))),
    ])


main()
