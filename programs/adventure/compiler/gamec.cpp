// gamec: compiles a game program into the Brainfuck source of the game
// frame. The language and the frame are described in LANGUAGE.md. The
// phases, each in a file of its own: lexer (tokens of a line), parser (the
// syntax tree, includes read in place), layout (cells and labels), codegen
// (the Brainfuck text, through the forms of forms.cpp), reports (cell map
// and statistics), outputs (written all or none); this file is the command
// line.
//
//   gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game

#include "codegen.h"
#include "outputs.h"
#include "parser.h"
#include "reports.h"

#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* USAGE = "Usage: gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game\n";

} // namespace

int main(int argc, char** argv)
{
    if (!holdStandardDescriptors())
        return 1;
    // An output option given again replaces the file it named before.
    std::optional<std::string> outPath, mapPath, statsPath;
    std::string sourcePath;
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
    for (auto [option, path] :
         {std::pair{"-o", &outPath}, {"--map", &mapPath}, {"--stats", &statsPath}})
        if (*path && (*path)->empty()) {
            std::cerr << "gamec: " << option << " \"\" names no file\n";
            return 1;
        }

    Compiled program;
    std::vector<std::string> gameFiles;
    try {
        program = generateProgram(parseProgram(sourcePath, gameFiles));
    } catch (const CompileError& error) {
        std::cerr << error.message << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "gamec: out of memory\n";
        return 1;
    }

    std::vector<Output> outputs = {{"-o", outPath.value_or("-"), program.text}};
    if (mapPath)
        outputs.push_back({"--map", *mapPath, cellMap(program.holders)});
    if (statsPath)
        outputs.push_back({"--stats", *statsPath, statistics(program)});
    return writeOutputs(outputs, gameFiles) ? 0 : 1;
}
