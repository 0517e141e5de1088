/*
 * Cuts a line into tokens in one pass from left to right, choosing the kind of token by its first
 * character. Keywords come out as plain NAME tokens; the parser tells them apart with isKeyword().
 */
#include "lexer.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

const std::set<std::string> KEYWORDS = {
    "var", "array", "label", "at", "if", "then", "else", "endif", "for", "to",
    "endfor", "repeat", "until", "goto", "end", "print", "println", "char",
    "number", "newline", "read", "include", "and", "or", "not"};

bool isNameStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool isNameChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

} // namespace

bool isKeyword(const std::string& name) { return KEYWORDS.count(name) > 0; }

std::vector<Token> tokenize(const std::string& line, const Place& place)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // The carriage return counts as a blank, so lines ending in CR LF read the same.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (isNameStart(c)) {
            size_t start = i;
            while (i < line.size() && isNameChar(line[i]))
                ++i;
            tokens.push_back({NAME, line.substr(start, i - start)});
        } else if (std::isdigit((unsigned char)c)) {
            size_t start = i;
            long value = 0;
            while (i < line.size() && std::isdigit((unsigned char)line[i])) {
                // The cap keeps a long row of digits from overflowing, yet stays too large for a
                // constant or a cell: 99999999 becomes 1000000 and is still refused later. The
                // token's text keeps the digits as written.
                value = std::min(value * 10 + (line[i] - '0'), 1000000L);
                ++i;
            }
            if (i < line.size() && isNameChar(line[i]))
                fail(place, "malformed number");
            tokens.push_back({NUMBER, line.substr(start, i - start), (int)value});
        } else if (c == '\'') {
            // The length is tested before the two characters are read. There are no escapes: three
            // single quotes in a row give the quote itself, code 39.
            if (i + 2 >= line.size() || line[i + 2] != '\'' || line[i + 1] < 32 || line[i + 1] > 126)
                fail(place, "malformed character constant");
            tokens.push_back({CHARACTER, "", (unsigned char)line[i + 1]});
            i += 3;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                fail(place, "missing closing \" of a text");
            std::string text = line.substr(i + 1, end - i - 1);
            for (unsigned char t : text)
                if (t < 32 || t > 126)
                    fail(place, "character " + std::to_string(t) + " is not allowed in a text");
            tokens.push_back({STRING, text});
            i = end + 1;
        } else if (c == '<' && i + 1 < line.size() && line[i + 1] == '>') {
            tokens.push_back({SYMBOL, "<>"});
            // Searching a std::string does not match a zero byte, which therefore falls through to
            // the last branch.
            i += 2;
        } else if (std::string("=<>+-()[]:").find(c) != std::string::npos) {
            tokens.push_back({SYMBOL, std::string(1, c)});
            ++i;
        } else if (std::isprint((unsigned char)c)) {
            fail(place, std::string("unexpected character '") + c + "'");
        } else {
            // A control byte or one above 127 would not show on a screen.
            fail(place, "unexpected character " + std::to_string((unsigned char)c));
        }
    }
    // The parser reads its current token without a bounds check and relies on this one to stop it.
    tokens.push_back({END_OF_LINE, ""});
    return tokens;
}
