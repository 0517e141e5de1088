// Lexer: one line of a game program into tokens. A line is the unit of the
// language (one statement or declaration each), so a token never spans two.
#pragma once

#include "diagnostics.h"

#include <string>
#include <vector>

enum TokenKind { NAME, NUMBER, CHARACTER, STRING, SYMBOL, END_OF_LINE };

struct Token {
    TokenKind kind;
    std::string text;   // name, symbol or string contents
    int value = 0;      // number or character code
};

bool isKeyword(const std::string& name);

// The tokens of line, ended by an END_OF_LINE token; a comment ends the line.
std::vector<Token> tokenize(const std::string& line, const Place& place);
