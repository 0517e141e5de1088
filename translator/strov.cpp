// strov: translates Brainfuck source files into one C program.
//
// Two passes over the named files. The checking pass reads every file once,
// drops its leading dead code, checks its nesting and counts its commands;
// nothing is written unless every file passes. The generation pass reads
// each file again into the command buffer, makes sure it read the same
// bytes as the first time, trims it, and writes its part of the C program
// at once. Every failure is a numbered message on standard error whose
// number is the exit code; 7 is the usage text.

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char kUsage[] =
    "\nTranslates brainfuck source file(s) to C\n"
    "Usage: Strov.EXE Source.b [Source2.b [...]] [> Target.C]\n";

// Size and hash of one reading of a file, so that the generation pass can
// tell whether it read what the checking pass read.
struct Fingerprint {
    uint64_t byteCount;
    uint64_t contentHash;  // HashBlock over the blocks read
};

bool SameReading(const Fingerprint& a, const Fingerprint& b) {
    return a.byteCount == b.byteCount && a.contentHash == b.contentHash;
}

// Limits of what one file may hold. The generated program indexes its
// tape with an int, so the initial cell index stays within one; the kept
// commands stay within a signed 32-bit count, as a whole number of KB so
// that Error 0005 shows the limit exactly.
const int64_t kMaxInitialCell = INT32_MAX;
const int64_t kMaxCommands = (int64_t{1} << 31) - 1024;

// What one reading of a source file finds. The counters start at 0 for
// every file and every pass; they are wide enough that reading stops at a
// limit long before any of them could overflow.
struct FileScan {
    int64_t commandCount;   // kept commands
    int64_t inputCount;     // ',' outside removed loops (checking pass)
    int64_t outputCount;    // '.' outside removed loops (checking pass)
    int64_t nestingDepth;   // '[' less ']', removed loops included
    int64_t initialCell;    // removed leading '>' less removed leading '<'
    uint64_t skippedCount;  // bytes removed as dead code
    Fingerprint reading;
};

uint64_t HashRound(uint64_t lane, uint64_t word) {
    lane += word * 0xc2b2ae3d27d4eb4fu;
    lane = (lane << 31) | (lane >> 33);
    return lane * 0x9e3779b185ebca87u;
}

// Adds a block to the hash of the bytes read before it. Four lanes of eight
// bytes each keep the hash from slowing the reading down; the few bytes at
// the end of a block that fill no lanes go in one by one. Both readings of a
// file that has not changed are cut into the same blocks, as fread fills
// every block but the last.
uint64_t HashBlock(uint64_t hash, const unsigned char* bytes, size_t length) {
    uint64_t lanes[4] = {hash, hash + 1, hash + 2, hash + 3};
    size_t i = 0;
    for (; i + sizeof lanes <= length; i += sizeof lanes) {
        for (int lane = 0; lane < 4; lane++) {
            uint64_t word;
            memcpy(&word, bytes + i + 8 * lane, 8);
            lanes[lane] = HashRound(lanes[lane], word);
        }
    }
    for (uint64_t lane : lanes) hash = HashRound(hash, lane);
    for (; i < length; i++) hash = HashRound(hash, bytes[i]);
    return hash;
}

enum ReadOutcome {
    kReadDone,
    kReadUnmatchedClose,
    kReadTooManyCommands,
    kReadCellTooFar,
    kReadBufferFull,
    kReadFailed
};

// Generated text goes through this buffer in large blocks; what it holds is
// handed to stdout before every return, so a failure keeps what was written.
char outBuffer[1 << 16];
size_t outUsed = 0;

// errno of the first write to stdout that failed, 0 while all went well;
// nothing more is written after a failure.
int writeError = 0;

void WriteOut(const char* text, size_t length) {
    if (writeError == 0 && fwrite(text, 1, length, stdout) != length) {
        writeError = errno != 0 ? errno : EIO;
    }
}

void FlushOut() {
    WriteOut(outBuffer, outUsed);
    outUsed = 0;
}

// Writes a text too long for what is left of the buffer.
void OutLong(const char* text, size_t length) {
    FlushOut();
    if (length > sizeof outBuffer) {
        WriteOut(text, length);
        return;
    }
    memcpy(outBuffer, text, length);
    outUsed = length;
}

inline void Out(const char* text, size_t length) {
    if (outUsed + length > sizeof outBuffer) {
        OutLong(text, length);
        return;
    }
    memcpy(outBuffer + outUsed, text, length);
    outUsed += length;
}

inline void Out(const char* text) { Out(text, strlen(text)); }

void OutNumber(uint64_t number) {
    char text[20];
    int start = sizeof text;
    do {
        text[--start] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    Out(text + start, sizeof text - start);
}

// Writes three blanks per indentation level.
void PrintIndent(int64_t level) {
    for (int64_t i = 0; i < level; i++) Out("   ", 3);
}

// Writes a file name into the header comment. A "*/" in the name would end
// the comment, so a backslash goes between the two characters.
void OutCommentName(const char* name) {
    for (const char* s = name; *s != '\0'; s++) {
        Out(s, 1);
        if (s[0] == '*' && s[1] == '/') Out("\\", 1);
    }
}

// 1 for the eight command characters, so that the counting loops need no
// branches.
constexpr std::array<unsigned char, 256> MakeCommandTable() {
    std::array<unsigned char, 256> table{};
    for (char command : {'>', '<', '+', '-', '.', ',', '[', ']'}) {
        table[static_cast<unsigned char>(command)] = 1;
    }
    return table;
}
constexpr std::array<unsigned char, 256> kCommandTable = MakeCommandTable();

// Takes one byte before the first kept command: every '>', every '<' while
// the initial cell index is above 0, and every loop whole are removed, and
// comments are passed over. Returns false for the first kept command.
bool SkipLeadingByte(int byte, FileScan* scan, bool* inRemovedLoop) {
    if (*inRemovedLoop) {
        scan->skippedCount++;
        if (byte == '[') {
            scan->nestingDepth++;
        } else if (byte == ']') {
            scan->nestingDepth--;
            *inRemovedLoop = scan->nestingDepth != 0;
        }
        return true;
    }
    if (byte == '>' || (byte == '<' && scan->initialCell > 0)) {
        scan->initialCell += byte == '>' ? 1 : -1;
        scan->skippedCount++;
        return true;
    }
    if (byte == '[') {
        scan->nestingDepth++;
        scan->skippedCount++;
        *inRemovedLoop = true;
        return true;
    }
    return !kCommandTable[byte];
}

// Counts the kept commands of a stretch after the leading dead code. Stops
// at a ']' without an open loop, or after the stretch once the commands
// pass their limit; a ']' beyond the limit counts as a command too many.
ReadOutcome CountCommands(const unsigned char* bytes, size_t length, FileScan* scan) {
    int64_t commands = 0, inputs = 0, outputs = 0;
    int64_t depth = scan->nestingDepth;
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = bytes[i];
        commands += kCommandTable[byte];
        inputs += byte == ',';
        outputs += byte == '.';
        depth += (byte == '[') - (byte == ']');
        if (depth < 0) {
            return scan->commandCount + commands > kMaxCommands ? kReadTooManyCommands
                                                                 : kReadUnmatchedClose;
        }
    }
    scan->commandCount += commands;
    scan->inputCount += inputs;
    scan->outputCount += outputs;
    scan->nestingDepth = depth;
    return scan->commandCount > kMaxCommands ? kReadTooManyCommands : kReadDone;
}

// Appends the commands of a stretch to the command buffer. Returns false
// when they do not fit.
bool StoreCommands(const unsigned char* bytes, size_t length, FileScan* scan,
                   int32_t* buffer, int64_t capacity) {
    int64_t count = scan->commandCount;
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = bytes[i];
        if (count == capacity) {
            if (kCommandTable[byte]) return false;
            continue;
        }
        buffer[count] = byte;
        count += kCommandTable[byte];
    }
    scan->commandCount = count;
    return true;
}

// Reads one open source file, removing its leading dead code; both passes
// stop at the first kept command when the initial cell index is past its
// limit (a file without one has no start to place). The checking pass
// (buffer null) counts the kept commands, input and output, and stops at a
// ']' without an open loop or when the commands pass their limit; the
// generation pass stores the kept commands in buffer and stops when it
// would overflow.
ReadOutcome ReadSource(FILE* file, FileScan* scan, int32_t* buffer, int64_t capacity) {
    *scan = FileScan{};
    bool leading = true;
    bool inRemovedLoop = false;
    unsigned char block[1 << 16];
    size_t length;
    while ((length = fread(block, 1, sizeof block, file)) > 0) {
        scan->reading.byteCount += length;
        scan->reading.contentHash = HashBlock(scan->reading.contentHash, block, length);
        size_t i = 0;
        while (leading && i < length) {
            if (SkipLeadingByte(block[i], scan, &inRemovedLoop)) {
                i++;
            } else {
                leading = false;
                if (scan->initialCell > kMaxInitialCell) return kReadCellTooFar;
            }
        }
        if (buffer != nullptr) {
            if (!StoreCommands(block + i, length - i, scan, buffer, capacity)) return kReadBufferFull;
            continue;
        }
        ReadOutcome outcome = CountCommands(block + i, length - i, scan);
        if (outcome != kReadDone) return outcome;
    }
    return ferror(file) ? kReadFailed : kReadDone;
}

int64_t RunLength(const int32_t* commands, int64_t from, int64_t count) {
    int64_t end = from;
    while (end < count && commands[end] == commands[from]) end++;
    return end - from;
}

// The operation of a run of '+' or '-' (or of a move, with '>' as '+'):
// "++" for one command, "+=N" for more.
void OutRunOperation(int sign, int64_t length) {
    if (length == 1) {
        Out(sign == '+' ? "++" : "--", 2);
    } else {
        Out(sign == '+' ? "+=" : "-=", 2);
        OutNumber(length);
    }
}

// The index expression of a combined statement: the move comes first.
void OutMovedIndex(int move, int64_t length) {
    if (length == 1) {
        Out(move == '>' ? "++p" : "--p", 3);
    } else {
        Out("p", 1);
        OutRunOperation(move == '>' ? '+' : '-', length);
    }
}

struct Forms {
    bool charIn;   // input goes through CharIn, else getchar
    bool charOut;  // output goes through CharOut, else putchar
};

void OutInput(const Forms& forms, int move, int64_t moveLength) {
    Out("c[", 2);
    if (moveLength == 0) Out("p", 1); else OutMovedIndex(move, moveLength);
    Out(forms.charIn ? "]=CharIn();\n" : "]=getchar();\n");
}

void OutOutput(const Forms& forms, int move, int64_t moveLength) {
    Out(forms.charOut ? "CharOut(c[" : "putchar(c[");
    if (moveLength == 0) Out("p", 1); else OutMovedIndex(move, moveLength);
    Out("]);\n", 4);
}

// Writes the statements of one file's kept commands, which the checking
// pass found properly nested.
void WriteStatements(const int32_t* commands, int64_t count, const Forms& forms) {
    int64_t level = 0;
    int64_t at = 0;
    while (at < count) {
        int command = commands[at];
        int next = at + 1 < count ? commands[at + 1] : 0;
        int afterNext = at + 2 < count ? commands[at + 2] : 0;
        switch (command) {
        case '>':
        case '<': {
            int64_t moves = RunLength(commands, at, count);
            int follower = at + moves < count ? commands[at + moves] : 0;
            PrintIndent(level);
            if (follower == '+' || follower == '-') {
                int64_t changes = RunLength(commands, at + moves, count);
                Out("c[", 2);
                OutMovedIndex(command, moves);
                Out("]", 1);
                OutRunOperation(follower, changes);
                Out(";\n", 2);
                at += moves + changes;
            } else if (follower == ',') {
                OutInput(forms, command, moves);
                at += moves + 1;
            } else if (follower == '.') {
                OutOutput(forms, command, moves);
                at += moves + 1;
            } else {
                Out("p", 1);
                OutRunOperation(command == '>' ? '+' : '-', moves);
                Out(";\n", 2);
                at += moves;
            }
            break;
        }
        case '+':
        case '-': {
            int64_t changes = RunLength(commands, at, count);
            PrintIndent(level);
            Out("c[p]", 4);
            OutRunOperation(command, changes);
            Out(";\n", 2);
            at += changes;
            break;
        }
        case '[':
            PrintIndent(level);
            if ((next == '+' || next == '-') && afterNext == ']') {
                // Clear loop; a run of '+' right behind it sets the cell.
                int64_t sets = at + 3 < count && commands[at + 3] == '+'
                                   ? RunLength(commands, at + 3, count) : 0;
                if (sets > 0) {
                    Out("c[p]=", 5);
                    OutNumber(sets);
                    Out(";\n", 2);
                } else {
                    Out("c[p]=0;\n", 8);
                }
                at += 3 + sets;
            } else if (afterNext == ']' &&
                       (next == '>' || next == '<' || next == '.' || next == ',')) {
                Out("while (c[p])\n");
                PrintIndent(level + 1);
                if (next == '>') Out("p++;\n", 5);
                else if (next == '<') Out("p--;\n", 5);
                else if (next == '.') OutOutput(forms, 0, 0);
                else OutInput(forms, 0, 0);
                at += 3;
            } else {
                Out("while (c[p])\n");
                level++;
                PrintIndent(level);
                Out("{\n", 2);
                at += 1;
            }
            break;
        case ']':
            PrintIndent(level);
            Out("}\n", 2);
            level--;
            at += 1;
            break;
        case '.':
            PrintIndent(level);
            OutOutput(forms, 0, 0);
            at += 1;
            break;
        case ',':
            PrintIndent(level);
            OutInput(forms, 0, 0);
            at += 1;
            break;
        }
    }
}

void WritePrologue(const Forms& forms, int64_t initialCell) {
    Out("#define CELLS 65536\n"
        "#define CELLTYPE signed short\n"
        "\n"
        "#include <stdio.h>\n"
        "#include <stdlib.h>\n"
        "\n");
    if (forms.charIn) {
        Out("CELLTYPE CharIn(void)\n"
            "{\n"
            "return (CELLTYPE)getchar();\n"
            "}\n"
            "\n");
    }
    if (forms.charOut) {
        Out("void CharOut(CELLTYPE value)\n"
            "{\n"
            "putchar(value);\n"
            "}\n"
            "\n");
    }
    Out("int main(void)\n"
        "{\n"
        "CELLTYPE *c;\n"
        "int p=");
    OutNumber(initialCell);
    Out(";\n"
        "\n"
        "if ((c=(CELLTYPE *)calloc(CELLS,sizeof(CELLTYPE)))==NULL)\n"
        "   {\n"
        "   fprintf(stderr,\"Error 0001: cannot allocate enough memory (%u KB)\\n\","
        "(CELLS/1024)*sizeof(CELLTYPE));\n"
        "   return 1;\n"
        "   }\n"
        "\n"
        "setbuf(stdout,NULL);\n"
        "\n");
}

void WriteClearingBlock(int64_t initialCell) {
    Out("for (p=0;p<CELLS;p++)\n"
        "   c[p]=0;\n"
        "p=");
    OutNumber(initialCell);
    Out(";\n\n", 3);
}

int LoopsLeftOpen(const char* name) {
    fprintf(stderr,
            "Error 0002: invalid nesting order, more \"[\"-characters than \"]\"-characters\n"
            "in \"%s\"\n", name);
    return 2;
}

// The count is shown modulo 2^32, as a 32-bit counter would show it.
int SkippedEverything(const char* name, uint64_t skipped) {
    fprintf(stderr, "Error 0008: no brainfuck characters found in \"%s\" after\n", name);
    fprintf(stderr, "skipping %u brainfuck characters without a practical use\n",
            static_cast<uint32_t>(skipped));
    return 8;
}

int CannotOpen(const char* name) {
    fprintf(stderr, "Error 0006: cannot open file \"%s\"\n", name);
    return 6;
}

int ReadsDifferently(const char* name) {
    fprintf(stderr,
            "Error 0011: file \"%s\" reads differently the second time\n"
            "(every file is read twice: a pipe or a file that changes cannot be translated)\n",
            name);
    return 11;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "%s", kUsage);
        return 7;
    }
    int fileCount = argc - 1;

    // Checking pass: every file, before anything is written. Each file adds
    // fewer than 2^31 to a total, so no number of arguments overflows one.
    int64_t largestCount = 0;
    int64_t inputTotal = 0;
    int64_t outputTotal = 0;
    std::vector<Fingerprint> firstReadings(argc);
    for (int arg = 1; arg < argc; arg++) {
        const char* name = argv[arg];
        FILE* file = fopen(name, "rb");
        if (file == nullptr) return CannotOpen(name);
        FileScan scan;
        ReadOutcome outcome = ReadSource(file, &scan, nullptr, 0);
        fclose(file);
        if (outcome == kReadFailed) return CannotOpen(name);
        if (outcome == kReadUnmatchedClose) {
            fprintf(stderr,
                    "Error 0003: invalid nesting order, \"]\"-character without a matching\n"
                    "\"[\"-character in \"%s\"\n", name);
            return 3;
        }
        if (outcome == kReadTooManyCommands) {
            fprintf(stderr, "Error 0005: number of brainfuck characters exceeds the limit of %u KB\n",
                    static_cast<unsigned>(kMaxCommands / 1024));
            return 5;
        }
        if (outcome == kReadCellTooFar) {
            fprintf(stderr, "Error 0012: initial cell index exceeds the limit of %u\nin \"%s\"\n",
                    static_cast<unsigned>(kMaxInitialCell), name);
            return 12;
        }
        if (scan.nestingDepth != 0) return LoopsLeftOpen(name);
        if (scan.commandCount == 0 && scan.skippedCount > 0) {
            return SkippedEverything(name, scan.skippedCount);
        }
        if (scan.commandCount == 0) {
            fprintf(stderr, "Error 0004: no brainfuck characters found in file \"%s\"\n", name);
            return 4;
        }
        if (scan.inputCount == 0 && scan.outputCount == 0) {
            fprintf(stderr, "Error 0009: no input- nor output-operation in file \"%s\"\n", name);
            return 9;
        }
        inputTotal += scan.inputCount;
        outputTotal += scan.outputCount;
        if (scan.commandCount > largestCount) largestCount = scan.commandCount;
        firstReadings[arg] = scan.reading;
    }

    // Generation pass: one buffer, sized for the largest file. A file that
    // reads as in the checking pass cannot fail here, so only a difference
    // between the readings and a failed write remain to be caught.
    int64_t capacity = (largestCount / 1024 + 1) * 1024;
    int32_t* commands = static_cast<int32_t*>(calloc(capacity, sizeof(int32_t)));
    if (commands == nullptr) {
        fprintf(stderr, "Error 0001: cannot allocate enough memory (%u KB)\n",
                static_cast<unsigned>(capacity / 1024 * 4));
        return 1;
    }
    Forms forms = {inputTotal >= 2, outputTotal >= 2};
    int status = 0;
    for (int arg = 1; arg < argc && status == 0 && writeError == 0; arg++) {
        const char* name = argv[arg];
        FILE* file = fopen(name, "rb");
        if (file == nullptr) {
            status = CannotOpen(name);
            break;
        }
        FileScan scan;
        ReadOutcome outcome = ReadSource(file, &scan, commands, capacity);
        fclose(file);
        if (outcome == kReadFailed) {
            status = CannotOpen(name);
            break;
        }
        // A full buffer holds more commands than the file had the first time,
        // and the initial cell index was within its limit then.
        if (outcome != kReadDone || !SameReading(scan.reading, firstReadings[arg])) {
            status = ReadsDifferently(name);
            break;
        }
        // Trailing moves and changes have no visible effect; the input or
        // output that the checking pass found stays.
        while (scan.commandCount > 0) {
            int last = commands[scan.commandCount - 1];
            if (last != '>' && last != '<' && last != '+' && last != '-') break;
            scan.commandCount--;
        }

        if (arg > 1) Out("\n", 1);
        Out("/* \"", 4);
        OutCommentName(name);
        if (fileCount == 1) {
            Out("\" converted to C by STROV */\n\n");
        } else {
            Out("\" converted to C by STROV, part ");
            OutNumber(arg);
            Out(" of ", 4);
            OutNumber(fileCount);
            Out(" */\n\n", 5);
        }
        if (arg == 1) WritePrologue(forms, scan.initialCell);
        else WriteClearingBlock(scan.initialCell);

        WriteStatements(commands, scan.commandCount, forms);
    }
    if (status == 0 && writeError == 0) Out("\nfree(c);\n\nreturn 0;\n}\n");
    FlushOut();
    if (fflush(stdout) != 0 && writeError == 0) writeError = errno;
    free(commands);
    if (writeError != 0) {
        // Also after another failure: the text written before it is cut off too.
        fprintf(stderr, "Error 0010: cannot write to standard output (%s)\n", strerror(writeError));
        if (status == 0) status = 10;
    }
    return status;
}
