#include "forms.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Commands whose effect on the pointer is not known here (walks and
// scans); the caller states where the pointer stands afterwards.
void raw(Writer& w, const char* commands)
{
    for (const char* c = commands; *c; ++c) {
        w.text += *c;
        ++w.commands;
    }
}

void put(Writer& w, char command, int times)
{
    w.text.append(times, command);
    w.commands += times;
}

// The walk from the index cell H to X = H+2i, leaving markers of 1 behind.
// The pointer ends on X, which is known only at run time.
void walk(Writer& w, int index)
{
    moveTo(w, index);
    raw(w, "[>>[-]<<-[>>+<<-]+>>]");
}

// From X: step to X-2 and scan left to the stop cell H-2.
void backToStop(Writer& w, int index)
{
    raw(w, "<<<[<<]");
    w.cell = index - 2;
}

// The loop on H-1 that carries the value in H-1 into element X+1.
void carryIntoElement(Writer& w, int index)
{
    open(w, index - 1);
    moveTo(w, index);
    raw(w, "[>>]>+<<<[<<]");
    w.cell = index - 2;
    add(w, index - 1, -1);
    close(w, index - 1);
}

void copy(Writer& w, int from, int to, int through)
{
    moveInto(w, from, {to, through});
    moveInto(w, through, {from});
}

// The print cell whose value lies nearest to code; the lowest on ties.
int nearestCell(const std::vector<int>& values, int code)
{
    int best = 0;
    for (int i = 1; i < (int)values.size(); ++i)
        if (std::abs(values[i] - code) < std::abs(values[best] - code))
            best = i;
    return best;
}

// Number of commands that printRun writes for this plan, measured by
// writing it.
long printRunCost(const std::string& text, const PrintPlan& plan)
{
    Writer scratch;
    scratch.cell = SCRATCH_CELL;
    printRun(scratch, text, plan);
    return scratch.commands;
}

// Multiples for a given factor and number of cells: the centres of a
// one-dimensional clustering of the character codes, rounded to multiples.
std::vector<int> clusterMultiples(const std::string& text, int factor, int cells)
{
    std::vector<int> codes(text.begin(), text.end());
    std::sort(codes.begin(), codes.end());
    std::vector<double> centres;
    for (int j = 0; j < cells; ++j)
        centres.push_back(codes[(2 * j + 1) * codes.size() / (2 * cells)]);
    for (int round = 0; round < 8; ++round) {
        std::vector<double> sum(cells, 0);
        std::vector<int> count(cells, 0);
        for (int code : codes) {
            int best = 0;
            for (int j = 1; j < cells; ++j)
                if (std::abs(centres[j] - code) < std::abs(centres[best] - code))
                    best = j;
            sum[best] += code;
            ++count[best];
        }
        for (int j = 0; j < cells; ++j)
            if (count[j])
                centres[j] = sum[j] / count[j];
    }
    std::vector<int> multiples;
    for (double centre : centres)
        multiples.push_back(std::max(1, (int)(centre / factor + 0.5)));
    std::sort(multiples.begin(), multiples.end());
    return multiples;
}

} // namespace

void moveTo(Writer& w, int cell)
{
    if (cell > w.cell)
        put(w, '>', cell - w.cell);
    else
        put(w, '<', w.cell - cell);
    w.cell = cell;
}

void add(Writer& w, int cell, int amount)
{
    moveTo(w, cell);
    if (amount > 0)
        put(w, '+', amount);
    else
        put(w, '-', -amount);
}

void clear(Writer& w, int cell)
{
    moveTo(w, cell);
    raw(w, "[-]");
}

void setTo(Writer& w, int cell, int value)
{
    clear(w, cell);
    add(w, cell, value);
}

void open(Writer& w, int cell)
{
    moveTo(w, cell);
    put(w, '[', 1);
}

void close(Writer& w, int cell)
{
    moveTo(w, cell);
    put(w, ']', 1);
}

void output(Writer& w, int cell)
{
    moveTo(w, cell);
    put(w, '.', 1);
}

void input(Writer& w, int cell)
{
    moveTo(w, cell);
    put(w, ',', 1);
}

void newLine(Writer& w)
{
    if (!w.text.empty() && w.text.back() != '\n')
        w.text += '\n';
}

void moveInto(Writer& w, int from, const std::vector<int>& to)
{
    open(w, from);
    for (int cell : to)
        add(w, cell, 1);
    add(w, from, -1);
    close(w, from);
}

void loadConstant(Writer& w, int target, int value)
{
    if (value < 16) {
        clear(w, SCRATCH_CELL);
        setTo(w, target, value);
        return;
    }
    setTo(w, target, value % 16);
    setTo(w, SCRATCH_CELL, value / 16);
    open(w, SCRATCH_CELL);
    add(w, target, 16);
    add(w, SCRATCH_CELL, -1);
    close(w, SCRATCH_CELL);
}

void loadVariable(Writer& w, int target, int variable)
{
    clear(w, target);
    moveInto(w, variable, {target, SCRATCH_CELL});
    moveInto(w, SCRATCH_CELL, {variable});
}

// Subtracts B from cell "from" while counting B into cell 3, then gives B
// back: the shared middle of subtraction, equal and not equal.
static void countDownRight(Writer& w, int from, int b)
{
    open(w, b);
    add(w, from, -1);
    add(w, SCRATCH_CELL, 1);
    add(w, b, -1);
    close(w, b);
    moveInto(w, SCRATCH_CELL, {b});
}

// The left count holds A, the right count and the steps hold B: takes 1
// from both counts for each unit of B while the left count is not 0.
static void countingLoop(Writer& w)
{
    open(w, STEPS_CELL);
    copy(w, LEFT_COUNT_CELL, ZERO_TEST_CELL, SCRATCH_CELL);
    add(w, SCRATCH_CELL, 1);
    open(w, ZERO_TEST_CELL);
    add(w, RIGHT_COUNT_CELL, -1);
    add(w, LEFT_COUNT_CELL, -1);
    add(w, SCRATCH_CELL, -1);
    clear(w, ZERO_TEST_CELL);
    close(w, ZERO_TEST_CELL);
    open(w, SCRATCH_CELL);
    setTo(w, STEPS_CELL, 1);
    add(w, SCRATCH_CELL, -1);
    close(w, SCRATCH_CELL);
    add(w, STEPS_CELL, -1);
    close(w, STEPS_CELL);
}

// A loop on cell "flag" that subtracts 1 from a and clears the flag.
static void trueIfSet(Writer& w, int flag, int a)
{
    open(w, flag);
    add(w, a, -1);
    clear(w, flag);
    close(w, flag);
}

void applyOperator(Writer& w, Operator op, int a, int b)
{
    switch (op) {
    case ADD:
        moveInto(w, b, {a, SCRATCH_CELL});
        moveInto(w, SCRATCH_CELL, {b});
        break;
    case SUBTRACT:
        countDownRight(w, a, b);
        break;
    case EQUAL:
        moveInto(w, a, {DIFFERENCE_CELL});
        add(w, a, -1);
        countDownRight(w, DIFFERENCE_CELL, b);
        open(w, DIFFERENCE_CELL);
        add(w, a, 1);
        clear(w, DIFFERENCE_CELL);
        close(w, DIFFERENCE_CELL);
        break;
    case NOT_EQUAL:
        moveInto(w, a, {DIFFERENCE_CELL});
        countDownRight(w, DIFFERENCE_CELL, b);
        trueIfSet(w, DIFFERENCE_CELL, a);
        break;
    case GREATER:
    case LESS:
        moveInto(w, a, {LEFT_COUNT_CELL});
        moveInto(w, b, {RIGHT_COUNT_CELL, STEPS_CELL, SCRATCH_CELL});
        moveInto(w, SCRATCH_CELL, {b});
        countingLoop(w);
        if (op == GREATER) {
            trueIfSet(w, LEFT_COUNT_CELL, a);
            clear(w, RIGHT_COUNT_CELL);
        } else {
            trueIfSet(w, RIGHT_COUNT_CELL, a);
            clear(w, LEFT_COUNT_CELL);
        }
        break;
    case AND:
        moveInto(w, a, {SCRATCH_CELL});
        open(w, SCRATCH_CELL);
        clear(w, SCRATCH_CELL);
        copy(w, b, SCRATCH_CELL, OPERAND_COPY_CELL);
        trueIfSet(w, SCRATCH_CELL, a);
        close(w, SCRATCH_CELL);
        break;
    case OR:
        moveInto(w, a, {SCRATCH_CELL});
        trueIfSet(w, SCRATCH_CELL, a);
        copy(w, b, SCRATCH_CELL, OPERAND_COPY_CELL);
        open(w, SCRATCH_CELL);
        clear(w, a);
        add(w, a, -1);
        clear(w, SCRATCH_CELL);
        close(w, SCRATCH_CELL);
        break;
    }
}

void logicalNot(Writer& w)
{
    add(w, SCRATCH_CELL, -1);
    open(w, WORK_CELL);
    add(w, SCRATCH_CELL, -1);
    add(w, WORK_CELL, -1);
    close(w, WORK_CELL);
    moveInto(w, SCRATCH_CELL, {WORK_CELL});
}

void arrayRead(Writer& w, int index, int target)
{
    walk(w, index);
    // Move the element into the value cell H-1, one unit per trip.
    raw(w, ">[<<<[<<]");
    w.cell = index - 2;
    add(w, index - 1, 1);
    moveTo(w, index);
    raw(w, "[>>]>-]");
    backToStop(w, index);
    copy(w, index - 1, target, SCRATCH_CELL);
    moveTo(w, index);
    raw(w, "[>>]>[-]");
    backToStop(w, index);
    carryIntoElement(w, index);
    add(w, index, -1);
}

void arrayWrite(Writer& w, int index)
{
    walk(w, index);
    raw(w, ">[-]");
    backToStop(w, index);
    carryIntoElement(w, index);
    add(w, index, -1);
}

PrintPlan planPrintRun(const std::string& text)
{
    std::string distinct = text;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    int maxCells = std::min<int>(6, distinct.size());

    PrintPlan best{4, {1}};
    long bestCost = -1;
    for (int cells = 1; cells <= maxCells; ++cells)
        for (int factor = 4; factor <= 22; ++factor) {
            std::vector<int> multiples = clusterMultiples(text, factor, cells);
            long cost = printRunCost(text, {factor, multiples});
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = {factor, multiples};
            }
        }
    // Polish the best plan by single steps of one multiple.
    for (bool better = true; better;) {
        better = false;
        for (int& k : best.multiples)
            for (int step : {-1, 1}) {
                if (k + step < 1)
                    continue;
                k += step;
                long cost = printRunCost(text, best);
                if (cost < bestCost) {
                    bestCost = cost;
                    better = true;
                } else {
                    k -= step;
                }
            }
    }
    return best;
}

void printRun(Writer& w, const std::string& text, const PrintPlan& plan)
{
    int cells = (int)plan.multiples.size();
    add(w, SCRATCH_CELL, plan.factor);
    open(w, SCRATCH_CELL);
    std::vector<int> values;
    for (int i = 0; i < cells; ++i) {
        add(w, FIRST_PRINT_CELL + i, plan.multiples[i]);
        values.push_back(plan.multiples[i] * plan.factor);
    }
    add(w, SCRATCH_CELL, -1);
    close(w, SCRATCH_CELL);
    for (unsigned char code : text) {
        int i = nearestCell(values, code);
        add(w, FIRST_PRINT_CELL + i, code - values[i]);
        output(w, FIRST_PRINT_CELL + i);
        values[i] = code;
    }
    for (int i = cells - 1; i >= 0; --i)
        clear(w, FIRST_PRINT_CELL + i);
}

void lineEnd(Writer& w)
{
    add(w, SCRATCH_CELL, 10);
    output(w, SCRATCH_CELL);
    clear(w, SCRATCH_CELL);
}

// One decimal digit step: when cell "digit" reaches 10, it becomes 0 and
// cell "higher" gets 1 more.
static void carry(Writer& w, int digit, int higher)
{
    copy(w, digit, CARRY_TEST_CELL, SCRATCH_CELL);
    add(w, SCRATCH_CELL, 1);
    add(w, CARRY_TEST_CELL, -10);
    open(w, CARRY_TEST_CELL);
    add(w, SCRATCH_CELL, -1);
    clear(w, CARRY_TEST_CELL);
    close(w, CARRY_TEST_CELL);
    open(w, SCRATCH_CELL);
    add(w, higher, 1);
    clear(w, digit);
    add(w, SCRATCH_CELL, -1);
    close(w, SCRATCH_CELL);
}

// Adds 48 (8 times 6) to each of the given cells through cell 3.
static void toDigitCharacters(Writer& w, const std::vector<int>& cells)
{
    add(w, SCRATCH_CELL, 8);
    open(w, SCRATCH_CELL);
    for (int cell : cells)
        add(w, cell, 6);
    add(w, SCRATCH_CELL, -1);
    close(w, SCRATCH_CELL);
}

void printNumber(Writer& w)
{
    clear(w, HUNDREDS_CELL);
    clear(w, TENS_CELL);
    clear(w, UNITS_CELL);
    clear(w, CARRY_TEST_CELL);
    open(w, WORK_CELL);
    add(w, UNITS_CELL, 1);
    carry(w, UNITS_CELL, TENS_CELL);
    carry(w, TENS_CELL, HUNDREDS_CELL);
    add(w, WORK_CELL, -1);
    close(w, WORK_CELL);

    open(w, HUNDREDS_CELL);
    toDigitCharacters(w, {HUNDREDS_CELL, TENS_CELL});
    output(w, HUNDREDS_CELL);
    output(w, TENS_CELL);
    clear(w, TENS_CELL);
    clear(w, HUNDREDS_CELL);
    close(w, HUNDREDS_CELL);

    // Tens without hundreds; after hundreds the tens cell is 0 here.
    open(w, TENS_CELL);
    toDigitCharacters(w, {TENS_CELL});
    output(w, TENS_CELL);
    clear(w, TENS_CELL);
    close(w, TENS_CELL);

    toDigitCharacters(w, {UNITS_CELL});
    output(w, UNITS_CELL);
    clear(w, UNITS_CELL);
}

void tokenBlock(Writer& w)
{
    open(w, CONTROL_TOKEN);
    setTo(w, STATEMENT_FLAG, 1);
    add(w, CONTROL_TOKEN, -1);
    close(w, CONTROL_TOKEN);
}

void openStatementBlock(Writer& w)
{
    open(w, STATEMENT_FLAG);
    add(w, CONTROL_TOKEN, 1);
}

void closeStatementBlock(Writer& w)
{
    add(w, STATEMENT_FLAG, -1);
    close(w, STATEMENT_FLAG);
}

void labelBlock(Writer& w, int label)
{
    open(w, label);
    add(w, CONTROL_TOKEN, 1);
    add(w, label, -1);
    close(w, label);
}

void jump(Writer& w, int label)
{
    add(w, label, 1);
    add(w, CONTROL_TOKEN, -1);
}

void conditionalJump(Writer& w, int label)
{
    open(w, WORK_CELL);
    add(w, label, 1);
    add(w, CONTROL_TOKEN, -1);
    clear(w, WORK_CELL);
    close(w, WORK_CELL);
}

void endStatement(Writer& w)
{
    add(w, CONTROL_TOKEN, -1);
    add(w, RUN_FLAG, -1);
}
