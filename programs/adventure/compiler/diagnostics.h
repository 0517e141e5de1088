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

[[noreturn]] inline void fail(const Place& place, const std::string& message)
{
    throw CompileError{place.file + ":" + std::to_string(place.line) + ": " + message};
}
