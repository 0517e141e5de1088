// Building the stretches, laying them out as instructions and carrying
// the instructions out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "caskel.h"
#include "steps.h"
#include "stretch.h"
#include "code.h"

// A stretch: the steps from an entry point up to the first step that may
// branch, stop or fail, carried out as one. Its operations address cells by
// their offset from the cell index at the entry, and the moves between them
// are made once, at the end. A loop whose body is a stretch that ends where
// it began, at the loop's `]`, is a part of the stretch around it. Before
// it runs, the stretch checks that no move inside it could fail, that the
// tape holds every cell that it may reach and that the loop stack has room
// for its loops; when that does not hold, the run goes on step by step,
// which gives the error, the growth and the highest cell as the commands
// would.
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

Stretch* stretches;
static uint32_t* codeOfStretch;  // 1 + first instruction, 0 before the first entry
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

// At every place where the run may arrive other than from the step before:
// the start, and the places where the steps that no stretch takes in go on.
int BuildStretches()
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
    codeOfStretch = static_cast<uint32_t*>(calloc(stretchCount + 1, sizeof(uint32_t)));
    return codeOfStretch != nullptr;
}

static Code* code;
static size_t codeCount;
static size_t codeCapacity;
// The instruction that the last jump laid out lands on; the instruction
// before it takes no partner.
static size_t lastTarget;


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

// The folded loop of C_MOVE_TWO.
static inline void MoveTwo(const Code* c, unsigned char* base, size_t p, size_t& highest)
{
    AddTimes(base + c->offset, c->otherTarget, c->factor);
    MoveCell(base + c->offset, c->target, c->amount, c->reach, p, highest);
}

// The two folded loops of C_COPY.
static inline void Copy(const Code* c, unsigned char* base, size_t p, size_t& highest)
{
    MoveTwo(c, base, p, highest);
    MoveCell(base + c->second, c->secondTarget, c->secondAmount, c->secondReach, p, highest);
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
        Code instruction = {nullptr, nullptr, 0, op->amount, 0, 0, base + op->offset, 0, 0, NO_REACH,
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

static size_t preparedCount;

uint32_t CodeOf(uint32_t index)
{
    if (codeOfStretch[index] != 0)
        return codeOfStretch[index] - 1;
    size_t first = lastTarget = codeCount;
    const Stretch& stretch = stretches[index];
    Code end = {nullptr, nullptr, C_RETURN, 0, 0, 0, 0, 0, 0, NO_REACH, 0, 0, 0, 0, 0, 0};
    if (codeCount > UINT32_MAX / 2 || !LayOut(stretch, 0, stretch.highestMove) || !AddCode(end)) {
        codeCount = first;
        return NO_CODE;
    }
    codeOfStretch[index] = uint32_t(first + 1);
    size_t unused;
    RunCode(0, nullptr, 0, unused);  // gives the new instructions their handlers
    code[first].machine = TranslateCode(code, first, codeCount - 1);
    return uint32_t(first);
}

void RunCode(uint32_t first, unsigned char* base, size_t p, size_t& highest)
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
    if (code[first].machine != nullptr) {
        highest = code[first].machine(base, p, highest);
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
    MoveTwo(c, base, p, highest);
    c++;
    NEXT_CODE;
copy:
    Copy(c, base, p, highest);
    c++;
    NEXT_CODE;
copyLoop:
    Copy(c, base, p, highest);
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

void FreeStretches()
{
    free(stretches);
    free(stretchOps);
    free(code);
    free(codeOfStretch);
    FreeMachineCode();
}
