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
    // A plain char may be signed, so a byte above 127 would index the table
    // with a negative number; as unsigned char every byte from 0 to 255 is a
    // valid index, the one under which the loaded text's bytes look it up.
    auto set = [](char byte, Command command) {
        commandOf[static_cast<unsigned char>(byte)] = command;
    };
    set('+', CMD_PLUS);
    set('-', CMD_MINUS);
    set('>', CMD_RIGHT);
    set('<', CMD_LEFT);
    set('.', CMD_OUTPUT);
    set(',', CMD_INPUT);
    set('[', CMD_OPEN);
    set(']', CMD_CLOSE);
    if (dialectMode != DIALECT_PLAIN)
        set('@', CMD_STOP);
    if (dialectMode == DIALECT_EXTENDED_MODE) {
        set('~', CMD_RANDOM);
        set('|', CMD_ZERO);
        set('#', CMD_COMMENT_LINE);
        set('_', CMD_TO_CELL_ZERO);
        set('%', CMD_WRITE_NUMBER);
        set('/', CMD_BLOCK);
        set('?', CMD_BREAK_PROMPT);
    }
    if (dialectMode >= DIALECT_TYPE_I) {
        set('$', CMD_STORE);
        set('!', CMD_FETCH);
        set('}', CMD_SHIFT_RIGHT);
        set('{', CMD_SHIFT_LEFT);
        set('~', CMD_COMPLEMENT);
        set('^', CMD_XOR_STORAGE);
        set('&', CMD_AND_STORAGE);
        set('|', CMD_OR_STORAGE);
    }
    if (dialectMode >= DIALECT_TYPE_II) {
        set('_', CMD_SUBTRACT_STORAGE);
        set('*', CMD_MULTIPLY_STORAGE);
        set('=', CMD_ADD_STORAGE);
        set('/', CMD_DIVIDE_STORAGE);
    }
    if (dialectMode == DIALECT_TYPE_III) {
        set('#', CMD_COMMENT_LINE);
        set(':', CMD_WRITE_NUMBER);
        set(';', CMD_DIGIT_KEY);
        set('\'', CMD_NEXT_BYTE);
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
