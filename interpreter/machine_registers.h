// The register model of caskel's machine code: the registers' roles, and
// the record of which cells the value registers hold.
#pragma once

#include <cstdint>

#include "machine_encoder.h"

namespace machine {

// The registers while the code runs: rbx points at the cell of the cell
// index, r12 at cell 0, r13 just behind the tape's last cell; r14 holds the
// highest cell and r15 the state. Calls keep all five. eax and ecx are
// scratch; the seven value registers hold cells (calls change them all).
const int CURSOR = RBX;
const int CELLS = R12;
const int END = R13;
const int HIGHEST = R14;
const int STATE = R15;
// Saved on entry and restored on return, as the caller counts on them.
const int KEPT_COUNT = 5;
const int KEPT[KEPT_COUNT] = {CURSOR, CELLS, END, HIGHEST, STATE};

const int VALUE_REGISTERS = 7;
const int valueRegister[VALUE_REGISTERS] = {RDX, RSI, RDI, R8, R9, R10, R11};
const int32_t NO_CELL = INT32_MIN;

// The offset of the cell that each value register holds, or NO_CELL.
struct Held {
    int32_t cell[VALUE_REGISTERS];
};

inline void ForgetAll(Held& held)
{
    for (int32_t& cell : held.cell)
        cell = NO_CELL;
}

// Keeps in `into` only what `other` holds as well.
inline void KeepShared(Held& into, const Held& other)
{
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (into.cell[i] != other.cell[i])
            into.cell[i] = NO_CELL;
}

}  // namespace machine
