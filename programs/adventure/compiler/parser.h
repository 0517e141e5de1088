// Parser: the game program, its includes read in place, into the syntax
// tree, one line at a time.
#pragma once

#include "syntax.h"

#include <string>
#include <vector>

// The statements of the file at path and of everything it includes; files
// gets the path of every file read, to keep the outputs off them.
std::vector<Stmt> parseProgram(const std::string& path, std::vector<std::string>& files);
