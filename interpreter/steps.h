// The steps of Caskel: the loaded text decoded once, one step per text
// position, the step that the command loop carries out when it arrives at
// that position. A step folds a run of commands into one (a row of `+`, a
// row of `>` with the additions behind it, the loops `[-]`, `[>]` and
// `[->+<]`) and says at which position the run goes on. Every position has
// its own step because the forward scan, a comment line, a conditional
// block or a data byte may send the run to any byte of the text.
//
// The folded steps keep every visible effect of the commands they stand
// for: the loop stack and its limit, the forward scan (a skipped loop goes
// on behind the `]` that counting every bracket byte finds), the positions
// of the run-time errors, the tape growth and the highest cell.
#pragma once

#include <cstddef>
#include <cstdint>

enum Op : uint8_t {
    NOP,         // trailing comments
    ADD,         // adds `amount`
    RIGHT,       // moves `count` cells right, then adds `amount`
    LEFT,        // moves `count` cells left, then adds `amount`
    OUTPUT,
    INPUT,
    OPEN,        // `[`; `jump` is the position behind its matching `]`
    CLOSE,       // `]`
    CLEAR,       // `[` of `[-]`
    MULTIPLY,    // `[` of `[->+<]`; `count` indexes multiplyLoops
    SCAN_RIGHT,  // `[` of `[>]`
    SCAN_LEFT,   // `[` of `[<]`
    STOP,
    RANDOM,
    ZERO,
    TO_CELL_ZERO,
    WRITE_NUMBER,
    BLOCK,       // conditional block; `jump` is the position behind its `:`
    BREAK_PROMPT,
    STORE,
    FETCH,
    SHIFT_RIGHT,
    SHIFT_LEFT,
    COMPLEMENT,
    XOR_STORAGE,
    AND_STORAGE,
    OR_STORAGE,
    SUBTRACT_STORAGE,
    MULTIPLY_STORAGE,
    ADD_STORAGE,
    DIVIDE_STORAGE,
    DIGIT_KEY,
    NEXT_BYTE,   // stores `amount`, the byte behind the `'`
    NEXT_BYTE_MISSING,
    // Meanings of bytes that the decoder resolves and never stores.
    COMMENT,
    COMMENT_LINE,
};

struct Step {
    uint8_t op;
    uint8_t amount;
    uint8_t jumped;     // reached over a comment line: never merged with the commands before it
    uint32_t stretch;   // 1 + index of the stretch that starts here, 0 for none
    uint32_t count;
    uint32_t position;  // of the command, for run-time errors
    uint32_t next;      // where the run goes on
    uint32_t jump;
};

// One cell that a multiplication loop changes: cell + offset gets
// factor times the loop count.
struct Term {
    int32_t offset;
    uint8_t factor;
};

struct MultiplyLoop {
    int32_t lowestOffset;   // the body reaches cell + lowestOffset ...
    int32_t highestOffset;  // ... to cell + highestOffset
    uint8_t originStep;     // 255 counts the loop cell down, 1 counts it up
    uint32_t firstTerm;
    uint32_t termCount;
};

static const uint32_t NO_MATCH = UINT32_MAX;

extern Step* steps;
extern MultiplyLoop* multiplyLoops;
extern Term* terms;

// Makes room for one more entry in a growing array; 0 when memory runs out.
int Reserve(void** array, size_t* capacity, size_t used, size_t entrySize);

// Decodes the loaded text into the steps; 0 when memory runs out.
int DecodeText();

// Gives back the steps and their folded loops.
void FreeSteps();
