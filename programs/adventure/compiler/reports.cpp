/*
 * Formats the code generator's results as plain text, one space-separated record per line, and
 * returns strings, leaving the writing to the caller. The two functions share no state and can be
 * called in either order.
 */
#include "reports.h"

#include <sstream>

std::string cellMap(const std::vector<Holder>& holders)
{
    std::ostringstream out;
    // Lines come in the order sortedByCell returns, not in that of holders.
    for (const Holder& h : sortedByCell(holders))
        out << h.first << ' ' << h.kind << ' ' << h.name << '\n';
    return out.str();
}

std::string statistics(const Compiled& program)
{
    const Statistics& s = program.stats;
    std::ostringstream out;
    // Blocks and jumps are worked out here from other figures: 3 groups and 4 labels give 2 * 3 +
    // 4 = 10 blocks. The last figure comes from program itself, not from its stats.
    out << "groups " << s.groups << '\n'
        << "labels " << s.labels << '\n'
        << "blocks " << 2 * s.groups + s.labels << '\n'
        << "jumps " << s.jumpsConditional + s.jumpsUnconditional << '\n'
        << "jumps_conditional " << s.jumpsConditional << '\n'
        << "jumps_unconditional " << s.jumpsUnconditional << '\n'
        << "jumps_forward " << s.jumpsForward << '\n'
        << "jumps_backward " << s.jumpsBackward << '\n'
        << "print_runs " << s.printRuns << '\n'
        << "print_characters " << s.printCharacters << '\n'
        << "line_ends " << s.lineEnds << '\n'
        << "numbers " << s.numbers << '\n'
        << "characters " << s.characters << '\n'
        << "input_reads " << s.inputReads << '\n'
        << "array_accesses " << s.arrayAccesses << '\n'
        << "constants " << s.constants << '\n'
        << "comparisons " << s.comparisons << '\n'
        << "commands " << program.commands << '\n';
    return out.str();
}
