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

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One output of a run: the Brainfuck text, the map or the statistics. A new
// or regular file is written beside its place and renamed into it once every
// output is written, so that an error leaves each file as it was; standard
// output ("-") and anything else (a device such as /dev/null, a link) are
// written where they are.
struct Output {
    Output(const char* option, std::string path, std::string text)
        : option(option), path(std::move(path)), text(std::move(text)) {}

    const char* option;     // the option that names it, "-o" for the program
    std::string path;
    std::string text;
    std::string staged;     // the file beside path; empty when written in place
    FILE* file = nullptr;
};

// A regular file by its device and inode; "" for anything else.
std::string regularFile(const struct stat& status)
{
    return S_ISREG(status.st_mode)
               ? std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)
               : "";
}

// Where a path lands, to find an output that would write over a game file
// or over another output. A file that exists is known by its device and
// inode, so that a link, a hard link or another spelling of its path finds
// it; a file not made yet by its name in the real path of its folder, after
// the links that lead to it. Anything else lands nowhere (""): a device, a
// pipe or a terminal takes the outputs one after another, and a folder or a
// path with no folder cannot be written.
std::string landing(const std::string& path)
{
    namespace fs = std::filesystem;
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        return regularFile(status);
    std::error_code failed, notFound;
    fs::path place = fs::absolute(path, failed);
    // As many links as the system follows before it gives up.
    for (int links = 0; links < 40 && !failed; ++links) {
        if (!fs::is_symlink(fs::symlink_status(place, notFound)))
            break;
        place = place.parent_path() / fs::read_symlink(place, failed);
    }
    fs::path folder = failed ? fs::path() : fs::canonical(place.parent_path(), failed);
    return failed ? "" : (folder / place.filename()).string();
}

// Standard output lands in the file it was sent to.
std::string landing(const Output& output)
{
    struct stat status;
    if (output.path != "-")
        return landing(output.path);
    return fstat(STDOUT_FILENO, &status) == 0 ? regularFile(status) : "";
}

std::string describe(const Output& output)
{
    return output.path == "-" ? "standard output" : output.option + (" \"" + output.path + "\"");
}

// False, after the message, when an output would write over a game file
// that was read, or two outputs would write one file, for the second would
// replace the first. Standard output is not held against the game files,
// for it was opened before gamec ran; named twice, it takes both outputs
// one after the other.
bool landApart(const std::vector<Output>& outputs, const std::vector<std::string>& gameFiles)
{
    std::vector<std::string> gameLandings, landings;
    for (const std::string& gameFile : gameFiles)
        gameLandings.push_back(landing(gameFile));
    for (const Output& output : outputs)
        landings.push_back(landing(output));
    for (size_t later = 0; later < outputs.size(); ++later) {
        if (landings[later].empty())
            continue;
        if (outputs[later].path != "-")
            for (size_t game = 0; game < gameFiles.size(); ++game)
                if (landings[later] == gameLandings[game]) {
                    std::cerr << "gamec: " << describe(outputs[later]) << " is the same file as"
                              << " the game file \"" << gameFiles[game] << "\"\n";
                    return false;
                }
        for (size_t earlier = 0; earlier < later; ++earlier)
            if (landings[later] == landings[earlier]
                && (outputs[later].path != "-" || outputs[earlier].path != "-")) {
                std::cerr << "gamec: " << describe(outputs[later]) << " is the same file as "
                          << describe(outputs[earlier]) << '\n';
                return false;
            }
    }
    return true;
}

bool cannotWrite(const Output& output, int error)
{
    if (output.path == "-")
        std::cerr << "gamec: cannot write standard output: ";
    else
        std::cerr << "gamec: cannot write \"" << output.path << "\": ";
    std::cerr << std::strerror(error) << '\n';
    return false;
}

bool openOutput(Output& output, int number)
{
    if (output.path == "-") {
        output.file = stdout;
        return true;
    }
    // A path that cannot be looked at is opened in place, which says why.
    std::error_code ignored;
    auto type = std::filesystem::symlink_status(output.path, ignored).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular)
        output.staged = output.path + "." + std::to_string(getpid()) + "-" + std::to_string(number)
                        + ".tmp";
    output.file = std::fopen((output.staged.empty() ? output.path : output.staged).c_str(), "wb");
    return output.file != nullptr || cannotWrite(output, errno);
}

// Closes a file (flushes standard output); false when what it held could
// not be written.
bool closeOutput(Output& output)
{
    bool closed = output.file == stdout ? std::fflush(stdout) == 0 : std::fclose(output.file) == 0;
    output.file = nullptr;
    return closed;
}

bool writeOutput(Output& output)
{
    bool written = std::fwrite(output.text.data(), 1, output.text.size(), output.file)
                   == output.text.size();
    int error = errno;
    bool closed = closeOutput(output);
    if (written && !closed)
        error = errno;
    return (written && closed) || cannotWrite(output, error);
}

// Opens every output before writing any, writes them all, then moves the
// staged files into place; after an error no staged file is left.
bool writeOutputs(std::vector<Output>& outputs, const std::vector<std::string>& gameFiles)
{
    bool fine = landApart(outputs, gameFiles);
    for (size_t i = 0; i < outputs.size() && fine; ++i)
        fine = openOutput(outputs[i], int(i));
    for (Output& output : outputs) {
        if (output.file == nullptr)
            continue;
        if (fine)
            fine = writeOutput(output);
        else
            closeOutput(output);
    }
    for (Output& output : outputs) {
        if (output.staged.empty())
            continue;
        if (fine && std::rename(output.staged.c_str(), output.path.c_str()) != 0)
            fine = cannotWrite(output, errno);
        if (!fine)
            std::remove(output.staged.c_str());
    }
    return fine;
}

const char* USAGE = "Usage: gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game\n";

} // namespace

int main(int argc, char** argv)
{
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
