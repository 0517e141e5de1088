"""The fixed cells of the game state on the tape, by the names that the
game program gives them (the names that gamec's cell map shows)."""

VARIABLES = {
    14: "startup", 15: "variant", 16: "stored", 18: "pending", 19: "navigation",
    20: "verb", 21: "spare", 22: "status", 23: "exit_east", 24: "exit_north",
    25: "exit_south", 26: "exit_west", 27: "lamp", 28: "light", 29: "approval",
    30: "mage_alive", 31: "max_score", 32: "carried", 33: "hold",
    34: "beast_hungry", 35: "compass_found", 36: "respect", 37: "state",
    38: "room", 39: "score", 40: "urn_full", 41: "urn_points", 42: "won",
    43: "flame", 44: "rockfall", 115: "answer", 120: "line", 235: "counter",
    298: "inventory_hold", 300: "object",
}
# Arrays by their first cell; the index cell is two further on.
ARRAYS = {45: "location", 68: "walk_area", 91: "first_take",
          565: "saved_location", 588: "saved_first_take"}
STACK_LEVEL_4 = 318

# The stored game: cells 533 to 564 copy these cells in this order.
COPY_LIST = ([18, 14, 20, 19, 235] + list(range(22, 30)) + [15, 30, 31, 300]
             + list(range(32, 40)) + [120, 40, 41, 42, 43, 115, 44])

# The label cells of the game as designed; the labels added since lie
# above the game's cells.
LABEL_CELLS = ({17, 114} | set(range(116, 120)) | set(range(121, 235))
               | set(range(236, 298)) | {299} | set(range(301, 318))
               | set(range(319, 533)) | set(range(611, 651)))
