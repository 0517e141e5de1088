// The switches of the machine code, which the test build's leading
// switches set (see arguments.cpp), and its count of translated loops.
#pragma once

#include <cstddef>

// machineCodeAllowed is cleared by the test build's --instructions, so
// that the ops run as they do on processors without machine code, and
// once memory for machine code runs out, so that the ops run on without
// it. machineCodeMade counts the loops translated, for the test build's
// --report-machine-code. The test build's --eager-machine-code sets
// eagerMachineCode: each loop is then translated at its first pass that
// goes back.
extern int machineCodeAllowed;
extern size_t machineCodeMade;
extern int eagerMachineCode;
