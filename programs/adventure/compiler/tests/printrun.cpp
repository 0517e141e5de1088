// Test helper: writes the Brainfuck commands of one print run with a plan
// given on the command line, the pointer starting on cell 3, so that a test
// can check a run whose factor and multiples it picks itself.
//
//   gamec_printrun TEXT FACTOR K1 [K2 ...]

#include "forms.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "Usage: gamec_printrun TEXT FACTOR K1 [K2 ...]\n";
        return 2;
    }
    PrintPlan plan{std::atoi(argv[2]), {}};
    for (int i = 3; i < argc; ++i)
        plan.multiples.push_back(std::atoi(argv[i]));
    Writer w;
    w.cell = SCRATCH_CELL;
    printRun(w, argv[1], plan);
    std::cout << w.text << '\n';
    return 0;
}
