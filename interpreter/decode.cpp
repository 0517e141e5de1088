// Decoding of the loaded text into the program form, in one pass from the
// first byte to the last, and the folding of short loops.
#include <cstdlib>
#include <cstring>

#include "caskel.h"
#include "commands.h"
#include "program.h"
#include "reserve.h"

uint8_t commandOf[256];

void SetCommands()
{
    memset(commandOf, CMD_COMMENT, sizeof commandOf);
    commandOf['+'] = CMD_PLUS;
    commandOf['-'] = CMD_MINUS;
    commandOf['>'] = CMD_RIGHT;
    commandOf['<'] = CMD_LEFT;
    commandOf['.'] = CMD_OUTPUT;
    commandOf[','] = CMD_INPUT;
    commandOf['['] = CMD_OPEN;
    commandOf[']'] = CMD_CLOSE;
    if (dialectMode != 0)
        commandOf['@'] = CMD_STOP;
    if (dialectMode == 1) {
        commandOf['~'] = CMD_RANDOM;
        commandOf['|'] = CMD_ZERO;
        commandOf['#'] = CMD_COMMENT_LINE;
        commandOf['_'] = CMD_TO_CELL_ZERO;
        commandOf['%'] = CMD_WRITE_NUMBER;
        commandOf['/'] = CMD_BLOCK;
        commandOf['?'] = CMD_BREAK_PROMPT;
    }
    if (dialectMode >= 2) {
        commandOf['$'] = CMD_STORE;
        commandOf['!'] = CMD_FETCH;
        commandOf['}'] = CMD_SHIFT_RIGHT;
        commandOf['{'] = CMD_SHIFT_LEFT;
        commandOf['~'] = CMD_COMPLEMENT;
        commandOf['^'] = CMD_XOR_STORAGE;
        commandOf['&'] = CMD_AND_STORAGE;
        commandOf['|'] = CMD_OR_STORAGE;
    }
    if (dialectMode >= 3) {
        commandOf['_'] = CMD_SUBTRACT_STORAGE;
        commandOf['*'] = CMD_MULTIPLY_STORAGE;
        commandOf['='] = CMD_ADD_STORAGE;
        commandOf['/'] = CMD_DIVIDE_STORAGE;
    }
    if (dialectMode == 4) {
        commandOf['#'] = CMD_COMMENT_LINE;
        commandOf[':'] = CMD_WRITE_NUMBER;
        commandOf[';'] = CMD_DIGIT_KEY;
        commandOf['\''] = CMD_NEXT_BYTE;
    }
}

static int IsLineBreak(unsigned char byte)
{
    return byte == '\r' || byte == '\n';
}

uint32_t CommentLineEnd(uint32_t at)
{
    while (at < textLength && !IsLineBreak(text[at]))
        at++;
    while (at < textLength && IsLineBreak(text[at]))
        at++;
    return at;
}

namespace {

// The longest body of a loop that may be folded, in bytes.
const uint32_t LONGEST_FOLDED_BODY = 256;
// Offsets inside a segment stay far from the ends of 32 bits.
const int64_t FARTHEST_OFFSET = INT32_MAX / 4;

// The op of a command that only changes its cell or writes it.
uint8_t SimpleOp(uint8_t command)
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
    default: return O_ADD_STORAGE;
    }
}

struct OpenLoop {
    uint32_t op;        // its O_OPEN
    int64_t rawDepth;   // of the bracket bytes before its `[`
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
    size_t multiplyCapacity = 0;
    size_t multiplyCount = 0;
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

    void AddToSegment(uint8_t kind, uint8_t amount, uint32_t position, int32_t target = 0)
    {
        StartSegmentAt(position);
        if (segmentCount > 0) {
            Op& last = segment[segmentCount - 1];
            if (kind == O_ADD && last.offset == offset && (last.kind == O_ADD || last.kind == O_SET)) {
                last.amount += amount;
                return;
            }
            if (kind == O_SET && last.offset == offset && last.kind == O_ADD) {
                last = {O_SET, amount, int32_t(offset), 0, last.position};
                return;
            }
        }
        if (!Reserve(segment, segmentCapacity, segmentCount)) {
            failed = 1;
            return;
        }
        segment[segmentCount++] = {kind, amount, int32_t(offset), target, position};
    }

    void Move(int step, uint32_t position)
    {
        StartSegmentAt(position);
        offset += step;
        if (offset < lowest)
            lowest = offset;
        if (offset > highest)
            highest = offset;
        if (offset > tapeHighest)
            tapeHighest = offset;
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
            Emit({O_CHECK, 0, int32_t(lowest), int32_t(tapeHighest), segmentStart});
        for (size_t i = 0; i < segmentCount; i++)
            Emit(segment[i]);
        if (offset != 0 || (highest > 0 && program.tracksHighest))
            Emit({O_MOVE, 0, int32_t(offset), int32_t(highest), position});
        segmentCount = 0;
        offset = lowest = highest = tapeHighest = 0;
        segmentStart = UINT32_MAX;
    }

    // An op between segments, on the cell that the segment before it ends on.
    void EmitBetweenSegments(uint8_t kind, uint32_t position, int32_t offset = 0)
    {
        Flush(position);
        Emit({kind, 0, offset, 0, position});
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
        Emit({O_BLOCK, 0, 0, NO_TARGET, at});
        if (colon == nullptr)
            return;
        if (!Reserve(blocks, blockCapacity, blockCount)) {
            failed = 1;
            return;
        }
        uint32_t target = uint32_t(static_cast<const unsigned char*>(colon) - text) + 1;
        blocks[blockCount++] = {uint32_t(program.opCount - 1), target, loopCount};
    }

    int FoldLoop(uint32_t at, uint32_t* behind);
    void Open(uint32_t at);
    void Close(uint32_t at);
    void Decode();
};

// Folds the loop whose `[` is at `at` when its body is a short run of
// additions and moves: `[-]`, `[>>]`, `[->+<]` and their kind. Sets
// `*behind` to the position behind its `]`; 0 when it is not folded.
int Decoder::FoldLoop(uint32_t at, uint32_t* behind)
{
    if (loopCount >= uint32_t(LOOP_LIMIT))
        return 0;  // entering it fails: the command loop says so
    uint32_t end = at + 1 + LONGEST_FOLDED_BODY;
    if (end > textLength)
        end = textLength;
    int32_t move = 0, lowestMove = 0, highestMove = 0;
    int moves = 0, changes = 0, left = 0, right = 0;
    size_t firstTerm = termCount;
    uint32_t q = at + 1;
    for (; q < end; q++) {
        uint8_t command = commandOf[text[q]];
        if (command == CMD_RIGHT || command == CMD_LEFT) {
            move += command == CMD_RIGHT ? 1 : -1;
            moves++;
            (command == CMD_RIGHT ? right : left) = 1;
            if (move < lowestMove)
                lowestMove = move;
            if (move > highestMove)
                highestMove = move;
        } else if (command == CMD_PLUS || command == CMD_MINUS) {
            changes++;
            size_t t = firstTerm;
            while (t < termCount && program.terms[t].offset != move)
                t++;
            if (t == termCount) {
                if (!Reserve(program.terms, termCapacity, termCount)) {
                    failed = 1;
                    return 0;
                }
                program.terms[termCount++] = {move, 0};
            }
            program.terms[t].factor += command == CMD_PLUS ? 1 : 255;
        } else if (command != CMD_COMMENT) {
            break;
        }
    }
    int closed = q < end && commandOf[text[q]] == CMD_CLOSE;
    // A block that lands inside the loop keeps it as it is.
    if (blockHead < blockCount && blocks[blockHead].target <= q)
        closed = 0;
    if (!closed) {
        termCount = firstTerm;
        return 0;
    }

    uint8_t originStep = 0;
    for (size_t t = firstTerm; t < termCount; t++)
        if (program.terms[t].offset == 0)
            originStep = program.terms[t].factor;
    if (moves == 0) {
        termCount = firstTerm;
        if (originStep % 2 == 0)
            return 0;  // no pass reaches 0, or only some do
        AddToSegment(O_SET, 0, at);  // an odd step always reaches 0
        *behind = q + 1;
        return 1;
    }
    if (changes == 0 && !(left && right)) {
        termCount = firstTerm;
        EmitBetweenSegments(O_SCAN, at, move);
        *behind = q + 1;
        return 1;
    }
    if (move != 0 || (originStep != 1 && originStep != 255)) {
        termCount = firstTerm;
        return 0;
    }
    // Only the other cells keep a term; the loop's own cell ends at 0.
    size_t kept = firstTerm;
    for (size_t t = firstTerm; t < termCount; t++)
        if (program.terms[t].offset != 0 && program.terms[t].factor != 0)
            program.terms[kept++] = program.terms[t];
    termCount = kept;
    if (!Reserve(program.multiplyLoops, multiplyCapacity, multiplyCount)) {
        failed = 1;
        return 0;
    }
    program.multiplyLoops[multiplyCount] = {lowestMove, highestMove, int32_t(highest),
                                            uint8_t(originStep == 255), uint32_t(firstTerm),
                                            uint32_t(termCount - firstTerm)};
    AddToSegment(O_MULTIPLY, 0, at, int32_t(multiplyCount++));
    if (offset + highestMove > tapeHighest)
        tapeHighest = offset + highestMove;
    *behind = q + 1;
    return 1;
}

void Decoder::Open(uint32_t at)
{
    Flush(at);
    uint8_t amount = loopCount >= uint32_t(LOOP_LIMIT) ? OPEN_AT_LIMIT : 0;
    if (!Reserve(loops, loopCapacity, loopCount)) {
        failed = 1;
        return;
    }
    loops[loopCount++] = {uint32_t(program.opCount), rawDepth};
    Emit({O_OPEN, amount, 0, NO_TARGET, at});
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
    // A block that lands on the `]` has ended the segment there, so that
    // the loop keeps its test.
    int runsOnce = SegmentClearsItsCell();
    Flush(at);
    if (!runsOnce)
        Emit({O_CLOSE, hotPasses, 0, int32_t(loop.op + 1), at});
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
        uint8_t command = commandOf[byte];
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
        case CMD_OPEN:
            if (!FoldLoop(at, &next))
                Open(at);
            break;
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
        default:
            AddToSegment(SimpleOp(command), 0, at);
            break;
        }
        at = next;
    }
    LandBlocks(textLength);
    Flush(textLength);
    Emit({O_END, 0, 0, 0, textLength});
}

}  // namespace

void DecodeProgram(Program& program)
{
    program = {};
    SetCommands();
    program.tracksHighest =
        debugFlag || (dialectMode == 1 && memchr(text, '?', textLength) != nullptr);
    Decoder decoder(program);
    decoder.Decode();
    free(decoder.loops);
    free(decoder.blocks);
    free(decoder.segment);
    // Where memory runs out, the command loop carries out the text: it
    // needs far less memory.
    if (decoder.failed || !decoder.structured)
        FreeProgram(program);
}

void FreeProgram(Program& program)
{
    free(program.ops);
    free(program.multiplyLoops);
    free(program.terms);
    free(program.loopCode);
    program = {};
    FreeMachineCode();
}
