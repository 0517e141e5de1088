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
// The pointer ends on X, which the scheme knows only at run time.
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

// Number of commands that printRun writes for this plan, once the pointer
// stands on cell 3.
long printRunCost(const std::string& text, int factor, const std::vector<int>& multiples)
{
    int cells = (int)multiples.size();
    long cost = factor + 3 + 2 * cells;
    std::vector<int> values;
    for (int k : multiples) {
        cost += k;
        values.push_back(k * factor);
    }
    int at = MULTIPLIER;
    for (unsigned char code : text) {
        int i = nearestCell(values, code);
        cost += std::abs(at - (FIRST_PRINT_CELL + i)) + std::abs(code - values[i]) + 1;
        at = FIRST_PRINT_CELL + i;
        values[i] = code;
    }
    cost += std::abs(at - (FIRST_PRINT_CELL + cells - 1)) + 3 * cells + (cells - 1);
    return cost;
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
        clear(w, MULTIPLIER);
        setTo(w, target, value);
        return;
    }
    setTo(w, target, value % 16);
    setTo(w, MULTIPLIER, value / 16);
    open(w, MULTIPLIER);
    add(w, target, 16);
    add(w, MULTIPLIER, -1);
    close(w, MULTIPLIER);
}

void loadVariable(Writer& w, int target, int variable)
{
    clear(w, target);
    moveInto(w, variable, {target, MULTIPLIER});
    moveInto(w, MULTIPLIER, {variable});
}

// Subtracts B from cell "from" while counting B into cell 3, then gives B
// back: the shared middle of subtraction, equal and not equal.
static void countDownRight(Writer& w, int from, int b)
{
    open(w, b);
    add(w, from, -1);
    add(w, MULTIPLIER, 1);
    add(w, b, -1);
    close(w, b);
    moveInto(w, MULTIPLIER, {b});
}

// Cell 7 holds A, cells 4 and 5 hold B: takes 1 from both cell 7 and
// cell 4 for each unit of B while cell 7 is not 0.
static void countingLoop(Writer& w)
{
    open(w, 5);
    copy(w, 7, 6, MULTIPLIER);
    add(w, MULTIPLIER, 1);
    open(w, 6);
    add(w, 4, -1);
    add(w, 7, -1);
    add(w, MULTIPLIER, -1);
    clear(w, 6);
    close(w, 6);
    open(w, MULTIPLIER);
    setTo(w, 5, 1);
    add(w, MULTIPLIER, -1);
    close(w, MULTIPLIER);
    add(w, 5, -1);
    close(w, 5);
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
        moveInto(w, b, {a, MULTIPLIER});
        moveInto(w, MULTIPLIER, {b});
        break;
    case SUBTRACT:
        countDownRight(w, a, b);
        break;
    case EQUAL:
        moveInto(w, a, {4});
        add(w, a, -1);
        countDownRight(w, 4, b);
        open(w, 4);
        add(w, a, 1);
        clear(w, 4);
        close(w, 4);
        break;
    case NOT_EQUAL:
        moveInto(w, a, {4});
        countDownRight(w, 4, b);
        trueIfSet(w, 4, a);
        break;
    case GREATER:
    case LESS:
        moveInto(w, a, {7});
        moveInto(w, b, {4, 5, MULTIPLIER});
        moveInto(w, MULTIPLIER, {b});
        countingLoop(w);
        if (op == GREATER) {
            trueIfSet(w, 7, a);
            clear(w, 4);
        } else {
            trueIfSet(w, 4, a);
            clear(w, 7);
        }
        break;
    case AND:
        moveInto(w, a, {MULTIPLIER});
        open(w, MULTIPLIER);
        clear(w, MULTIPLIER);
        copy(w, b, MULTIPLIER, 4);
        trueIfSet(w, MULTIPLIER, a);
        close(w, MULTIPLIER);
        break;
    case OR:
        moveInto(w, a, {MULTIPLIER});
        trueIfSet(w, MULTIPLIER, a);
        copy(w, b, MULTIPLIER, 4);
        open(w, MULTIPLIER);
        clear(w, a);
        add(w, a, -1);
        clear(w, MULTIPLIER);
        close(w, MULTIPLIER);
        break;
    }
}

void logicalNot(Writer& w)
{
    add(w, MULTIPLIER, -1);
    open(w, WORK_CELL);
    add(w, MULTIPLIER, -1);
    add(w, WORK_CELL, -1);
    close(w, WORK_CELL);
    moveInto(w, MULTIPLIER, {WORK_CELL});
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
    copy(w, index - 1, target, MULTIPLIER);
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
            long cost = printRunCost(text, factor, multiples);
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
                long cost = printRunCost(text, best.factor, best.multiples);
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
    add(w, MULTIPLIER, plan.factor);
    open(w, MULTIPLIER);
    std::vector<int> values;
    for (int i = 0; i < cells; ++i) {
        add(w, FIRST_PRINT_CELL + i, plan.multiples[i]);
        values.push_back(plan.multiples[i] * plan.factor);
    }
    add(w, MULTIPLIER, -1);
    close(w, MULTIPLIER);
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
    add(w, MULTIPLIER, 10);
    output(w, MULTIPLIER);
    clear(w, MULTIPLIER);
}

// One decimal digit step: when cell "digit" reaches 10, it becomes 0 and
// cell "higher" gets 1 more.
static void carry(Writer& w, int digit, int higher)
{
    copy(w, digit, 7, MULTIPLIER);
    add(w, MULTIPLIER, 1);
    add(w, 7, -10);
    open(w, 7);
    add(w, MULTIPLIER, -1);
    clear(w, 7);
    close(w, 7);
    open(w, MULTIPLIER);
    add(w, higher, 1);
    clear(w, digit);
    add(w, MULTIPLIER, -1);
    close(w, MULTIPLIER);
}

// Adds 48 (8 times 6) to each of the given cells through cell 3.
static void toDigitCharacters(Writer& w, const std::vector<int>& cells)
{
    add(w, MULTIPLIER, 8);
    open(w, MULTIPLIER);
    for (int cell : cells)
        add(w, cell, 6);
    add(w, MULTIPLIER, -1);
    close(w, MULTIPLIER);
}

void printNumber(Writer& w)
{
    for (int cell = 4; cell <= 7; ++cell)
        clear(w, cell);
    open(w, WORK_CELL);
    add(w, 6, 1);
    carry(w, 6, 5);
    carry(w, 5, 4);
    add(w, WORK_CELL, -1);
    close(w, WORK_CELL);

    open(w, 4);
    toDigitCharacters(w, {4, 5});
    output(w, 4);
    output(w, 5);
    clear(w, 5);
    clear(w, 4);
    close(w, 4);

    open(w, 5);
    toDigitCharacters(w, {5});
    output(w, 5);
    clear(w, 5);
    close(w, 5);

    toDigitCharacters(w, {6});
    output(w, 6);
    clear(w, 6);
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
