// Reports of a compiled program: the cell map (one line per holder of
// cells) and the statistics (one line per figure), as --map and --stats
// write them.
#pragma once

#include "codegen.h"

#include <string>
#include <vector>

std::string cellMap(const std::vector<Holder>& holders);
std::string statistics(const Compiled& program);
