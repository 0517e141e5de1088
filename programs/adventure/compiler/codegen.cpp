/*
 * Turns the syntax tree into one Brainfuck loop on the run flag, in a single walk over the
 * statements that appends to one Writer. Statements are packed into groups, blocks that run only
 * when the control token is set. A jump takes the token and sets the target's label cell, so later
 * groups are skipped until that label's block gives the token back; a backward target is reached
 * on the next pass of the outer loop. Expressions are built in the stack cells from cell 10
 * upward, and statements take their values from cell 10.
 */
#include "codegen.h"

#include "forms.h"

namespace {

struct Generator {
    Writer w;
    Layout layout;
    Statistics stats;
    // True while the text so far ends inside an open statement block; only ensureGroup() and
    // closeGroup() change it, which keeps the brackets paired.
    bool groupOpen = false;

    // ---- groups and labels

    void ensureGroup()
    {
        if (!groupOpen) {
            newLine(w);
            tokenBlock(w);
            newLine(w);
            openStatementBlock(w);
            groupOpen = true;
            ++stats.groups;
        }
        newLine(w);
    }

    void closeGroup()
    {
        if (groupOpen) {
            newLine(w);
            closeStatementBlock(w);
            groupOpen = false;
        }
    }

    void placeLabel(int label, const Place& place)
    {
        int cell = layout.placeLabel(label, place);
        // The label block must stand outside any group: after a jump groups are skipped, and a
        // block inside one could not hand the token back.
        closeGroup();
        newLine(w);
        labelBlock(w, cell);
        ++stats.labels;
    }

    // The jump statements end their group.
    void emitJump(int label, bool conditional, const Place& place)
    {
        JumpTarget target = layout.jumpTo(label, place);
        target.backward ? ++stats.jumpsBackward : ++stats.jumpsForward;
        if (conditional) {
            conditionalJump(w, target.cell);
            ++stats.jumpsConditional;
        } else {
            jump(w, target.cell);
            ++stats.jumpsUnconditional;
        }
        // A group once entered runs to its end even when the jump is taken, so later statements
        // need a new group whose token test can skip them.
        closeGroup();
    }

    // ---- expressions

    void moveWorkInto(int cell)
    {
        // moveInto() adds to its target: an old 5 and a new 7 would give 12 without this. The
        // value is already computed, so x = x + 1 still reads the old x.
        clear(w, cell);
        moveInto(w, WORK_CELL, {cell});
    }

    // Levels 0 to 3 of the stack are cells of the frame, level 4 a cell
    // the layout gives out when an expression first needs it.
    int levelCell(int level, const Place& place)
    {
        if (level < 4)
            return WORK_CELL + level;
        // A right operand sits one level above its left one: a+(b+(c+(d+e))) puts e on level 4,
        // and one more nesting fails.
        if (level > 4)
            fail(place, "expression needs more than five stack levels");
        return layout.stackLevel4(place);
    }

    // Leaves the value in the cell of this level. Comparisons, AND and OR yield 0 for false and -1
    // for true.
    void evaluate(const Expr& e, int level, const Place& place)
    {
        int target = levelCell(level, place);
        switch (e.kind) {
        case CONSTANT:
            loadConstant(w, target, e.value);
            ++stats.constants;
            break;
        case VARIABLE:
            loadVariable(w, target, layout.variable(e.name, place));
            break;
        case ELEMENT: {
            int index = layout.arrayIndex(e.name, place);
            evaluate(*e.left, level, place);
            // An access with index 0 leaves -1 here, because its walk sets no marker for the final
            // subtraction to remove.
            clear(w, index);
            // The move also empties target, which arrayRead() needs because it adds the element to
            // what target holds.
            moveInto(w, target, {index});
            arrayRead(w, index, target);
            ++stats.arrayAccesses;
            break;
        }
        case BINARY:
            evaluate(*e.left, level, place);
            evaluate(*e.right, level + 1, place);
            applyOperator(w, e.op, target, levelCell(level + 1, place));
            if (e.op != ADD && e.op != SUBTRACT && e.op != AND && e.op != OR)
                ++stats.comparisons;
            break;
        case NOT:   // the parser allows it only where the value goes into cell 10
            evaluate(*e.left, 0, place);
            logicalNot(w);
            break;
        }
    }

    // ---- statements

    void generate(const std::vector<Stmt>& statements)
    {
        for (const Stmt& s : statements)
            generate(s);
    }

    void generate(const Stmt& s)
    {
        switch (s.kind) {
        case DECLARE_VAR:
        case DECLARE_ARRAY:
        case DECLARE_LABEL:
            layout.declare(s);
            break;
        case ASSIGN: {
            ensureGroup();
            int cell = layout.variable(s.name, s.place);
            evaluate(*s.first, 0, s.place);
            moveWorkInto(cell);
            break;
        }
        case ASSIGN_ELEMENT: {
            ensureGroup();
            int index = layout.arrayIndex(s.name, s.place);
            evaluate(*s.first, 0, s.place);
            moveWorkInto(index);
            evaluate(*s.second, 0, s.place);
            moveWorkInto(index - 1);
            arrayWrite(w, index);
            ++stats.arrayAccesses;
            break;
        }
        case READ: {
            ensureGroup();
            int cell = layout.variable(s.name, s.place);
            input(w, WORK_CELL);
            moveWorkInto(cell);
            ++stats.inputReads;
            break;
        }
        case PRINT:
            ensureGroup();
            printRun(w, s.text, planPrintRun(s.text));
            ++stats.printRuns;
            stats.printCharacters += s.text.size();
            break;
        case NEWLINE:
            ensureGroup();
            lineEnd(w);
            ++stats.lineEnds;
            break;
        case PRINT_CHAR:
            ensureGroup();
            evaluate(*s.first, 0, s.place);
            output(w, WORK_CELL);
            ++stats.characters;
            break;
        case PRINT_NUMBER:
            ensureGroup();
            evaluate(*s.first, 0, s.place);
            printNumber(w);
            ++stats.numbers;
            break;
        case GOTO:
            ensureGroup();
            emitJump(layout.namedLabel(s.name, s.place), false, s.place);
            break;
        case IF_GOTO:
            ensureGroup();
            evaluate(*s.first, 0, s.place);
            emitJump(layout.namedLabel(s.name, s.place), true, s.place);
            break;
        case LABEL:
            placeLabel(layout.namedLabel(s.name, s.place), s.place);
            break;
        case END:
            ensureGroup();
            // With the token gone too, the closing group of program() is skipped and cannot lower
            // the run flag a second time.
            endStatement(w);
            closeGroup();
            break;
        case IF:
            generateIf(s);
            break;
        case FOR:
            generateFor(s);
            break;
        // The body runs at least once; the negated condition jumps back to head until the
        // condition holds.
        case REPEAT: {
            int head = layout.constructLabel(s.place, "repeat");
            placeLabel(head, s.place);
            generate(s.body);
            ensureGroup();
            evaluate(*s.first, 0, s.place);
            logicalNot(w);
            emitJump(head, true, s.place);
            break;
        }
        }
    }

    // The jump skips the body, so it needs the negated condition: false is 0, and logicalNot()
    // makes it -1, which takes the jump.
    void generateIf(const Stmt& s)
    {
        ensureGroup();
        evaluate(*s.first, 0, s.place);
        logicalNot(w);
        int skip = layout.constructLabel(s.place, "if");
        emitJump(skip, true, s.place);
        generate(s.body);
        if (!s.hasElse) {
            placeLabel(skip, s.place);
            return;
        }
        // The body may have closed its group, and the jump over the else part must be written
        // inside one.
        ensureGroup();
        int behind = layout.constructLabel(s.elsePlace, "else");
        emitJump(behind, false, s.elsePlace);
        placeLabel(skip, s.place);
        generate(s.elseBody);
        placeLabel(behind, s.elsePlace);
    }

    // The start is evaluated once, the limit before every pass. From 1 to 3 the body sees 1, 2 and
    // 3 and the counter ends at 4; a start above the limit runs no pass.
    void generateFor(const Stmt& s)
    {
        int counter = layout.variable(s.name, s.place);
        ensureGroup();
        evaluate(*s.first, 0, s.place);
        moveWorkInto(counter);
        int head = layout.constructLabel(s.place, "for");
        placeLabel(head, s.place);

        ensureGroup();
        loadVariable(w, WORK_CELL, counter);
        // Level 1, because the counter waits in level 0 for the comparison.
        evaluate(*s.second, 1, s.place);
        applyOperator(w, GREATER, WORK_CELL, WORK_CELL + 1);
        ++stats.comparisons;
        int behind = layout.constructLabel(s.place, "endfor");
        emitJump(behind, true, s.place);

        generate(s.body);

        ensureGroup();
        loadVariable(w, WORK_CELL, counter);
        loadConstant(w, WORK_CELL + 1, 1);
        ++stats.constants;
        applyOperator(w, ADD, WORK_CELL, WORK_CELL + 1);
        moveWorkInto(counter);
        emitJump(head, false, s.place);
        placeLabel(behind, s.place);
    }

    // ---- the whole program

    void program(const std::vector<Stmt>& statements)
    {
        moveTo(w, CONTROL_TOKEN);
        add(w, CONTROL_TOKEN, 1);
        add(w, RUN_FLAG, 1);
        open(w, RUN_FLAG);
        generate(statements);
        // A run that falls off the last statement stops here.
        closeGroup();
        // Runs only if the token is still there. After a backward jump it is skipped, the run flag
        // stays 1 and the outer loop starts another pass.
        ensureGroup();
        add(w, RUN_FLAG, -1);
        closeGroup();
        newLine(w);
        close(w, RUN_FLAG);
        // Added to the text directly, since a line break does not count as a command.
        w.text += '\n';
        layout.finish();
    }
};

} // namespace

Compiled generateProgram(const std::vector<Stmt>& statements)
{
    Generator g;
    g.program(statements);
    return {std::move(g.w.text), g.w.commands, g.layout.holders(), g.stats};
}
