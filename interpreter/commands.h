// What each byte of the text means in the dialect of the run; shared by
// the decoder and the command loop.
#pragma once

#include <cstdint>

enum Command : uint8_t {
    CMD_COMMENT,
    CMD_PLUS,
    CMD_MINUS,
    CMD_RIGHT,
    CMD_LEFT,
    CMD_OUTPUT,
    CMD_INPUT,
    CMD_OPEN,
    CMD_CLOSE,
    CMD_STOP,
    CMD_RANDOM,
    CMD_ZERO,
    CMD_COMMENT_LINE,
    CMD_TO_CELL_ZERO,
    CMD_WRITE_NUMBER,
    CMD_BLOCK,
    CMD_BREAK_PROMPT,
    CMD_STORE,
    CMD_FETCH,
    CMD_SHIFT_RIGHT,
    CMD_SHIFT_LEFT,
    CMD_COMPLEMENT,
    CMD_XOR_STORAGE,
    CMD_AND_STORAGE,
    CMD_OR_STORAGE,
    CMD_SUBTRACT_STORAGE,
    CMD_MULTIPLY_STORAGE,
    CMD_ADD_STORAGE,
    CMD_DIVIDE_STORAGE,
    CMD_DIGIT_KEY,
    CMD_NEXT_BYTE,
};

extern Command commandOf[256];

// Fills commandOf for the dialect of the run.
void SetCommands();

// The position behind the comment line whose `#` is at `at`: behind the
// run of CR and LF bytes that ends the line, or the text's end.
uint32_t CommentLineEnd(uint32_t at);
