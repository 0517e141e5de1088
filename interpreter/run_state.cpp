#include "run_state.h"

#include <cstdlib>
#include <cstring>

unsigned char* text;
uint32_t textLength;
RunState runState;
unsigned char storageCell;

// The tape grows in whole steps of TAPE_STEP cells, by half its size at a
// time where memory allows, so that a long walk right does not copy it
// over and over; at the end of memory only as far as `index` needs.
int GrowTape(size_t index)
{
    if (index >= UINT32_MAX)
        return 0;  // the tape size is a 32-bit number
    size_t needed = (index / TAPE_STEP + 1) * TAPE_STEP;
    size_t size = runState.size;
    size_t generous = (size + size / 2) / TAPE_STEP * TAPE_STEP;
    size_t newSize = needed > generous || generous > UINT32_MAX ? needed : generous;
    unsigned char* grown = static_cast<unsigned char*>(realloc(runState.cells, newSize));
    if (grown == nullptr && newSize > needed) {
        newSize = needed;
        grown = static_cast<unsigned char*>(realloc(runState.cells, newSize));
    }
    if (grown == nullptr)
        return 0;
    memset(grown + size, 0, newSize - size);
    runState.cells = grown;
    runState.size = newSize;
    return 1;
}
