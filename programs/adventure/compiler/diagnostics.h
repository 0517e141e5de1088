// Places in the game program and the error that ends a compile: every
// phase reports its first fault as "file:line: message" and stops.
#pragma once

#include <string>

struct Place {
    std::string file;
    int line = 0;
};

struct CompileError {
    std::string message;
};

// A byte that quoted() writes as a C escape: one that would end the line
// of a message, not show, or leave the quotes open to two readings.
inline bool needsEscape(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7f || byte == '"' || byte == '\\';
}

// A file name between quotes, as every message shows it; a line end, a
// control byte, '"' and '\' are written as C escapes.
inline std::string quoted(const std::string& name)
{
    std::string shown = "\"";
    for (unsigned char byte : name) {
        if (!needsEscape(byte)) {
            shown += char(byte);
            continue;
        }
        shown += '\\';
        if (byte == '\n')
            shown += 'n';
        else if (byte == '\t')
            shown += 't';
        else if (byte == '\r')
            shown += 'r';
        else if (byte == '"' || byte == '\\')
            shown += char(byte);
        else
            for (int shift = 6; shift >= 0; shift -= 3)
                shown += char('0' + ((byte >> shift) & 7));
    }
    return shown + '"';
}

// The file of a "file:line:" place: its name as it is, or quoted() when
// the name holds a byte that quoted() escapes.
inline std::string placeName(const std::string& file)
{
    for (unsigned char byte : file)
        if (needsEscape(byte))
            return quoted(file);
    return file;
}

[[noreturn]] inline void fail(const Place& place, const std::string& message)
{
    throw CompileError{placeName(place.file) + ":" + std::to_string(place.line) + ": " + message};
}
