// gamec: compiles a game program into the Brainfuck source of the game
// frame. The language and the frame are described in LANGUAGE.md. The
// phases, each in a file of its own: lexer (tokens of a line), parser (the
// syntax tree, includes read in place), layout (cells and labels), codegen
// (the Brainfuck text, through the forms of forms.cpp), reports (cell map
// and statistics); this file is the command line.
//
//   gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game

#include "codegen.h"
#include "parser.h"
#include "reports.h"

#include <fstream>
#include <iostream>
#include <new>
#include <string>

namespace {

bool writeOut(const std::string& path, const std::string& text)
{
    if (path == "-") {
        std::cout << text;
        return bool(std::cout.flush());
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "gamec: cannot write \"" << path << "\"\n";
        return false;
    }
    return true;
}

const char* USAGE = "Usage: gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game\n";

} // namespace

int main(int argc, char** argv)
{
    std::string outPath = "-", mapPath, statsPath, sourcePath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "-o" && hasValue)
            outPath = argv[++i];
        else if (arg == "--map" && hasValue)
            mapPath = argv[++i];
        else if (arg == "--stats" && hasValue)
            statsPath = argv[++i];
        else if (sourcePath.empty() && !arg.empty() && (arg[0] != '-' || arg == "-"))
            sourcePath = arg;
        else {
            std::cerr << USAGE;
            return 2;
        }
    }
    if (sourcePath.empty()) {
        std::cerr << USAGE;
        return 2;
    }

    Compiled program;
    try {
        program = generateProgram(parseProgram(sourcePath));
    } catch (const CompileError& error) {
        std::cerr << error.message << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "gamec: out of memory\n";
        return 1;
    }

    bool written = writeOut(outPath, program.text);
    if (written && !mapPath.empty())
        written = writeOut(mapPath, cellMap(program.holders));
    if (written && !statsPath.empty())
        written = writeOut(statsPath, statistics(program));
    return written ? 0 : 1;
}
