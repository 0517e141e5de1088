// The command table of the dialect of the run, and the comment line that
// both the decoder and the command loop pass over.
#include "commands.h"

#include "caskel.h"
#include "run_state.h"

Command commandOf[256];

void SetCommands()
{
    for (Command& command : commandOf)
        command = CMD_COMMENT;
    commandOf['+'] = CMD_PLUS;
    commandOf['-'] = CMD_MINUS;
    commandOf['>'] = CMD_RIGHT;
    commandOf['<'] = CMD_LEFT;
    commandOf['.'] = CMD_OUTPUT;
    commandOf[','] = CMD_INPUT;
    commandOf['['] = CMD_OPEN;
    commandOf[']'] = CMD_CLOSE;
    if (dialectMode != DIALECT_PLAIN)
        commandOf['@'] = CMD_STOP;
    if (dialectMode == DIALECT_EXTENDED_MODE) {
        commandOf['~'] = CMD_RANDOM;
        commandOf['|'] = CMD_ZERO;
        commandOf['#'] = CMD_COMMENT_LINE;
        commandOf['_'] = CMD_TO_CELL_ZERO;
        commandOf['%'] = CMD_WRITE_NUMBER;
        commandOf['/'] = CMD_BLOCK;
        commandOf['?'] = CMD_BREAK_PROMPT;
    }
    if (dialectMode >= DIALECT_TYPE_I) {
        commandOf['$'] = CMD_STORE;
        commandOf['!'] = CMD_FETCH;
        commandOf['}'] = CMD_SHIFT_RIGHT;
        commandOf['{'] = CMD_SHIFT_LEFT;
        commandOf['~'] = CMD_COMPLEMENT;
        commandOf['^'] = CMD_XOR_STORAGE;
        commandOf['&'] = CMD_AND_STORAGE;
        commandOf['|'] = CMD_OR_STORAGE;
    }
    if (dialectMode >= DIALECT_TYPE_II) {
        commandOf['_'] = CMD_SUBTRACT_STORAGE;
        commandOf['*'] = CMD_MULTIPLY_STORAGE;
        commandOf['='] = CMD_ADD_STORAGE;
        commandOf['/'] = CMD_DIVIDE_STORAGE;
    }
    if (dialectMode == DIALECT_TYPE_III) {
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
