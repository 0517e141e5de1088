// The state of a run, shared by the command loop, the ops and their
// machine code: the loaded text, the tape and the storage cell.
#pragma once

#include <cstddef>
#include <cstdint>

extern unsigned char* text;
extern uint32_t textLength;
extern unsigned char storageCell;

// The growing tape, its size, the cell index and the highest cell: kept
// here alone for the command loop, the ops and their machine code (which
// reads the fields by their offsets). The ops keep the cell index in a
// local while they run and store it here before every call that reads it.
struct RunState {
    unsigned char* cells;  // moves when the tape grows
    size_t size;
    size_t p;
    size_t highest;
};
extern RunState runState;

const size_t TAPE_STEP = 2048;

// Grows the tape of runState in steps of TAPE_STEP cells until it holds
// cell `index`, which lies beyond its end; 0 when the memory runs out.
int GrowTape(size_t index);
