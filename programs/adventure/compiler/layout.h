// Layout of cells and labels: gives out the tape cells of variables,
// arrays, labels and stack level 4 in the order of their first mention,
// from cell 14 upward, and keeps the names of the program. The code
// generator asks for a cell at each mention and tells where each label is
// placed and jumped to, so the layout grows as the code is written; once
// the program is written, finish() checks it whole.
#pragma once

#include "syntax.h"

#include <map>
#include <string>
#include <vector>

enum SymbolKind { VAR_SYMBOL, ARRAY_SYMBOL, LABEL_SYMBOL };

struct Label {
    std::string name;
    int cell = -1;
    bool placed = false;
    int jumps = 0;
    Place mentioned;   // declaration, first jump or place
};

struct Symbol {
    SymbolKind kind;
    int cell;          // variable cell, array index cell, or label number
};

// One holder of cells, as the cell map shows it.
struct Holder {
    int first;
    int size;
    std::string kind;
    std::string name;
    Place place;
    size_t order;      // order of declaration, for the blame of a clash
};

// Where a jump goes: the cell of its label, and whether the label stands
// before the jump.
struct JumpTarget {
    int cell;
    bool backward;
};

struct Layout {
    Layout();
    void declare(const Stmt& declaration);
    int variable(const std::string& name, const Place& place);    // its cell
    int arrayIndex(const std::string& name, const Place& place);  // its index cell
    int namedLabel(const std::string& name, const Place& place);  // its number
    int constructLabel(const Place& place, const char* role);     // a new label's number
    int stackLevel4(const Place& place);                          // its cell
    // A label is placed exactly once and has exactly one jump: these two
    // fail at a second placing or jump, finish() at a missing one.
    int placeLabel(int label, const Place& place);                // its cell
    JumpTarget jumpTo(int label, const Place& place);
    void finish() const;
    const std::vector<Holder>& holders() const { return givenOut; }

private:
    std::map<std::string, Symbol> symbols;
    std::vector<Label> labels;      // a label number indexes this
    std::vector<Holder> givenOut;   // in the order they were given out
    int nextCell;
    int stackLevel4Cell = -1;

    int allocate(int size, const std::string& kind, const std::string& name, const Place& place);
    void fixCell(int first, int size, const std::string& kind, const std::string& name,
                 const Place& place);
    int newLabel(const std::string& name, const Place& place);
    const Symbol& lookUp(const std::string& name, SymbolKind kind, const Place& place);
};

// The holders sorted by their first cell, declaration order among equals.
std::vector<Holder> sortedByCell(const std::vector<Holder>& holders);
