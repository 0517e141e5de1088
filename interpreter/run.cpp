// The command loop of Caskel.
//
// Before the run, the loaded text is decoded once into one step per text
// position: the step that the command loop carries out when it arrives at
// that position. A step folds a run of commands into one (a row of `+`, a
// row of `>` with the additions behind it, the loops `[-]`, `[>]` and
// `[->+<]`) and says at which position the loop goes on. Every position has
// its own step because the forward scan, a comment line, a conditional
// block or a data byte may send the run to any byte of the text.
//
// The folded steps keep every visible effect of the commands they stand
// for: the loop stack and its limit, the forward scan (a skipped loop goes
// on behind the `]` that counting every bracket byte finds), the positions
// of the run-time errors, the tape growth and the highest cell.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "caskel.h"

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
static const int LONGEST_FOLDED_BODY = 16;

static Step* steps;
static MultiplyLoop* multiplyLoops;
static size_t multiplyLoopCount;
static size_t multiplyLoopCapacity;
static Term* terms;
static size_t termCount;
static size_t termCapacity;

// What each byte means in the current dialect.
static uint8_t meaning[256];

static void SetMeanings()
{
    for (int b = 0; b < 256; b++)
        meaning[b] = COMMENT;
    meaning['+'] = ADD;
    meaning['-'] = ADD;
    meaning['>'] = RIGHT;
    meaning['<'] = LEFT;
    meaning['.'] = OUTPUT;
    meaning[','] = INPUT;
    meaning['['] = OPEN;
    meaning[']'] = CLOSE;
    if (dialectMode != 0)
        meaning['@'] = STOP;
    if (dialectMode == 1) {
        meaning['~'] = RANDOM;
        meaning['|'] = ZERO;
        meaning['#'] = COMMENT_LINE;
        meaning['_'] = TO_CELL_ZERO;
        meaning['%'] = WRITE_NUMBER;
        meaning['/'] = BLOCK;
        meaning['?'] = BREAK_PROMPT;
    }
    if (dialectMode >= 2) {
        meaning['$'] = STORE;
        meaning['!'] = FETCH;
        meaning['}'] = SHIFT_RIGHT;
        meaning['{'] = SHIFT_LEFT;
        meaning['~'] = COMPLEMENT;
        meaning['^'] = XOR_STORAGE;
        meaning['&'] = AND_STORAGE;
        meaning['|'] = OR_STORAGE;
    }
    if (dialectMode >= 3) {
        meaning['_'] = SUBTRACT_STORAGE;
        meaning['*'] = MULTIPLY_STORAGE;
        meaning['='] = ADD_STORAGE;
        meaning['/'] = DIVIDE_STORAGE;
    }
    if (dialectMode == 4) {
        meaning['#'] = COMMENT_LINE;
        meaning[':'] = WRITE_NUMBER;
        meaning[';'] = DIGIT_KEY;
        meaning['\''] = NEXT_BYTE;
    }
}

// Makes room for one more entry in a growing array; 0 when memory runs out.
static int Reserve(void** array, size_t* capacity, size_t used, size_t entrySize)
{
    if (used < *capacity)
        return 1;
    size_t grown = *capacity ? *capacity * 2 : 64;
    void* block = realloc(*array, grown * entrySize);
    if (block == nullptr)
        return 0;
    *array = block;
    *capacity = grown;
    return 1;
}

// Adds `amount` to the term of `offset` in the terms from `first` on.
static int AddToTerm(size_t first, int32_t offset, uint8_t amount)
{
    for (size_t i = first; i < termCount; i++)
        if (terms[i].offset == offset) {
            terms[i].factor += amount;
            return 1;
        }
    if (!Reserve(reinterpret_cast<void**>(&terms), &termCapacity, termCount, sizeof(Term)))
        return 0;
    terms[termCount++] = {offset, amount};
    return 1;
}

// Turns the `[` step `open` into one of the folded loops when its body, the
// steps from `body` on, is a short run of additions and moves up to a `]`.
// 0 when memory runs out.
static int FoldLoop(Step& open, uint32_t body)
{
    size_t first = termCount;
    int32_t offset = 0, lowest = 0, highest = 0;
    int bodySteps = 0;
    uint32_t at = body;
    while (at < textLength && bodySteps < LONGEST_FOLDED_BODY) {
        const Step& step = steps[at];
        if (step.op == RIGHT) {
            offset += step.count;
            if (offset > highest)
                highest = offset;
        } else if (step.op == LEFT) {
            offset -= step.count;
            if (offset < lowest)
                lowest = offset;
        } else if (step.op != ADD) {
            break;
        }
        if (!AddToTerm(first, offset, step.amount))
            return 0;
        bodySteps++;
        at = step.next;
    }

    if (at >= textLength || steps[at].op != CLOSE || bodySteps == 0) {
        termCount = first;
        return 1;
    }
    uint8_t originStep = 0;
    int othersChange = 0;
    for (size_t i = first; i < termCount; i++) {
        if (terms[i].offset == 0)
            originStep = terms[i].factor;
        else if (terms[i].factor != 0)
            othersChange = 1;
    }
    const Step& bodyStep = steps[body];
    if (bodySteps == 1 && bodyStep.op == ADD && bodyStep.amount % 2 == 1) {
        open.op = CLEAR;  // an odd step always reaches 0
    } else if (bodySteps == 1 && bodyStep.op != ADD && bodyStep.amount == 0) {
        open.op = bodyStep.op == RIGHT ? SCAN_RIGHT : SCAN_LEFT;
        open.count = bodyStep.count;
    } else if (offset == 0 && othersChange && (originStep == 1 || originStep == 255)) {
        if (!Reserve(reinterpret_cast<void**>(&multiplyLoops), &multiplyLoopCapacity,
                     multiplyLoopCount, sizeof(MultiplyLoop)))
            return 0;
        multiplyLoops[multiplyLoopCount] = {lowest, highest, originStep, uint32_t(first),
                                            uint32_t(termCount - first)};
        open.op = MULTIPLY;
        open.count = multiplyLoopCount++;
    }
    if (open.op == MULTIPLY) {
        // The loop's own cell ends at 0: only the other cells keep a term.
        size_t kept = first;
        for (size_t i = first; i < termCount; i++)
            if (terms[i].offset != 0 && terms[i].factor != 0)
                terms[kept++] = terms[i];
        termCount = kept;
        multiplyLoops[open.count].termCount = uint32_t(termCount - first);
    } else {
        termCount = first;  // the terms serve only a multiplication
    }
    if (open.op != OPEN)
        open.next = steps[at].next;
    return 1;
}

// Decodes the text, from its last byte to its first, into the steps; 0
// when memory runs out.
static int DecodeText()
{
    steps = static_cast<Step*>(malloc(sizeof(Step) * textLength));
    uint32_t* openLoopEnds = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * textLength));
    if (steps == nullptr || openLoopEnds == nullptr) {
        free(openLoopEnds);
        return 0;
    }
    SetMeanings();

    // `]` bytes not yet matched by a `[` behind the position, nearest on top:
    // the forward scan of a `[` stops at the nearest of them.
    uint32_t unmatchedEnds = 0;
    uint32_t nextColon = NO_MATCH;
    uint32_t lineBreakRunLast = NO_MATCH;  // last byte of the nearest run of CR and LF
    int decoded = 1;
    for (uint32_t q = textLength; q-- > 0 && decoded;) {
        unsigned char byte = text[q];
        const Step* following = q + 1 < textLength ? &steps[q + 1] : nullptr;
        int mergeable = following != nullptr && !following->jumped;
        Step step = {uint8_t(meaning[byte]), 0, 0, 0, 0, q, q + 1, NO_MATCH};
        switch (step.op) {
        case COMMENT:
            if (following != nullptr)
                step = *following;
            else
                step.op = NOP;
            break;
        case COMMENT_LINE: {
            uint32_t end = lineBreakRunLast == NO_MATCH ? textLength : lineBreakRunLast + 1;
            if (end < textLength) {
                step = steps[end];
                step.jumped = 1;
            } else {
                step.op = NOP;
                step.next = textLength;
            }
            break;
        }
        case ADD:
            step.amount = byte == '+' ? 1 : 255;
            if (mergeable && following->op == ADD) {
                step.amount += following->amount;
                step.next = following->next;
            }
            break;
        case RIGHT:
        case LEFT:
            step.count = 1;
            if (mergeable && following->op == step.op) {
                step.count += following->count;
                step.amount = following->amount;
                step.next = following->next;
            } else if (mergeable && following->op == ADD) {
                step.amount = following->amount;
                step.next = following->next;
            }
            break;
        case OPEN:
            if (unmatchedEnds > 0)
                step.jump = openLoopEnds[--unmatchedEnds] + 1;
            if (following != nullptr)
                decoded = FoldLoop(step, q + 1);
            break;
        case CLOSE:
            openLoopEnds[unmatchedEnds++] = q;
            break;
        case BLOCK:
            if (nextColon != NO_MATCH)
                step.jump = nextColon + 1;
            break;
        case NEXT_BYTE:
            if (q + 1 < textLength) {
                step.amount = text[q + 1];
                step.next = q + 2;
            } else {
                step.op = NEXT_BYTE_MISSING;
            }
            break;
        }
        steps[q] = step;

        if (byte == ':')
            nextColon = q;
        if (byte == '\r' || byte == '\n') {
            if (q + 1 >= textLength || (text[q + 1] != '\r' && text[q + 1] != '\n'))
                lineBreakRunLast = q;
        }
    }
    free(openLoopEnds);
    return decoded;
}

// A stretch: the steps from an entry point up to the first step that may
// branch, stop or fail, carried out as one. Its operations address cells by
// their offset from the cell index at the entry, and the moves between them
// are made once, at the end. A loop whose body is a stretch that ends where
// it began, at the loop's `]`, is a part of the stretch around it. Before
// it runs, the stretch
// checks that no move inside it could fail, that the tape already holds
// every cell that it may reach and that the loop stack has room for its
// loops; when that does not hold, the run goes on step by step, which gives
// the error, the growth and the highest cell as the commands would.
enum StretchOpKind : uint8_t {
    S_ADD,
    S_CLEAR,
    S_MULTIPLY,
    S_OUTPUT,
    S_INPUT,
    S_LOOP,  // runs the stretch `index` while the cell is not 0
};

struct StretchOp {
    uint8_t kind;
    uint8_t amount;
    int32_t offset;
    uint32_t index;  // in multiplyLoops or stretches
};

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

static Stretch* stretches;
static size_t stretchCount;
static size_t stretchCapacity;
static StretchOp* stretchOps;
static size_t stretchOpCount;
static size_t stretchOpCapacity;
static const int LONGEST_LOOP_NESTING = LOOP_LIMIT;
// Offsets stay far from the ends of 32 bits.
static const int64_t FARTHEST_OFFSET = INT32_MAX / 4;

static int BuildStretch(uint32_t start, int nesting);

static const Stretch* StretchAt(uint32_t at)
{
    return steps[at].stretch ? &stretches[steps[at].stretch - 1] : nullptr;
}

// The stretch of the body of the loop `[` at `open` when the body is one
// stretch that ends at the loop's `]` on the cell where it began; nullptr
// otherwise, and 1 in `*failed` when memory runs out.
static const Stretch* LoopBody(const Step& open, int nesting, int* failed)
{
    if (open.op != OPEN || open.jump == NO_MATCH || nesting >= LONGEST_LOOP_NESTING)
        return nullptr;
    uint32_t bodyStart = open.position + 1;
    if (bodyStart >= textLength)
        return nullptr;
    if (!BuildStretch(bodyStart, nesting + 1)) {
        *failed = 1;
        return nullptr;
    }
    const Stretch* body = StretchAt(bodyStart);
    if (body == nullptr || body->move != 0 || body->opCount == 0 || body->end >= textLength)
        return nullptr;
    const Step& close = steps[body->end];
    if (close.op != CLOSE || close.next != open.jump)
        return nullptr;
    return body;
}

// What the step at `at` is within a stretch: an operation kind, or 255
// when it ends the stretch.
static uint8_t StretchKind(const Step& step, int nesting, const Stretch** body, int* failed)
{
    switch (step.op) {
    case ADD:
    case RIGHT:
    case LEFT:
        return S_ADD;
    case OUTPUT:
        return S_OUTPUT;
    case INPUT:
        return S_INPUT;
    case CLEAR:
        return step.jump == step.next ? S_CLEAR : 255;
    case MULTIPLY:
        return step.jump == step.next ? S_MULTIPLY : 255;
    case OPEN:
        *body = LoopBody(step, nesting, failed);
        return *body ? S_LOOP : 255;
    }
    return 255;
}

static int AddStretchOp(uint8_t kind, uint8_t amount, int64_t offset, uint32_t index)
{
    if (!Reserve(reinterpret_cast<void**>(&stretchOps), &stretchOpCapacity, stretchOpCount,
                 sizeof(StretchOp)))
        return 0;
    stretchOps[stretchOpCount++] = {kind, amount, int32_t(offset), index};
    return 1;
}

// Builds the stretch that starts at `start`, if the step there can begin
// one; 0 when memory runs out. The bodies of its loops are
// built first, so that the operations of each stretch stay together.
static int BuildStretch(uint32_t start, int nesting)
{
    if (steps[start].stretch != 0)
        return 1;
    int failed = 0;
    uint32_t at = start;
    while (at < textLength) {
        const Stretch* body = nullptr;
        uint8_t kind = StretchKind(steps[at], nesting, &body, &failed);
        if (failed)
            return 0;
        if (kind == 255)
            break;
        at = kind == S_LOOP ? steps[at].jump : steps[at].next;
    }
    uint32_t end = at;
    if (end == start)
        return 1;

    Stretch stretch = {uint32_t(stretchOpCount), 0, 0, 0, 0, 0, 0, end};
    int64_t offset = 0, lowest = 0, highest = 0, highestMove = 0;
    uint32_t loopNeed = 0;
    for (at = start; at != end;) {
        const Step& step = steps[at];
        const Stretch* body = nullptr;
        uint8_t kind = StretchKind(step, nesting, &body, &failed);
        uint32_t index = step.count;
        if (step.op == RIGHT) {
            offset += step.count;
            highestMove = std::max(highestMove, offset);
        } else if (step.op == LEFT) {
            offset -= step.count;
            lowest = std::min(lowest, offset);
        }
        if (offset < -FARTHEST_OFFSET || offset > FARTHEST_OFFSET) {
            end = at;  // ends before the step that goes too far
            break;
        }
        if (kind == S_MULTIPLY) {
            const MultiplyLoop& loop = multiplyLoops[step.count];
            lowest = std::min(lowest, offset + loop.lowestOffset);
            highest = std::max(highest, offset + loop.highestOffset);
            loopNeed = std::max(loopNeed, 1u);
        } else if (kind == S_CLEAR) {
            loopNeed = std::max(loopNeed, 1u);
        } else if (kind == S_LOOP) {
            lowest = std::min(lowest, offset - int64_t(body->needLeft));
            highest = std::max(highest, offset + int64_t(body->needRight));
            loopNeed = std::max(loopNeed, body->loopNeed + 1);
            index = uint32_t(body - stretches);
        }
        if (!(kind == S_ADD && step.amount == 0) &&
            !AddStretchOp(kind, step.amount, offset, index))
            return 0;
        at = kind == S_LOOP ? step.jump : step.next;
    }
    stretch.opCount = uint32_t(stretchOpCount - stretch.firstOp);
    if (end == start || (stretch.opCount == 0 && offset == 0)) {
        stretchOpCount = stretch.firstOp;
        return 1;
    }
    stretch.move = int32_t(offset);
    stretch.needLeft = uint32_t(-lowest);
    stretch.needRight = uint32_t(std::max(highest, highestMove));
    stretch.highestMove = int32_t(highestMove);
    stretch.loopNeed = loopNeed;
    stretch.end = end;
    if (!Reserve(reinterpret_cast<void**>(&stretches), &stretchCapacity, stretchCount,
                 sizeof(Stretch)))
        return 0;
    stretches[stretchCount++] = stretch;
    steps[start].stretch = uint32_t(stretchCount);
    return 1;
}

// Builds the stretches at every place where the run may arrive other than
// from the step before: the start, and the places where the steps that no
// stretch takes in go on. 0 when memory runs out.
static int BuildStretches()
{
    if (!BuildStretch(0, 0))
        return 0;
    for (uint32_t q = 0; q < textLength; q++) {
        const Step& step = steps[q];
        if (step.position != q)
            continue;  // a copy of a later step
        int inStretches = step.op == ADD || step.op == RIGHT || step.op == LEFT ||
                          step.op == OUTPUT || step.op == INPUT ||
                          ((step.op == CLEAR || step.op == MULTIPLY) && step.jump == step.next);
        if (inStretches)
            continue;  // the run arrives behind it from the step itself
        uint32_t targets[] = {step.next, step.jump, q + 1};
        for (uint32_t target : targets)
            if (target < textLength && !BuildStretch(target, 0))
                return 0;
    }
    return 1;
}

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

// A reach that never raises the highest cell.
static const int32_t NO_REACH = INT32_MIN;

struct Code {
    const void* handler;  // where RunCode carries out this kind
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

static Code* code;
static size_t codeCount;
static size_t codeCapacity;
static uint32_t* codeOfStretch;  // 1 + first instruction, 0 before the first entry
// The instruction that the last jump laid out lands on; the instruction
// before it takes no partner.
static size_t lastTarget;

static const uint32_t NO_CODE = UINT32_MAX;
// The most cells beyond the cell index that a stretch adds to the tape
// ahead of its moves; farther ones come step by step.
static const uint32_t LONGEST_GROWTH_AHEAD = 1 << 20;

static inline void Raise(size_t& highest, size_t p, int32_t reach)
{
    if (reach != NO_REACH && p + reach > highest)
        highest = p + reach;
}

// A folded loop counting down on `cell` that adds to one other cell.
static void MoveCell(unsigned char* cell, int32_t target, uint8_t factor, int32_t reach,
                     size_t p, size_t& highest)
{
    if (*cell != 0) {
        Raise(highest, p, reach);
        cell[target] += static_cast<unsigned char>(factor * *cell);
        *cell = 0;
    }
}

// The addition of a folded loop to a further cell, before the loop's own
// cell is cleared (nothing when it holds 0).
static void AddTimes(unsigned char* cell, int32_t target, uint8_t factor)
{
    cell[target] += static_cast<unsigned char>(factor * *cell);
}

// The instruction after the beginning of a loop at `c` whose cell holds
// `cell`: the first of its body, or the one behind its end.
static inline const Code* EnterLoop(const Code* c, const Code* all, unsigned char cell,
                                    int32_t reach, size_t p, size_t& highest)
{
    if (cell == 0)
        return all + c->index;
    Raise(highest, p, reach);
    return c + 1;
}

// Adds an instruction, joined with the one before it where the two make a
// pair of their own.
static int AddCode(const Code& instruction)
{
    Code* previous = codeCount > lastTarget ? &code[codeCount - 1] : nullptr;
    uint8_t joined = 0;
    if (previous != nullptr && previous->kind == C_ADD && instruction.kind == C_ADD)
        joined = C_ADD_TWO;
    else if (previous != nullptr && previous->kind == C_MOVE_TWO && instruction.kind == C_MOVE)
        joined = C_COPY;
    else if (previous != nullptr && previous->kind == C_MOVE && instruction.kind == C_LOOP_BEGIN)
        joined = C_MOVE_LOOP;
    else if (previous != nullptr && previous->kind == C_CLEAR && instruction.kind == C_CLEAR)
        joined = C_CLEAR_TWO;
    if (previous != nullptr && previous->kind == C_COPY && instruction.kind == C_LOOP_BEGIN) {
        previous->kind = C_COPY_LOOP;
        previous->third = instruction.offset;
        previous->thirdReach = instruction.reach;
        previous->index = instruction.index;
        return 1;
    }
    if (joined) {
        previous->kind = joined;
        previous->second = instruction.offset;
        previous->secondTarget = instruction.target;
        previous->secondAmount = instruction.amount;
        previous->secondReach = instruction.reach;
        previous->index = instruction.index;
        return 1;
    }
    if (!Reserve(reinterpret_cast<void**>(&code), &codeCapacity, codeCount, sizeof(Code)))
        return 0;
    code[codeCount++] = instruction;
    return 1;
}

// Lays out the operations of `stretch` with its cell at `base` from the
// entry. The highest cell reaches at least `raised` from the entry whenever
// these operations run (the end of the run of the whole stretch sees to its
// moves), so only a reach above it is kept.
static int LayOut(const Stretch& stretch, int32_t base, int32_t raised)
{
    const StretchOp* op = stretchOps + stretch.firstOp;
    for (uint32_t i = 0; i < stretch.opCount; i++, op++) {
        Code instruction = {nullptr, 0, op->amount, 0, 0, base + op->offset, 0, 0, NO_REACH,
                            0, 0, 0, 0, 0, op->index};
        switch (op->kind) {
        case S_ADD:
            instruction.kind = C_ADD;
            break;
        case S_CLEAR:
            instruction.kind = C_CLEAR;
            break;
        case S_OUTPUT:
            instruction.kind = C_OUTPUT;
            break;
        case S_INPUT:
            instruction.kind = C_INPUT;
            break;
        case S_MULTIPLY: {
            const MultiplyLoop& loop = multiplyLoops[op->index];
            instruction.kind = C_MULTIPLY;
            if (instruction.offset + loop.highestOffset > raised)
                instruction.reach = instruction.offset + loop.highestOffset;
            const Term* term = terms + loop.firstTerm;
            if (loop.originStep == 255 && (loop.termCount == 1 || loop.termCount == 2)) {
                instruction.kind = loop.termCount == 1 ? C_MOVE : C_MOVE_TWO;
                instruction.target = term[0].offset;
                instruction.amount = term[0].factor;
                if (loop.termCount == 2) {
                    instruction.otherTarget = term[1].offset;
                    instruction.factor = term[1].factor;
                }
            }
            break;
        }
        case S_LOOP: {
            const Stretch& body = stretches[op->index];
            instruction.kind = C_LOOP_BEGIN;
            int32_t bodyRaised = std::max(raised, instruction.offset + body.highestMove);
            if (bodyRaised > raised)
                instruction.reach = bodyRaised;
            if (!AddCode(instruction))
                return 0;
            size_t begin = codeCount - 1;
            size_t bodyStart = lastTarget = codeCount;
            if (!LayOut(body, instruction.offset, bodyRaised))
                return 0;
            // A body that clears the loop's cell last runs at most once.
            const StretchOp& last = stretchOps[body.firstOp + body.opCount - 1];
            if (body.opCount == 0 || last.kind != S_CLEAR || last.offset != 0) {
                instruction.kind = C_LOOP_END;
                instruction.reach = NO_REACH;
                instruction.index = uint32_t(bodyStart);
                if (!AddCode(instruction))
                    return 0;
            }
            code[begin].index = lastTarget = uint32_t(codeCount);
            continue;
        }
        }
        if (!AddCode(instruction))
            return 0;
    }
    return 1;
}

// Carries out laid-out instructions from `first` on, with `base` on the
// cell at the entry, cell index `p`. With no `base`, it only gives the
// instructions laid out since the last such call their handlers.
static void RunCode(uint32_t first, unsigned char* base, size_t p, size_t& highest);
static size_t preparedCount;

// The first instruction of the stretch at `index`, laid out on the first
// call; NO_CODE when memory runs out.
static uint32_t CodeOf(uint32_t index)
{
    if (codeOfStretch[index] != 0)
        return codeOfStretch[index] - 1;
    size_t first = lastTarget = codeCount;
    const Stretch& stretch = stretches[index];
    Code end = {nullptr, C_RETURN, 0, 0, 0, 0, 0, 0, NO_REACH, 0, 0, 0, 0, 0, 0};
    if (codeCount > UINT32_MAX / 2 || !LayOut(stretch, 0, stretch.highestMove) || !AddCode(end)) {
        codeCount = first;
        return NO_CODE;
    }
    codeOfStretch[index] = uint32_t(first + 1);
    size_t unused;
    RunCode(0, nullptr, 0, unused);  // gives the new instructions their handlers
    return uint32_t(first);
}

static void RunCode(uint32_t first, unsigned char* base, size_t p, size_t& highest)
{
    static const void* const kinds[] = {
        &&add,  &&clear,    &&output,   &&input,    &&multiply, &&move,    &&moveTwo,
        &&loopBegin, &&loopEnd, &&finished, &&addTwo, &&copy, &&moveLoop, &&clearTwo,
        &&copyLoop};
    if (base == nullptr) {
        for (; preparedCount < codeCount; preparedCount++)
            code[preparedCount].handler = kinds[code[preparedCount].kind];
        return;
    }
    const Code* const all = code;
    const Code* c = all + first;
#define NEXT_CODE goto* c->handler
    NEXT_CODE;
add:
    base[c->offset] += c->amount;
    c++;
    NEXT_CODE;
addTwo:
    base[c->offset] += c->amount;
    base[c->second] += c->secondAmount;
    c++;
    NEXT_CODE;
clear:
    base[c->offset] = 0;
    c++;
    NEXT_CODE;
clearTwo:
    base[c->offset] = 0;
    base[c->second] = 0;
    c++;
    NEXT_CODE;
output:
    putchar(base[c->offset]);
    c++;
    NEXT_CODE;
input:
    base[c->offset] = static_cast<unsigned char>(getchar());
    c++;
    NEXT_CODE;
multiply: {
    unsigned char* cell = base + c->offset;
    if (*cell != 0) {
        Raise(highest, p, c->reach);
        const MultiplyLoop& loop = multiplyLoops[c->index];
        unsigned char passes = loop.originStep == 255 ? *cell : 256 - *cell;
        const Term* term = terms + loop.firstTerm;
        for (uint32_t i = 0; i < loop.termCount; i++, term++)
            cell[term->offset] += static_cast<unsigned char>(term->factor * passes);
        *cell = 0;
    }
    c++;
    NEXT_CODE;
}
move:
    MoveCell(base + c->offset, c->target, c->amount, c->reach, p, highest);
    c++;
    NEXT_CODE;
moveTwo:
    AddTimes(base + c->offset, c->otherTarget, c->factor);
    MoveCell(base + c->offset, c->target, c->amount, c->reach, p, highest);
    c++;
    NEXT_CODE;
copy:
    AddTimes(base + c->offset, c->otherTarget, c->factor);
    MoveCell(base + c->offset, c->target, c->amount, c->reach, p, highest);
    MoveCell(base + c->second, c->secondTarget, c->secondAmount, c->secondReach, p, highest);
    c++;
    NEXT_CODE;
copyLoop:
    AddTimes(base + c->offset, c->otherTarget, c->factor);
    MoveCell(base + c->offset, c->target, c->amount, c->reach, p, highest);
    MoveCell(base + c->second, c->secondTarget, c->secondAmount, c->secondReach, p, highest);
    c = EnterLoop(c, all, base[c->third], c->thirdReach, p, highest);
    NEXT_CODE;
moveLoop:
    MoveCell(base + c->offset, c->target, c->amount, c->reach, p, highest);
    c = EnterLoop(c, all, base[c->second], c->secondReach, p, highest);
    NEXT_CODE;
loopBegin:
    c = EnterLoop(c, all, base[c->offset], c->reach, p, highest);
    NEXT_CODE;
loopEnd:
    c = base[c->offset] != 0 ? all + c->index : c + 1;
    NEXT_CODE;
finished:
#undef NEXT_CODE
    return;
}

static void RuntimeError(unsigned long position, const char* what)
{
    printf("Runtime error (%lu): %s", position, what);
}

// The `<` of a row that fails at cell 0, after `cellsMoved` of them passed.
static uint32_t FailingLeftPosition(const Step& step, uint32_t cellsMoved)
{
    uint32_t at = step.position;
    for (;; at++)
        if (text[at] == '<') {
            if (cellsMoved == 0)
                return at;
            cellsMoved--;
        }
}

static void FreeSteps()
{
    free(steps);
    free(multiplyLoops);
    free(terms);
    free(stretches);
    free(stretchOps);
    free(code);
    free(codeOfStretch);
}

int RunText()
{
    if (textLength == 0)
        return 1;
    if (!DecodeText() || !BuildStretches() ||
        (codeOfStretch = static_cast<uint32_t*>(calloc(stretchCount + 1, sizeof(uint32_t)))) ==
            nullptr) {
        FreeSteps();
        return 0;
    }

    const char* noMatchingEnd = reverseFuckFlag ? "no matching '['\n" : "no matching ']'\n";
    const char* noMatchingStart = reverseFuckFlag ? "no matching ']'\n" : "no matching '['\n";
    const char* leftOfCellZero = "cell index out of range (<0)\n";
    const uint32_t stopped = textLength;  // a position that ends the command loop

    unsigned char* cells = tape;
    size_t size = tapeSize;
    // Wide enough that a move past the last cell that a 32-bit tape size
    // allows cannot wrap around to cell 0.
    size_t p = 0;
    size_t highest = 0;
    uint32_t loopStack[LOOP_LIMIT];  // positions behind the entered `[`
    int loopDepth = 0;
    int memoryLeft = 1;

    uint32_t at = 0;
    while (at < textLength) {
        const Step& step = steps[at];
        if (step.stretch != 0) {
            const Stretch& stretch = stretches[step.stretch - 1];
            // Cells that the stretch may reach beyond the tape are added
            // before it runs; the highest cell is kept apart, so they show
            // nowhere until a command reaches them.
            int tapeHolds = p + stretch.needRight < size;
            if (!tapeHolds && stretch.needRight <= LONGEST_GROWTH_AHEAD &&
                GrowTape(p + stretch.needRight)) {
                cells = tape;
                size = tapeSize;
                tapeHolds = 1;
            }
            if (p >= stretch.needLeft && tapeHolds &&
                loopDepth + stretch.loopNeed <= uint32_t(LOOP_LIMIT)) {
                uint32_t first = CodeOf(step.stretch - 1);
                if (first == NO_CODE)
                    goto stepByStep;  // no memory for the instructions
                RunCode(first, cells + p, p, highest);
                if (p + stretch.highestMove > highest)
                    highest = p + stretch.highestMove;
                p += stretch.move;
                at = stretch.end;
                continue;
            }
        }
    stepByStep:
        at = step.next;
        switch (step.op) {
        case NOP:
            break;
        case ADD:
            cells[p] += step.amount;
            break;
        case RIGHT:
            p += step.count;
            if (p >= size) {
                if (!GrowTape(p)) {
                    memoryLeft = 0;
                    at = stopped;
                    break;
                }
                cells = tape;
                size = tapeSize;
            }
            if (p > highest)
                highest = p;
            cells[p] += step.amount;
            break;
        case LEFT:
            if (p < step.count) {
                RuntimeError(FailingLeftPosition(step, p), leftOfCellZero);
                p = 0;
                at = stopped;
                break;
            }
            p -= step.count;
            cells[p] += step.amount;
            break;
        case OUTPUT:
            putchar(cells[p]);
            break;
        case INPUT:
            cells[p] = static_cast<unsigned char>(getchar());
            break;
        case CLOSE:
            if (loopDepth == 0) {
                RuntimeError(step.position, noMatchingStart);
                at = stopped;
            } else if (cells[p] != 0) {
                at = loopStack[loopDepth - 1];
            } else {
                loopDepth--;
            }
            break;
        case OPEN:
        case CLEAR:
        case MULTIPLY:
        case SCAN_RIGHT:
        case SCAN_LEFT:
            if (cells[p] == 0) {
                if (step.jump == NO_MATCH) {
                    RuntimeError(textLength, noMatchingEnd);
                    at = stopped;
                } else {
                    at = step.jump;
                }
                break;
            }
            if (loopDepth == LOOP_LIMIT) {
                printf("Runtime error (%lu): loop limit exceeded (%d)\n",
                       static_cast<unsigned long>(step.position), LOOP_LIMIT);
                at = stopped;
                break;
            }
            if (step.op == CLEAR) {
                cells[p] = 0;
            } else if (step.op == MULTIPLY &&
                       p >= uint32_t(-multiplyLoops[step.count].lowestOffset)) {
                const MultiplyLoop& loop = multiplyLoops[step.count];
                size_t reach = size_t(p) + loop.highestOffset;
                if (reach >= size) {
                    if (!GrowTape(reach)) {
                        memoryLeft = 0;
                        at = stopped;
                        break;
                    }
                    cells = tape;
                    size = tapeSize;
                }
                if (reach > highest)
                    highest = reach;
                unsigned char passes = loop.originStep == 255 ? cells[p] : 256 - cells[p];
                for (uint32_t i = 0; i < loop.termCount; i++) {
                    const Term& term = terms[loop.firstTerm + i];
                    cells[p + term.offset] += static_cast<unsigned char>(term.factor * passes);
                }
                cells[p] = 0;
            } else if (step.op == SCAN_RIGHT) {
                do {
                    p += step.count;
                    if (p >= size) {
                        if (!GrowTape(p)) {
                            memoryLeft = 0;
                            at = stopped;
                            break;
                        }
                        cells = tape;
                        size = tapeSize;
                    }
                    if (p > highest)
                        highest = p;
                } while (cells[p] != 0);
            } else if (step.op == SCAN_LEFT) {
                do {
                    if (p < step.count) {
                        RuntimeError(FailingLeftPosition(steps[step.position + 1], p),
                                     leftOfCellZero);
                        p = 0;
                        at = stopped;
                        break;
                    }
                    p -= step.count;
                } while (cells[p] != 0);
            } else {
                // An open loop, or a multiplication whose body would leave
                // the tape on the left: the body runs command by command.
                loopStack[loopDepth++] = step.position + 1;
                at = step.position + 1;
            }
            break;
        case STOP:
            at = stopped;
            break;
        case RANDOM:
            cells[p] = rand() % 256;
            break;
        case ZERO:
            cells[p] = 0;
            break;
        case TO_CELL_ZERO:
            p = 0;
            break;
        case WRITE_NUMBER:
            printf("%d", cells[p]);
            break;
        case BLOCK:
            if (cells[p] != 0) {
                if (step.jump == NO_MATCH) {
                    RuntimeError(textLength, "no matching ':'\n");
                    at = stopped;
                } else {
                    at = step.jump;
                }
            }
            break;
        case BREAK_PROMPT:
            highestCell = highest;
            printf("\nBREAK BREAK BREAK BREAK BREAK BREAK BREAK\n");
            DumpCells();
            printf("Current cell: %d\n", int(p));
            printf("Enter to continue, 'q'+Enter to interrupt: ");
            if ((getchar() & 0xFF) == 'q') {
                printf("Interrupted.\n");
                at = stopped;
            }
            break;
        case STORE:
            storageCell = cells[p];
            break;
        case FETCH:
            cells[p] = storageCell;
            break;
        case SHIFT_RIGHT:
            cells[p] >>= 1;
            break;
        case SHIFT_LEFT:
            cells[p] <<= 1;
            break;
        case COMPLEMENT:
            cells[p] = ~cells[p];
            break;
        case XOR_STORAGE:
            cells[p] ^= storageCell;
            break;
        case AND_STORAGE:
            cells[p] &= storageCell;
            break;
        case OR_STORAGE:
            cells[p] |= storageCell;
            break;
        case SUBTRACT_STORAGE:
            cells[p] -= storageCell;
            break;
        case MULTIPLY_STORAGE:
            cells[p] *= storageCell;
            break;
        case ADD_STORAGE:
            cells[p] += storageCell;
            break;
        case DIVIDE_STORAGE:
            if (storageCell == 0) {
                RuntimeError(step.position, "division by zero\n");
                at = stopped;
            } else {
                cells[p] /= storageCell;
            }
            break;
        case DIGIT_KEY: {
            int digit = ReadConsoleDigit();
            if (digit < 0) {
                RuntimeError(step.position, "no console to read a key from\n");
                at = stopped;
            } else {
                cells[p] = digit;
            }
            break;
        }
        case NEXT_BYTE:
            cells[p] = step.amount;
            break;
        case NEXT_BYTE_MISSING:
            RuntimeError(step.position, "no character following a '\n");
            at = stopped;
            break;
        }
    }

    highestCell = highest;
    FreeSteps();
    return memoryLeft;
}
