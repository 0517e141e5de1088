// Everything that a run writes goes to standard output, unbuffered, through
// these functions: the cells, the numbers, the messages, the cell dump and
// the break prompt. A write that fails (a full disk, say) sets outputFailed,
// the run ends at once, and main reports it on standard error; a closed
// pipe ends the process by SIGPIPE before a write can fail.
#include <cstdarg>
#include <cstdio>

#include "caskel.h"

int outputFailed;

static int Noted(int written)
{
    if (!written)
        outputFailed = 1;
    return written;
}

int PutCell(int value)
{
    return Noted(putchar(value) != EOF);
}

int WriteNumber(int value)
{
    return Noted(printf("%d", value) >= 0);
}

int WriteText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    int written = vprintf(format, arguments);
    va_end(arguments);
    return Noted(written >= 0);
}

int WriteBlock(const char* bytes, size_t length)
{
    return Noted(fwrite(bytes, 1, length, stdout) == length);
}
