"""The slanted drawing of a line, computed from the drawing format alone.

An independent model of what dornfig writes: which bytes end a line, which
figure each drawable byte stands for, where each figure row goes, and where
a drawing is cut off. The tests compare the program's output with it.
"""

LINE_ENDS = {0, 10, 13, ord("P")}
LONGEST_LINE = 5956  # characters that the tape holds

# Lit segments of the 22 figures, by glyph index from 1.
FIGURES = ["", "adef", "abcd", "g", "d", "beg", "abcdef", "bc", "abdeg", "abcdg",
           "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcfg", "abcdeg", "cdefg",
           "deg", "bcdeg", "abdefg", "aefg"]
DRAWABLE = " ()" + ",-./0123456789" + "abcdef"


def glyph_index(byte):
    """1 to 22 for a byte that draws a figure, None for every other byte."""
    if chr(byte) in DRAWABLE:
        place = DRAWABLE.index(chr(byte))
        return place + 1 if place < 3 else place  # ")" and "," share 3
    if ord("Q") <= byte <= ord("`"):
        return byte - ord("P")
    return None


def figure(byte):
    return FIGURES[glyph_index(byte) - 1]


def read_line(data):
    """The characters of the line: the bytes before the first line end or
    the end of input, at most the longest line that the tape holds."""
    line = bytearray()
    for byte in data:
        if byte in LINE_ENDS or len(line) == LONGEST_LINE:
            break
        line.append(byte)
    return bytes(line)


def slash(row, column):
    return "/" if (row + column) % 2 == 0 else "\\"


def figure_cells(lit, k, n):
    """(row, column, segment or None) for every position of character k."""
    top = 2 * (n - 1 - k)
    cells = [(top, 2 * k, "a"), (top, 2 * k + 1, "b"),
             (top + 1, 2 * k, "f"), (top + 1, 2 * k + 1, "g"), (top + 1, 2 * k + 2, "c"),
             (top + 2, 2 * k, None), (top + 2, 2 * k + 1, "e"), (top + 2, 2 * k + 2, "d")]
    return [(r, c, s is not None and s in lit) for r, c, s in cells]


def layout_rows(line):
    """The 2n + 1 rows of a line of drawable characters, without line ends."""
    n = len(line)
    rows = [[] for _ in range(2 * n + 1)]
    for k, byte in enumerate(line):
        for r, c, lit in figure_cells(figure(byte), k, n):
            rows[r].append((c, slash(r, c) if lit else " "))
    text = []
    for row in rows:
        parts, width = [], 0
        for c, mark in sorted(row):
            parts.append(" " * (c - width) + mark)
            width = c + 1
        text.append("".join(parts))
    return text


def drawing(data):
    """Everything dornfig writes for the input bytes data."""
    line = read_line(data)
    undrawable = [k for k, byte in enumerate(line) if glyph_index(byte) is None]
    if not undrawable:
        return "".join(row + "\n" for row in layout_rows(line)).encode("latin-1")
    # Cut off at the undrawable character nearest the end of the line: the
    # rows above its first figure row, then its a column alone.
    k = undrawable[-1]
    blanked = bytes(b if glyph_index(b) else 32 for b in line)
    rows = layout_rows(blanked)[:2 * (len(line) - 1 - k)]
    rows.append(" " * (2 * k) + "/")
    return "".join(row + "\n" for row in rows).encode("latin-1")
