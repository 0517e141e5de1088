// Caskel: runs one Brainfuck source file, in plain Brainfuck or one of its
// dialects, on a growing tape of 8-bit cells; everything goes to standard
// output. The start of each build of it: the file is loaded, run, and the
// end reported.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "caskel.h"
#include "run_state.h"

static const size_t READ_CHUNK = 8192;

static void ReportOutOfMemory()
{
    printf("Fatal error: out of memory\n");
}

// Gives back the loaded text and the tape and returns the exit code.
static int Finish(int exitCode)
{
    free(text);
    free(runState.cells);
    return exitCode;
}

// Reads the whole file into the loaded text; 0 when it fails, with the
// message written. The text grows by half its size at a time, so that a
// long file is not copied over and over.
static int LoadText(FILE* file)
{
    size_t capacity = 0;
    for (;;) {
        if (textLength == capacity) {
            size_t grown = capacity + capacity / 2 + READ_CHUNK;
            if (grown > UINT32_MAX)
                grown = UINT32_MAX;
            unsigned char* block =
                grown > capacity ? static_cast<unsigned char*>(realloc(text, grown)) : nullptr;
            if (block == nullptr) {
                ReportOutOfMemory();
                return 0;
            }
            text = block;
            capacity = grown;
        }
        size_t got = fread(text + textLength, 1, capacity - textLength, file);
        textLength += uint32_t(got);
        if (ferror(file)) {
            printf("Fatal error: couldn't read \"%s\"\n", sourceFileName);
            return 0;
        }
        if (got == 0 && feof(file))
            return 1;
    }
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

int main(int argc, char** argv)
{
    srand(time(nullptr));
    if (!ParseArguments(argc, argv))
        return 1;

    runState.cells = static_cast<unsigned char*>(calloc(TAPE_STEP, 1));
    if (runState.cells == nullptr) {
        ReportOutOfMemory();
        return 1;
    }
    runState.size = TAPE_STEP;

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
    int memoryLeft = RunText();
    if (memoryLeft && debugFlag && !outputFailed)
        DumpCells();
    if (outputFailed) {
        // Standard output is the stream that failed.
        fprintf(stderr, "Fatal error: couldn't write the output\n");
        return Finish(1);
    }
    if (!memoryLeft) {
        ReportOutOfMemory();
        return Finish(1);
    }
    return Finish(0);
}
