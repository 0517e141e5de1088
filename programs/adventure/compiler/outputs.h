// The outputs of a run (the Brainfuck text, the cell map, the statistics),
// written all or none.
#pragma once

#include <string>
#include <vector>

struct Output {
    const char* option;  // the option that names it, "-o" for the program
    std::string path;    // "-" for standard output
    std::string text;
};

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file gamec opens takes its number; an output to a standard output that
// was closed fails all the same. To be called before any file is opened;
// false when /dev/null cannot be opened.
bool holdStandardDescriptors();

// Writes every output, or fails with a message and changes no regular
// file: all outputs are checked first; regular files are staged beside
// their place and renamed into it only once everything else is written.
bool writeOutputs(const std::vector<Output>& outputs, const std::vector<std::string>& gameFiles);
