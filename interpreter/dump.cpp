// The cell dump: cells 0 to the highest cell, four to a line.
#include <cstdio>

#include "caskel.h"
#include "run_state.h"

// Standard output is unbuffered, so the dump is gathered in this block and
// written a block at a time rather than entry by entry.
static char dumpBlock[65536];
static size_t dumpUsed;

// 0 when the write fails.
static int FlushDump()
{
    int written = WriteBlock(dumpBlock, dumpUsed);
    dumpUsed = 0;
    return written;
}

void DumpCells()
{
    const size_t longestEntry = 64;
    for (size_t i = 0; i <= runState.highest; i++) {
        if (dumpUsed > sizeof dumpBlock - longestEntry && !FlushDump())
            return;
        char* end = dumpBlock + dumpUsed;
        if (i % 4 == 0)
            *end++ = '\n';
        if (i == 0 && dialectMode >= DIALECT_TYPE_I)  // the Types have a storage cell
            end += sprintf(end, "Storage: %03d ###\n", storageCell);
        end += sprintf(end, "% 4d: %03d ### ", int(i), runState.cells[i]);
        dumpUsed = end - dumpBlock;
    }
    dumpBlock[dumpUsed++] = '\n';
    FlushDump();
}
