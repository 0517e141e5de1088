/*
 * Gives out tape cells in two ways, from a rising counter or at a number the program fixes, and
 * records both in one list that finish() tests for overlaps. A symbol's number is a cell for a
 * variable and an index cell for an array, but for a label it is an index into labels. Code that
 * needs a label therefore first asks for its number, then passes that number to placeLabel() and
 * jumpTo(). Errors go through fail(), which must not return: the lines after it rely on the test
 * it guards.
 */
#include "layout.h"

#include <algorithm>

namespace {

const int FIRST_FREE_CELL = 14;
const int LAST_CELL = 65535;
const int ARRAY_CELLS = 23;

} // namespace

Layout::Layout() : nextCell(FIRST_FREE_CELL) {}

// The counter moves first and is tested afterwards, nextCell - 1 being the last cell of the block.
// From 14, a block of 23 takes cells 14 to 36 and leaves the counter at 37; a block that ends
// exactly on 65535 still passes.
int Layout::allocate(int size, const std::string& kind, const std::string& name,
                     const Place& place)
{
    int first = nextCell;
    nextCell += size;
    if (nextCell - 1 > LAST_CELL)
        fail(place, "no cell left for " + name);
    givenOut.push_back({first, size, kind, name, place, givenOut.size()});
    return first;
}

// nextCell stays where it is, so a fixed cell may coincide with one the counter gives out earlier
// or later; finish() finds that clash.
void Layout::fixCell(int first, int size, const std::string& kind, const std::string& name,
                     const Place& place)
{
    if (first < FIRST_FREE_CELL || first + size - 1 > LAST_CELL)
        fail(place, name + " would lie outside the cells " + std::to_string(FIRST_FREE_CELL) +
                        " to " + std::to_string(LAST_CELL));
    givenOut.push_back({first, size, kind, name, place, givenOut.size()});
}

int Layout::newLabel(const std::string& name, const Place& place)
{
    Label label;
    label.name = name;
    label.mentioned = place;
    label.cell = allocate(1, "label", name, place);
    labels.push_back(label);
    return (int)labels.size() - 1;
}

// The label is not entered in symbols, so no name in the program can reach it, and a second call
// makes a second label.
int Layout::constructLabel(const Place& place, const char* role)
{
    return newLabel(placeName(place.file) + ":" + std::to_string(place.line) + ":" + role, place);
}

int Layout::namedLabel(const std::string& name, const Place& place)
{
    auto found = symbols.find(name);
    if (found == symbols.end()) {
        int label = newLabel(name, place);
        symbols[name] = {LABEL_SYMBOL, label};
        return label;
    }
    if (found->second.kind != LABEL_SYMBOL)
        fail(place, name + " is not a label");
    // For a label this field holds its number, not a tape cell.
    return found->second.cell;
}

const Symbol& Layout::lookUp(const std::string& name, SymbolKind kind, const Place& place)
{
    // Indexed by SymbolKind, so the order must follow that enum.
    static const char* kinds[] = {"a variable", "an array", "a label"};
    auto found = symbols.find(name);
    if (found == symbols.end())
        fail(place, (kind == ARRAY_SYMBOL ? "unknown array " : "unknown variable ") + name);
    if (found->second.kind != kind)
        fail(place, name + " is " + kinds[found->second.kind] + ", not " + kinds[kind]);
    return found->second;
}

int Layout::variable(const std::string& name, const Place& place)
{
    return lookUp(name, VAR_SYMBOL, place).cell;
}

int Layout::arrayIndex(const std::string& name, const Place& place)
{
    return lookUp(name, ARRAY_SYMBOL, place).cell;
}

void Layout::declare(const Stmt& s)
{
    // namedLabel() enters a label at its first mention, so declaring a name after such a mention
    // fails here too.
    if (symbols.count(s.name))
        fail(s.place, s.name + " is already declared or used");
    if (s.kind == DECLARE_VAR) {
        int cell = s.cell;
        if (cell < 0)
            cell = allocate(1, "var", s.name, s.place);
        else
            fixCell(cell, 1, "var", s.name, s.place);
        symbols[s.name] = {VAR_SYMBOL, cell};
    } else if (s.kind == DECLARE_ARRAY) {
        // The declared number is the index cell, the third of the block: an array at 20 takes
        // cells 18 to 40, and its symbol keeps 20.
        int first = s.cell - 2;
        if (s.cell < 0)
            first = allocate(ARRAY_CELLS, "array", s.name, s.place);
        else
            fixCell(first, ARRAY_CELLS, "array", s.name, s.place);
        symbols[s.name] = {ARRAY_SYMBOL, first + 2};
    } else {
        fixCell(s.cell, 1, "label", s.name, s.place);
        Label label;
        label.name = s.name;
        label.cell = s.cell;
        label.mentioned = s.place;
        labels.push_back(label);
        symbols[s.name] = {LABEL_SYMBOL, (int)labels.size() - 1};
    }
}

int Layout::stackLevel4(const Place& place)
{
    if (stackLevel4Cell < 0)
        stackLevel4Cell = allocate(1, "stack4", "level4", place);
    return stackLevel4Cell;
}

int Layout::placeLabel(int label, const Place& place)
{
    Label& target = labels[label];
    if (target.placed)
        fail(place, "label " + target.name + " is placed twice");
    target.placed = true;
    return target.cell;
}

// The flag reflects the labels placed up to this call, so jumps and places must be reported in the
// order in which they are written.
JumpTarget Layout::jumpTo(int label, const Place& place)
{
    Label& target = labels[label];
    if (target.jumps > 0)
        fail(place, "label " + target.name + " already has a jump (a label has exactly one)");
    ++target.jumps;
    return {target.cell, target.placed};
}

// Every label placed once and jumped to once; no cell given to two holders.
void Layout::finish() const
{
    for (const Label& label : labels) {
        if (!label.placed)
            fail(label.mentioned, "label " + label.name + " is never placed");
        if (label.jumps == 0)
            fail(label.mentioned, "label " + label.name + " has no jump");
    }
    std::vector<Holder> sorted = sortedByCell(givenOut);
    // Comparing neighbours is enough: in this order, a holder that reaches into some later one
    // also reaches into the next. With an array on 14 to 36 and a variable at 20, 20 < 14 + 23
    // holds and cell 20 is reported.
    for (size_t i = 1; i < sorted.size(); ++i) {
        const Holder& a = sorted[i - 1];
        const Holder& b = sorted[i];
        if (b.first < a.first + a.size) {
            const Holder& blame = b.order > a.order ? b : a;
            const Holder& other = b.order > a.order ? a : b;
            fail(blame.place, "cell " + std::to_string(std::max(a.first, b.first)) + " of " +
                                  blame.name + " is also a cell of " + other.name);
        }
    }
}

std::vector<Holder> sortedByCell(const std::vector<Holder>& holders)
{
    std::vector<Holder> sorted = holders;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Holder& a, const Holder& b) { return a.first < b.first; });
    return sorted;
}
