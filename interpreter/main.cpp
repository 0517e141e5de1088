// Caskel: runs one Brainfuck source file, in plain Brainfuck or one of its
// dialects, on a growing tape of 8-bit cells; everything goes to standard
// output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "caskel.h"

unsigned char* text;
uint32_t textLength;
unsigned char* tape;
size_t tapeSize;
uint32_t highestCell;
unsigned char storageCell;

static const size_t READ_CHUNK = 8192;

static void ReportOutOfMemory()
{
    printf("Fatal error: out of memory\n");
}

// Gives back the loaded text and the tape and returns the exit code.
static int Finish(int exitCode)
{
    free(text);
    free(tape);
    return exitCode;
}

// Reads the whole file into the loaded text; 0 when it fails, with the
// message written.
static int LoadText(FILE* file)
{
    unsigned char* chunk = static_cast<unsigned char*>(malloc(READ_CHUNK));
    if (chunk == nullptr) {
        ReportOutOfMemory();
        return 0;
    }
    int loaded = 1;
    while (!feof(file)) {
        size_t got = fread(chunk, 1, READ_CHUNK, file);
        if (ferror(file)) {
            printf("Fatal error: couldn't read \"%s\"\n", sourceFileName);
            loaded = 0;
            break;
        }
        if (got == 0)
            continue;
        unsigned char* grown = nullptr;
        if (textLength + got <= UINT32_MAX)
            grown = static_cast<unsigned char*>(realloc(text, textLength + got));
        if (grown == nullptr) {
            ReportOutOfMemory();
            loaded = 0;
            break;
        }
        text = grown;
        memcpy(text + textLength, chunk, got);
        textLength += got;
    }
    free(chunk);
    return loaded;
}

// ReverseFuck: each base command trades places with its partner.
static void ReverseText()
{
    static const char commands[] = "+-<>[].,";
    static const char partners[] = "-+><][,.";
    for (uint32_t i = 0; i < textLength; i++)
        for (int k = 0; k < 8; k++)
            if (text[i] == commands[k]) {
                text[i] = partners[k];
                break;
            }
}

int GrowTape(size_t index)
{
    size_t newSize = tapeSize;
    while (newSize <= index)
        newSize += TAPE_STEP;
    if (newSize > UINT32_MAX)
        return 0;  // the tape size is a 32-bit number
    unsigned char* grown = static_cast<unsigned char*>(realloc(tape, newSize));
    if (grown == nullptr)
        return 0;
    memset(grown + tapeSize, 0, newSize - tapeSize);
    tape = grown;
    tapeSize = newSize;
    return 1;
}

int main(int argc, char** argv)
{
    srand(time(nullptr));
    if (!ParseArguments(argc, argv))
        return 1;

    tape = static_cast<unsigned char*>(calloc(TAPE_STEP, 1));
    if (tape == nullptr) {
        ReportOutOfMemory();
        return 1;
    }
    tapeSize = TAPE_STEP;

    FILE* file = fopen(sourceFileName, "r");
    if (file == nullptr) {
        printf("Fatal error: couldn't open \"%s\"\n", sourceFileName);
        return Finish(1);
    }
    int loaded = LoadText(file);
    fclose(file);
    if (!loaded)
        return Finish(1);

    setbuf(stdout, nullptr);
    if (reverseFuckFlag)
        ReverseText();
    if (!RunText()) {
        ReportOutOfMemory();
        return Finish(1);
    }
    if (debugFlag)
        DumpCells();
    return Finish(0);
}
