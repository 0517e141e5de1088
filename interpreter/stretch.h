// Stretches of Caskel: runs of steps that are carried out as one, laid out
// as instructions when the run first enters them.
#pragma once

#include <cstddef>
#include <cstdint>

struct Stretch {
    uint32_t firstOp;
    uint32_t opCount;
    int32_t move;         // of the cell index over the whole stretch
    uint32_t needLeft;    // the cell index at the entry must be at least this
    uint32_t needRight;   // cells above the cell index that must be on the tape
    int32_t highestMove;  // highest offset that a move reaches, 0 or above
    uint32_t loopNeed;    // loop stack entries that its loops take at most
    uint32_t end;         // position of the step behind the stretch
};

extern Stretch* stretches;

static const uint32_t NO_CODE = UINT32_MAX;
// The most cells beyond the cell index that a stretch adds to the tape
// ahead of its moves; farther ones come step by step.
static const uint32_t LONGEST_GROWTH_AHEAD = 1 << 20;

// Builds the stretches of the decoded steps; 0 when memory runs out.
int BuildStretches();

// The first instruction of the stretch at `index`, laid out on the first
// call; NO_CODE when memory runs out.
uint32_t CodeOf(uint32_t index);

// Carries out laid-out instructions from `first` on, with `base` on the
// cell at the entry, cell index `p`. With no `base`, it only gives the
// instructions laid out since the last such call their handlers.
void RunCode(uint32_t first, unsigned char* base, size_t p, size_t& highest);

// Gives back the stretches and their instructions.
void FreeStretches();
