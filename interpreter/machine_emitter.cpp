// The emitter's record of the cells that the value registers hold: the
// loads that fill it, and what forgets them.
#include "machine_emitter.h"

#if defined(__x86_64__) && defined(__linux__)

namespace machine {

void LoadCell(Emitter& e, int reg, int32_t offset)
{
    RegisterMemory(e, MOVZX_BYTE, DWORD, reg, CURSOR, offset);
}

void Emitter::LoadFor(size_t label)
{
    const Held& wanted = labels[label].held;
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (wanted.cell[i] != NO_CELL && wanted.cell[i] != held.cell[i]) {
            LoadCell(*this, valueRegister[i], wanted.cell[i]);
            held.cell[i] = wanted.cell[i];
        }
}

int CellInRegister(Emitter& e, int32_t offset)
{
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (e.held.cell[i] == offset)
            return valueRegister[i];
    int slot = e.nextVictim;
    e.nextVictim = (e.nextVictim + 1) % VALUE_REGISTERS;
    LoadCell(e, valueRegister[slot], offset);
    e.held.cell[slot] = offset;
    return valueRegister[slot];
}

void ForgetCell(Emitter& e, int32_t offset)
{
    for (int32_t& cell : e.held.cell)
        if (cell == offset)
            cell = NO_CELL;
}

void ForgetRegister(Emitter& e, int reg)
{
    for (int i = 0; i < VALUE_REGISTERS; i++)
        if (valueRegister[i] == reg)
            e.held.cell[i] = NO_CELL;
}

void ShiftHeld(Emitter& e, int32_t offset)
{
    for (int32_t& cell : e.held.cell)
        if (cell != NO_CELL)
            cell = FitsDistance(int64_t(cell) - offset) ? int32_t(cell - offset) : NO_CELL;
}

}  // namespace machine

#endif
