// Decoding of the loaded text into the program form, in one pass from the
// first byte to the last. Loops that only move become scans; those that
// the loop analysis finds to fold become the adds and sets that they make,
// or folded loops.
#include <cstdlib>
#include <cstring>

#include "caskel.h"
#include "commands.h"
#include "loop_analysis.h"
#include "machine_memory.h"
#include "program.h"
#include "reserve.h"
#include "run_state.h"

namespace {

// Offsets inside a segment stay far from the ends of 32 bits.
const int64_t FARTHEST_OFFSET = INT32_MAX / 4;
// How far back in its segment an add or a set looks for the last change
// of its cell.
const size_t LOOKBACK = 16;

// The op of a command that only changes its cell or writes it.
OpKind SimpleOp(Command command)
{
    switch (command) {
    case CMD_OUTPUT: return O_OUTPUT;
    case CMD_INPUT: return O_INPUT;
    case CMD_RANDOM: return O_RANDOM;
    case CMD_WRITE_NUMBER: return O_WRITE_NUMBER;
    case CMD_STORE: return O_STORE;
    case CMD_FETCH: return O_FETCH;
    case CMD_SHIFT_RIGHT: return O_SHIFT_RIGHT;
    case CMD_SHIFT_LEFT: return O_SHIFT_LEFT;
    case CMD_COMPLEMENT: return O_COMPLEMENT;
    case CMD_XOR_STORAGE: return O_XOR_STORAGE;
    case CMD_AND_STORAGE: return O_AND_STORAGE;
    case CMD_OR_STORAGE: return O_OR_STORAGE;
    case CMD_SUBTRACT_STORAGE: return O_SUBTRACT_STORAGE;
    case CMD_MULTIPLY_STORAGE: return O_MULTIPLY_STORAGE;
    case CMD_ADD_STORAGE: return O_ADD_STORAGE;
    // Decode gives these ops of their own and never asks for them here.
    case CMD_COMMENT:
    case CMD_PLUS:
    case CMD_MINUS:
    case CMD_RIGHT:
    case CMD_LEFT:
    case CMD_OPEN:
    case CMD_CLOSE:
    case CMD_STOP:
    case CMD_ZERO:
    case CMD_COMMENT_LINE:
    case CMD_TO_CELL_ZERO:
    case CMD_BLOCK:
    case CMD_BREAK_PROMPT:
    case CMD_DIVIDE_STORAGE:
    case CMD_DIGIT_KEY:
    case CMD_NEXT_BYTE:
        break;
    }
    abort();
}

const uint32_t NO_FOLD = UINT32_MAX;

struct OpenLoop {
    uint32_t op;        // its O_OPEN
    int64_t rawDepth;   // of the bracket bytes before its `[`
    uint32_t endFold;   // the folded loop that ends each pass, or NO_FOLD
};

// A block whose `:` lies ahead: it must land on the start of an op in the
// same loop.
struct PendingBlock {
    uint32_t op;
    uint32_t target;  // the position behind the `:`
    size_t depth;
};

struct Decoder {
    Program& program;
    size_t opCapacity = 0;
    size_t foldedCapacity = 0;
    size_t foldedCount = 0;
    size_t termCapacity = 0;
    size_t termCount = 0;

    OpenLoop* loops = nullptr;
    size_t loopCount = 0;
    size_t loopCapacity = 0;
    // Bracket bytes before the position, comments included, `[` counting
    // up and `]` down: the forward scan of a `[` stops where this comes
    // back to its value before the `[`.
    int64_t rawDepth = 0;

    PendingBlock* blocks = nullptr;
    size_t blockHead = 0;
    size_t blockCount = 0;
    size_t blockCapacity = 0;

    // The segment being gathered.
    Op* segment = nullptr;
    size_t segmentCount = 0;
    size_t segmentCapacity = 0;
    int64_t offset = 0;       // of the cell index from the segment's start
    int64_t lowest = 0;       // the lowest and highest offsets that moves reach
    int64_t highest = 0;
    int64_t tapeHighest = 0;  // the highest cell that the tape must hold
    uint32_t segmentStart = UINT32_MAX;

    int structured = 1;
    int failed = 0;
    LoopAnalysis analysis;

    explicit Decoder(Program& p) : program(p) {}

    void Emit(const Op& op)
    {
        if (failed)
            return;
        if (!Reserve(program.ops, opCapacity, program.opCount)) {
            failed = 1;
            return;
        }
        program.ops[program.opCount++] = op;
    }

    void StartSegmentAt(uint32_t position)
    {
        if (segmentStart == UINT32_MAX)
            segmentStart = position;
    }

    void AddToSegment(OpKind kind, uint8_t amount, uint32_t position, int32_t target = 0)
    {
        AddToSegmentAt(kind, amount, position, offset, target);
    }

    // An op on the cell at `cell` from the segment's start. An add or a set
    // joins the last change of its cell when no op between reads it: a set
    // takes its place.
    void AddToSegmentAt(OpKind kind, uint8_t amount, uint32_t position, int64_t cell,
                        int32_t target = 0)
    {
        StartSegmentAt(position);
        for (size_t i = segmentCount; (kind == O_ADD || kind == O_SET) && i > 0 &&
                                      segmentCount - i < LOOKBACK; i--) {
            Op& last = segment[i - 1];
            if (last.kind != O_ADD && last.kind != O_SET)
                break;
            if (last.offset != cell)
                continue;
            if (kind == O_ADD)
                last.amount += amount;
            else
                last = {O_SET, amount, 0, int32_t(cell), 0, last.position};
            return;
        }
        if (!Reserve(segment, segmentCapacity, segmentCount)) {
            failed = 1;
            return;
        }
        segment[segmentCount++] = {kind, amount, 0, int32_t(cell), target, position};
    }

    // Whether the segment so far leaves the cell at `cell` holding a known
    // value, from a set or a folded loop on it.
    int KnownValue(int64_t cell, uint8_t* value) const
    {
        uint8_t added = 0;
        for (size_t i = segmentCount; i > 0 && segmentCount - i < LOOKBACK; i--) {
            const Op& op = segment[i - 1];
            if (op.kind == O_FOLDED_LOOP) {
                const FoldedLoop& loop = program.foldedLoops[FoldIndex(op)];
                if (op.offset == cell && loop.guardCount == 0) {
                    *value = added;
                    return 1;
                }
                for (uint32_t t = 0; t < loop.guardCount + loop.setCount + loop.addCount; t++)
                    if (op.offset + program.terms[loop.firstTerm + t].offset == cell)
                        return 0;
            } else if (op.offset == cell) {
                if (op.kind == O_SET) {
                    *value = uint8_t(op.amount + added);
                    return 1;
                }
                if (op.kind != O_ADD)
                    return 0;
                added += op.amount;
            }
        }
        return 0;
    }

    // The moves of the segment reach the cell at `cell`.
    void Reach(int64_t cell)
    {
        if (cell < lowest)
            lowest = cell;
        if (cell > highest)
            highest = cell;
        TapeHolds(cell);
    }

    // The tape must hold the cell at `cell` for the segment to run.
    void TapeHolds(int64_t cell)
    {
        if (cell > tapeHighest)
            tapeHighest = cell;
    }

    void Move(int step, uint32_t position)
    {
        StartSegmentAt(position);
        offset += step;
        Reach(offset);
        if (offset < -FARTHEST_OFFSET || offset > FARTHEST_OFFSET)
            Flush(position + 1);
    }

    // Writes out the segment gathered so far; `position` is where the run
    // stands behind it.
    void Flush(uint32_t position)
    {
        if (segmentStart == UINT32_MAX)
            return;
        if (lowest < 0 || tapeHighest > 0)
            Emit({O_CHECK, 0, 0, int32_t(lowest), int32_t(tapeHighest), segmentStart});
        for (size_t i = 0; i < segmentCount; i++)
            Emit(segment[i]);
        if (offset != 0 || (highest > 0 && program.tracksHighest))
            Emit({O_MOVE, 0, 0, int32_t(offset), int32_t(highest), position});
        segmentCount = 0;
        offset = lowest = highest = tapeHighest = 0;
        segmentStart = UINT32_MAX;
    }

    // An op between segments, on the cell that the segment before it ends on.
    void EmitBetweenSegments(OpKind kind, uint32_t position, int32_t offset = 0)
    {
        Flush(position);
        Emit({kind, 0, 0, offset, 0, position});
    }

    // The segment ends with the cell that it ends on cleared.
    int SegmentClearsItsCell() const
    {
        if (segmentCount == 0)
            return 0;
        const Op& last = segment[segmentCount - 1];
        return last.kind == O_SET && last.amount == 0 && last.offset == offset;
    }

    void CountBracket(unsigned char byte)
    {
        if (byte == '[') {
            rawDepth++;
        } else if (byte == ']') {
            rawDepth--;
            // A `]` in a comment that the forward scan of the innermost
            // open loop would stop at: the two matchings differ.
            if (loopCount > 0 && rawDepth <= loops[loopCount - 1].rawDepth)
                structured = 0;
        }
    }

    // The bytes from `first` up to `end` are passed over without being
    // carried out (a comment line, the data byte of `'`).
    void PassOver(uint32_t first, uint32_t end)
    {
        for (uint32_t q = first; q < end; q++)
            CountBracket(text[q]);
        if (blockHead < blockCount && blocks[blockHead].target >= first &&
            blocks[blockHead].target < end)
            structured = 0;  // a block would land among them
    }

    // Blocks whose `:` has just been passed land here.
    void LandBlocks(uint32_t position)
    {
        while (blockHead < blockCount && blocks[blockHead].target == position) {
            Flush(position);
            PendingBlock& block = blocks[blockHead++];
            if (block.depth != loopCount)
                structured = 0;
            program.ops[block.op].target = int32_t(program.opCount);
        }
    }

    void Block(uint32_t at)
    {
        Flush(at);
        const void* colon = memchr(text + at + 1, ':', textLength - at - 1);
        Emit({O_BLOCK, 0, 0, 0, NO_TARGET, at});
        if (colon == nullptr)
            return;
        if (!Reserve(blocks, blockCapacity, blockCount)) {
            failed = 1;
            return;
        }
        uint32_t target = uint32_t(static_cast<const unsigned char*>(colon) - text) + 1;
        blocks[blockCount++] = {uint32_t(program.opCount - 1), target, loopCount};
    }

    int BlockLandsBefore(uint32_t position) const
    {
        return blockHead < blockCount && blocks[blockHead].target < position;
    }
    int Scan(uint32_t at, uint32_t* behind);
    uint32_t AddFold(const LoopFold& fold);
    uint32_t AddTerms(const LoopFold& fold, Change change);
    int FoldLoop(uint32_t at, uint32_t* behind, uint32_t* endFold);
    void Open(uint32_t at, uint32_t endFold);
    void Close(uint32_t at);
    void Decode();
};

// A loop whose body only moves, and one way: [>>>] or [<].
int Decoder::Scan(uint32_t at, uint32_t* behind)
{
    int32_t move = 0;
    uint32_t q = at + 1;
    for (; q < textLength && q - at <= LONGEST_FOLDED_BODY; q++) {
        Command command = commandOf[text[q]];
        if (command == CMD_RIGHT || command == CMD_LEFT) {
            int step = command == CMD_RIGHT ? 1 : -1;
            if (move * step < 0)
                return 0;
            move += step;
        } else if (command != CMD_COMMENT) {
            break;
        }
    }
    if (move == 0 || q == textLength || commandOf[text[q]] != CMD_CLOSE || BlockLandsBefore(q + 1))
        return 0;
    EmitBetweenSegments(O_SCAN, at, move);
    *behind = q + 1;
    return 1;
}

// The folded loop of `fold`, its cell's change left out; its index in
// foldedLoops.
uint32_t Decoder::AddFold(const LoopFold& fold)
{
    if (!Reserve(program.terms, termCapacity, termCount, fold.guardCount + fold.pass.count) ||
        !Reserve(program.foldedLoops, foldedCapacity, foldedCount)) {
        failed = 1;
        return 0;
    }
    FoldedLoop& loop = program.foldedLoops[foldedCount];
    loop = {fold.pass.lowest, fold.pass.highest, 0, 0, 0, uint32_t(termCount), 0, 0, 0};
    StepOfFold(fold.step, &loop.stepShift, &loop.passFactor);
    for (int g = 0; g < fold.guardCount; g++)
        program.terms[termCount++] = {fold.guards[g].offset, fold.guards[g].amount};
    loop.guardCount = uint32_t(fold.guardCount);
    loop.setCount = AddTerms(fold, HOLDS);
    loop.addCount = AddTerms(fold, GAINS);
    return uint32_t(foldedCount++);
}

// The terms of the cells that the pass of `fold` leaves with `change`, but
// for its own cell and the guard cells, which hold the guard's value
// again; gives how many.
uint32_t Decoder::AddTerms(const LoopFold& fold, Change change)
{
    uint32_t first = uint32_t(termCount);
    for (int c = 0; c < fold.pass.count; c++) {
        const CellChange& cell = fold.pass.cells[c];
        int guarded = 0;
        for (int g = 0; g < fold.guardCount; g++)
            guarded |= fold.guards[g].offset == cell.offset;
        if (cell.change == change && cell.offset != 0 && !guarded &&
            !(change == GAINS && cell.amount == 0))
            program.terms[termCount++] = {cell.offset, cell.amount};
    }
    return uint32_t(termCount) - first;
}

// Folds the loop whose `[` is at `at` when its passes only change cells,
// all in the same way: a scan, `[-]`, `[->+<]`, `[>>[-]<<-]` and their
// kind, with inner loops that run a number of passes known beforehand.
// Where the segment knows what its cell holds, the loop becomes the adds
// and sets that it makes. Sets `*behind` to the position behind its `]`; 0
// when it is not folded. A loop whose passes are the same only once some
// cells hold their value is not folded, but gets its fold in `*endFold`,
// to end each pass with.
int Decoder::FoldLoop(uint32_t at, uint32_t* behind, uint32_t* endFold)
{
    *endFold = NO_FOLD;
    if (loopCount >= uint32_t(LOOP_LIMIT))
        return 0;  // entering it fails: the command loop says so
    if (Scan(at, behind))
        return 1;
    size_t index = analysis.AnalyseNext(at, loopCount + 1);
    if (index == SIZE_MAX) {
        failed = 1;
        return 0;
    }
    const LoopFold& fold = analysis.folds[index];
    if (!fold.folds || loopCount + fold.depth > uint32_t(LOOP_LIMIT) ||
        BlockLandsBefore(fold.behind))
        return 0;
    uint8_t value;
    if (fold.guardCount == 0 && KnownValue(offset, &value)) {
        int passes = PassesUntilZero(value, fold.step);
        if (passes < 0)
            return 0;  // the commands run it for ever
        if (passes > 0) {
            for (int c = 0; c < fold.pass.count; c++) {
                const CellChange& change = fold.pass.cells[c];
                uint8_t gained = uint8_t(change.amount * passes);
                if (change.change == HOLDS)
                    AddToSegmentAt(O_SET, change.amount, at, offset + change.offset);
                else if (gained != 0)
                    AddToSegmentAt(O_ADD, gained, at, offset + change.offset);
            }
            Reach(offset + fold.pass.lowest);
            Reach(offset + fold.pass.highest);
        }
        *behind = fold.behind;
        return 1;
    }
    if (fold.guardCount > 0) {
        *endFold = AddFold(fold);
        return 0;
    }
    if (fold.pass.lowest == 0 && fold.pass.highest == 0) {
        if (fold.step % 2 == 0)
            return 0;  // no pass reaches 0, or only some do
        AddToSegment(O_SET, 0, at);  // an odd step always reaches 0
        *behind = fold.behind;
        return 1;
    }
    uint32_t loop = AddFold(fold);
    program.foldedLoops[loop].reachedBefore = int32_t(highest);
    AddToSegment(O_FOLDED_LOOP, 0, at, int32_t(loop));
    TapeHolds(offset + fold.pass.highest);
    *behind = fold.behind;
    return 1;
}

void Decoder::Open(uint32_t at, uint32_t endFold)
{
    Flush(at);
    uint8_t flags = loopCount >= uint32_t(LOOP_LIMIT) ? OPEN_AT_LIMIT : 0;
    if (!Reserve(loops, loopCapacity, loopCount)) {
        failed = 1;
        return;
    }
    loops[loopCount++] = {uint32_t(program.opCount), rawDepth, endFold};
    Emit({O_OPEN, 0, flags, 0, NO_TARGET, at});
    rawDepth++;
}

void Decoder::Close(uint32_t at)
{
    if (loopCount == 0) {
        EmitBetweenSegments(O_HAND_OVER, at);  // no matching `[`
        rawDepth--;
        return;
    }
    const OpenLoop& loop = loops[loopCount - 1];
    if (rawDepth != loop.rawDepth + 1)
        structured = 0;  // the forward scan would pass this `]`
    rawDepth--;
    if (loop.endFold != NO_FOLD) {
        // The segment's check covers the cells that the rest of the passes reach.
        StartSegmentAt(at);
        TapeHolds(offset + program.foldedLoops[loop.endFold].highestOffset);
    }
    // A block that lands on the `]` has ended the segment there, so that
    // the loop keeps its test.
    int runsOnce = SegmentClearsItsCell();
    Flush(at);
    uint8_t countdown = CountdownFor(PassesToPay(program.opCount + 1 - loop.op));
    if (loop.endFold != NO_FOLD)
        Emit({O_CLOSE_FOLDING, countdown, 0, int32_t(loop.endFold), int32_t(loop.op + 1), at});
    else if (!runsOnce)
        Emit({O_CLOSE, countdown, 0, 0, int32_t(loop.op + 1), at});
    program.ops[loop.op].target = int32_t(program.opCount);
    loopCount--;
    for (size_t b = blockHead; b < blockCount; b++)
        if (blocks[b].depth > loopCount)
            structured = 0;  // the block would leave its loop
}

void Decoder::Decode()
{
    uint32_t at = 0;
    while (at < textLength && structured && !failed) {
        LandBlocks(at);
        unsigned char byte = text[at];
        Command command = commandOf[byte];
        uint32_t next = at + 1;
        switch (command) {
        case CMD_COMMENT:
            break;
        case CMD_PLUS:
            AddToSegment(O_ADD, 1, at);
            break;
        case CMD_MINUS:
            AddToSegment(O_ADD, 255, at);
            break;
        case CMD_RIGHT:
            Move(1, at);
            break;
        case CMD_LEFT:
            Move(-1, at);
            break;
        case CMD_OPEN: {
            uint32_t endFold;
            if (!FoldLoop(at, &next, &endFold))
                Open(at, endFold);
            break;
        }
        case CMD_CLOSE:
            Close(at);
            break;
        case CMD_STOP:
            EmitBetweenSegments(O_END, at);
            break;
        case CMD_ZERO:
            AddToSegment(O_SET, 0, at);
            break;
        case CMD_COMMENT_LINE:
            next = CommentLineEnd(at + 1);
            PassOver(at + 1, next);
            break;
        case CMD_TO_CELL_ZERO:
            EmitBetweenSegments(O_TO_CELL_ZERO, at);
            break;
        case CMD_BLOCK:
            Block(at);
            break;
        case CMD_BREAK_PROMPT:
            EmitBetweenSegments(O_BREAK_PROMPT, at);
            break;
        case CMD_DIVIDE_STORAGE:
            EmitBetweenSegments(O_DIVIDE_STORAGE, at);
            break;
        case CMD_DIGIT_KEY:
            EmitBetweenSegments(O_DIGIT_KEY, at);
            break;
        case CMD_NEXT_BYTE:
            if (at + 1 < textLength) {
                AddToSegment(O_SET, text[at + 1], at);
                next = at + 2;
                PassOver(at + 1, next);
            } else {
                EmitBetweenSegments(O_HAND_OVER, at);  // no byte follows
            }
            break;
        case CMD_OUTPUT:
        case CMD_INPUT:
        case CMD_RANDOM:
        case CMD_WRITE_NUMBER:
        case CMD_STORE:
        case CMD_FETCH:
        case CMD_SHIFT_RIGHT:
        case CMD_SHIFT_LEFT:
        case CMD_COMPLEMENT:
        case CMD_XOR_STORAGE:
        case CMD_AND_STORAGE:
        case CMD_OR_STORAGE:
        case CMD_SUBTRACT_STORAGE:
        case CMD_MULTIPLY_STORAGE:
        case CMD_ADD_STORAGE:
            AddToSegment(SimpleOp(command), 0, at);
            break;
        }
        at = next;
    }
    LandBlocks(textLength);
    Flush(textLength);
    Emit({O_END, 0, 0, 0, 0, textLength});
}

}  // namespace

void DecodeProgram(Program& program)
{
    program = {};
    SetCommands();
    program.tracksHighest =
        debugFlag || (dialectMode == DIALECT_EXTENDED_MODE && memchr(text, '?', textLength) != nullptr);
    Decoder decoder(program);
    decoder.Decode();
    free(decoder.loops);
    free(decoder.blocks);
    free(decoder.segment);
    free(decoder.analysis.folds);
    // Where memory runs out, the command loop carries out the text: it
    // needs far less memory.
    if (decoder.failed || !decoder.structured)
        FreeProgram(program);
}

void FreeProgram(Program& program)
{
    free(program.ops);
    free(program.foldedLoops);
    free(program.terms);
    free(program.loopCode);
    program = {};
    FreeMachineCode();
}
