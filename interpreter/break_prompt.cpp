// The break prompt of the extended mode: the cells, the cell index, and
// the answer that goes on or ends the run.
#include <cstdio>

#include "caskel.h"
#include "run_state.h"

int BreakPrompt()
{
    WriteText("\nBREAK BREAK BREAK BREAK BREAK BREAK BREAK\n");
    DumpCells();
    WriteText("Current cell: %d\n", int(runState.p));
    WriteText("Enter to continue, 'q'+Enter to interrupt: ");
    if (outputFailed)
        return 0;
    if ((getchar() & 0xFF) == 'q') {
        WriteText("Interrupted.\n");
        return 0;
    }
    return 1;
}
