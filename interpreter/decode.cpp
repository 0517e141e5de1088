// Decoding of the loaded text into steps, and the folding of short loops.
#include <cstdlib>

#include "caskel.h"
#include "steps.h"

static const int LONGEST_FOLDED_BODY = 16;

Step* steps;
MultiplyLoop* multiplyLoops;
static size_t multiplyLoopCount;
static size_t multiplyLoopCapacity;
Term* terms;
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

int Reserve(void** array, size_t* capacity, size_t used, size_t entrySize)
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

// From the last byte of the text to the first, so that each step can fold
// the steps behind it.
int DecodeText()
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

void FreeSteps()
{
    free(steps);
    free(multiplyLoops);
    free(terms);
    steps = nullptr;
    multiplyLoops = nullptr;
    terms = nullptr;
}
