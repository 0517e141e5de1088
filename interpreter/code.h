// The instructions that a stretch is laid out as, and their translation
// into machine code where the processor allows it.
#pragma once

#include <cstddef>
#include <cstdint>

// The instructions of a stretch, its loops laid out in line: the form in
// which a stretch runs. A stretch gets them when the run first enters it.
enum CodeKind : uint8_t {
    C_ADD,
    C_CLEAR,
    C_OUTPUT,
    C_INPUT,
    C_MULTIPLY,    // `index`: the folded loop
    C_MOVE,        // a folded loop counting down that adds to one cell
    C_MOVE_TWO,    // ... to two cells
    C_LOOP_BEGIN,  // `index`: the instruction behind the loop's end
    C_LOOP_END,    // `index`: the first instruction of the loop's body
    C_RETURN,
    // Pairs that come often, as one instruction; the second part works on
    // `second`, with `secondTarget`, `secondAmount` and `secondReach`.
    C_ADD_TWO,     // C_ADD, then a C_ADD
    C_COPY,        // C_MOVE_TWO, then a C_MOVE
    C_MOVE_LOOP,   // C_MOVE, then a C_LOOP_BEGIN
    C_CLEAR_TWO,   // C_CLEAR, then a C_CLEAR
    C_COPY_LOOP,   // C_COPY, then a C_LOOP_BEGIN at `third`
};

// Machine code of a stretch: a function of the cells at the entry, the
// cell index and the highest cell that gives the new highest cell.
typedef size_t (*MachineCode)(unsigned char* base, size_t p, size_t highest);

// A reach that never raises the highest cell.
static const int32_t NO_REACH = INT32_MIN;

struct Code {
    const void* handler;  // where RunCode carries out this kind
    MachineCode machine;  // of a stretch's first instruction, if translated
    uint8_t kind;
    uint8_t amount;   // what C_ADD adds, the factor of a move's first cell
    uint8_t factor;   // the factor of C_MOVE_TWO's second cell
    uint8_t secondAmount;
    int32_t offset;   // of the cell, from the cell index at the entry
    int32_t target;   // of the cells that a move adds to, from its cell
    int32_t otherTarget;
    int32_t reach;    // the highest cell becomes at least this when the part acts
    int32_t second;
    int32_t secondTarget;
    int32_t secondReach;
    int32_t third;
    int32_t thirdReach;
    uint32_t index;
};

// The machine code of the laid-out instructions `first` up to and with the
// C_RETURN at `last`; nullptr where the processor has no translation or
// memory runs out.
MachineCode TranslateCode(const Code* code, size_t first, size_t last);

// Gives back the memory of the machine code.
void FreeMachineCode();
