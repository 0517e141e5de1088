// gamec: compiles a game program into the Brainfuck source of the game
// frame. The syntax is in LANGUAGE.md; the Brainfuck forms are in forms.cpp.
//
//   gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game

#include "forms.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int FIRST_FREE_CELL = 14;
const int LAST_CELL = 65535;
const int ARRAY_CELLS = 23;
const int LARGEST_CONSTANT = 121;
const int DEEPEST_NESTING = 100;   // of parentheses and of blocks
const int MOST_OPERATORS = 1000;   // in the expressions of one line

struct Place {
    std::string file;
    int line = 0;
};

struct CompileError {
    std::string message;
};

[[noreturn]] void fail(const Place& place, const std::string& message)
{
    throw CompileError{place.file + ":" + std::to_string(place.line) + ": " + message};
}

// ---------------------------------------------------------------- tokens

enum TokenKind { NAME, NUMBER, CHARACTER, STRING, SYMBOL, END_OF_LINE };

struct Token {
    TokenKind kind;
    std::string text;   // name, symbol or string contents
    int value = 0;      // number or character code
};

const std::set<std::string> KEYWORDS = {
    "var", "array", "label", "at", "if", "then", "else", "endif", "for", "to",
    "endfor", "repeat", "until", "goto", "end", "print", "println", "char",
    "number", "newline", "read", "include", "and", "or", "not"};

bool isNameStart(char c) { return std::isalpha((unsigned char)c) || c == '_'; }
bool isNameChar(char c) { return std::isalnum((unsigned char)c) || c == '_'; }

std::vector<Token> tokenize(const std::string& line, const Place& place)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (isNameStart(c)) {
            size_t start = i;
            while (i < line.size() && isNameChar(line[i]))
                ++i;
            tokens.push_back({NAME, line.substr(start, i - start)});
        } else if (std::isdigit((unsigned char)c)) {
            size_t start = i;
            long value = 0;
            while (i < line.size() && std::isdigit((unsigned char)line[i])) {
                value = std::min(value * 10 + (line[i] - '0'), 1000000L);
                ++i;
            }
            if (i < line.size() && isNameChar(line[i]))
                fail(place, "malformed number");
            tokens.push_back({NUMBER, line.substr(start, i - start), (int)value});
        } else if (c == '\'') {
            if (i + 2 >= line.size() || line[i + 2] != '\'' || line[i + 1] < 32 || line[i + 1] > 126)
                fail(place, "malformed character constant");
            tokens.push_back({CHARACTER, "", (unsigned char)line[i + 1]});
            i += 3;
        } else if (c == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                fail(place, "missing closing \" of a text");
            std::string text = line.substr(i + 1, end - i - 1);
            for (unsigned char t : text)
                if (t < 32 || t > 126)
                    fail(place, "character " + std::to_string(t) + " is not allowed in a text");
            tokens.push_back({STRING, text});
            i = end + 1;
        } else if (c == '<' && i + 1 < line.size() && line[i + 1] == '>') {
            tokens.push_back({SYMBOL, "<>"});
            i += 2;
        } else if (std::string("=<>+-()[]:").find(c) != std::string::npos) {
            tokens.push_back({SYMBOL, std::string(1, c)});
            ++i;
        } else {
            fail(place, std::string("unexpected character '") + c + "'");
        }
    }
    tokens.push_back({END_OF_LINE, ""});
    return tokens;
}

// ---------------------------------------------------------------- syntax tree

enum ExprKind { CONSTANT, VARIABLE, ELEMENT, BINARY, NOT };

struct Expr {
    ExprKind kind;
    int value = 0;                  // constant
    std::string name;               // variable or array
    Operator op = ADD;              // binary
    std::unique_ptr<Expr> left;     // operand, array index
    std::unique_ptr<Expr> right;
};
using ExprPtr = std::unique_ptr<Expr>;

enum StmtKind {
    DECLARE_VAR, DECLARE_ARRAY, DECLARE_LABEL, ASSIGN, ASSIGN_ELEMENT, READ,
    PRINT, NEWLINE, PRINT_CHAR, PRINT_NUMBER, GOTO, IF_GOTO, LABEL, END,
    IF, FOR, REPEAT
};

struct Stmt {
    StmtKind kind;
    Place place;
    std::string name;      // variable, array or label
    std::string text;      // print run
    int cell = -1;         // declaration with "at"
    ExprPtr first;         // expression, condition, index, loop start
    ExprPtr second;        // element value, loop end
    std::vector<Stmt> body;
    bool hasElse = false;
    Place elsePlace;
    std::vector<Stmt> elseBody;
};

// ---------------------------------------------------------------- parser

struct Source {
    std::string path;
    std::vector<std::string> lines;
};

struct LineParser {
    std::vector<Token> tokens;
    size_t at = 0;
    int depth = 0;      // of expressions inside expressions
    int operators = 0;  // binary operators on the line so far
    Place place;

    const Token& peek() const { return tokens[at]; }
    bool isSymbol(const char* s) const { return peek().kind == SYMBOL && peek().text == s; }
    bool isWord(const char* s) const { return peek().kind == NAME && peek().text == s; }

    void expectSymbol(const char* s)
    {
        if (!isSymbol(s))
            fail(place, std::string("expected '") + s + "'" + found());
        ++at;
    }
    void expectWord(const char* s)
    {
        if (!isWord(s))
            fail(place, std::string("expected '") + s + "'" + found());
        ++at;
    }
    void expectEnd()
    {
        if (peek().kind != END_OF_LINE)
            fail(place, "unexpected " + describe());
    }
    std::string describe() const
    {
        const Token& t = peek();
        switch (t.kind) {
        case END_OF_LINE: return "the end of the line";
        case NUMBER: return "the number " + std::to_string(t.value);
        case CHARACTER: return "a character constant";
        case STRING: return "a text";
        default: return "'" + t.text + "'";
        }
    }
    std::string found() const { return ", found " + describe(); }
    std::string name()
    {
        if (peek().kind != NAME || KEYWORDS.count(peek().text))
            fail(place, "expected a name" + found());
        return tokens[at++].text;
    }
    int cellNumber()
    {
        if (peek().kind != NUMBER)
            fail(place, "expected a cell number" + found());
        return tokens[at++].value;
    }
    std::string text()
    {
        if (peek().kind != STRING)
            fail(place, "expected a text in double quotes" + found());
        if (peek().text.empty())
            fail(place, "empty text");
        return tokens[at++].text;
    }

    ExprPtr expression()
    {
        if (depth > DEEPEST_NESTING)
            fail(place, "expression nested too deeply (limit is " +
                            std::to_string(DEEPEST_NESTING) + ")");
        ++depth;
        ExprPtr e;
        if (isWord("not")) {
            ++at;
            e = std::make_unique<Expr>();
            e->kind = NOT;
            e->left = expression();
        } else {
            e = orChain();
        }
        --depth;
        return e;
    }
    ExprPtr binary(Operator op, ExprPtr left, ExprPtr right)
    {
        if (++operators > MOST_OPERATORS)
            fail(place, "too many operators on one line (limit is " +
                            std::to_string(MOST_OPERATORS) + ")");
        auto e = std::make_unique<Expr>();
        e->kind = BINARY;
        e->op = op;
        e->left = std::move(left);
        e->right = std::move(right);
        return e;
    }
    ExprPtr orChain()
    {
        ExprPtr e = andChain();
        while (isWord("or")) {
            ++at;
            e = binary(OR, std::move(e), andChain());
        }
        return e;
    }
    ExprPtr andChain()
    {
        ExprPtr e = comparison();
        while (isWord("and")) {
            ++at;
            e = binary(AND, std::move(e), comparison());
        }
        return e;
    }
    ExprPtr comparison()
    {
        ExprPtr e = sum();
        static const std::map<std::string, Operator> ops = {
            {"=", EQUAL}, {"<>", NOT_EQUAL}, {">", GREATER}, {"<", LESS}};
        if (peek().kind == SYMBOL && ops.count(peek().text)) {
            Operator op = ops.at(tokens[at++].text);
            e = binary(op, std::move(e), sum());
            if (peek().kind == SYMBOL && ops.count(peek().text))
                fail(place, "comparisons cannot be chained; use parentheses");
        }
        return e;
    }
    ExprPtr sum()
    {
        ExprPtr e = operand();
        while (isSymbol("+") || isSymbol("-")) {
            Operator op = tokens[at++].text == "+" ? ADD : SUBTRACT;
            e = binary(op, std::move(e), operand());
        }
        return e;
    }
    ExprPtr operand()
    {
        const Token& t = peek();
        auto e = std::make_unique<Expr>();
        if (t.kind == NUMBER || t.kind == CHARACTER) {
            if (t.value > LARGEST_CONSTANT)
                fail(place, "constant " + (t.kind == NUMBER ? t.text : std::to_string(t.value)) +
                                " is out of the range 0 to 121");
            e->kind = CONSTANT;
            e->value = t.value;
            ++at;
        } else if (isSymbol("(")) {
            ++at;
            e = expression();
            expectSymbol(")");
        } else if (isWord("not")) {
            fail(place, "'not' may stand only at the head of an expression");
        } else if (t.kind == NAME && !KEYWORDS.count(t.text)) {
            e->name = name();
            e->kind = VARIABLE;
            if (isSymbol("[")) {
                ++at;
                e->kind = ELEMENT;
                e->left = expression();
                expectSymbol("]");
            }
        } else {
            fail(place, "expected a value" + found());
        }
        return e;
    }
};

struct Parser {
    std::vector<std::string> openFiles;  // for include cycles
    int blockDepth = 0;                  // blocks open around the line read

    static Source load(const std::string& path, const Place* from)
    {
        std::ifstream in(path, std::ios::binary);
        std::error_code error;
        if (!in || std::filesystem::is_directory(path, error)) {
            if (from)
                fail(*from, "cannot open \"" + path + "\"");
            throw CompileError{"gamec: cannot open \"" + path + "\""};
        }
        Source source{path, {}};
        std::string line;
        while (std::getline(in, line))
            source.lines.push_back(line);
        return source;
    }

    void parseFile(const std::string& path, const Place* from, std::vector<Stmt>& out)
    {
        std::string key = std::filesystem::path(path).lexically_normal().string();
        if (std::find(openFiles.begin(), openFiles.end(), key) != openFiles.end())
            fail(*from, "include cycle: \"" + path + "\" is already being read");
        openFiles.push_back(key);
        Source source = load(path, from);
        size_t index = 0;
        LineParser closing;
        std::string stop = parseBlock(source, index, out, closing);
        if (!stop.empty())
            fail(closing.place, "'" + stop + "' without its opening statement");
        openFiles.pop_back();
    }

    // Parses statements up to a line that starts with else, endif, endfor
    // or until (returned, with that line's parser in "closing") or to the
    // end of the file (returns "").
    std::string parseBlock(const Source& source, size_t& index, std::vector<Stmt>& out,
                           LineParser& closing)
    {
        while (index < source.lines.size()) {
            LineParser p;
            p.place = {source.path, (int)index + 1};
            p.tokens = tokenize(source.lines[index], p.place);
            ++index;
            if (p.peek().kind == END_OF_LINE)
                continue;
            if (p.isWord("else") || p.isWord("endif") || p.isWord("endfor") || p.isWord("until")) {
                closing = std::move(p);
                std::string word = closing.tokens[closing.at++].text;
                return word;
            }
            parseLine(source, index, p, out);
        }
        return "";
    }

    void parseBody(const Source& source, size_t& index, const Place& opening,
                   const char* opener, std::vector<Stmt>& body, LineParser& closing,
                   std::string& stop)
    {
        if (++blockDepth > DEEPEST_NESTING)
            fail(opening, "blocks nested too deeply (limit is " +
                              std::to_string(DEEPEST_NESTING) + ")");
        stop = parseBlock(source, index, body, closing);
        --blockDepth;
        if (stop.empty())
            fail(opening, std::string("'") + opener + "' is not closed in this file");
    }

    void parseLine(const Source& source, size_t& index, LineParser& p, std::vector<Stmt>& out)
    {
        Stmt s;
        s.place = p.place;
        const Token& first = p.peek();
        std::string word = first.kind == NAME ? first.text : "";

        if (word == "include") {
            ++p.at;
            std::string name = p.text();
            p.expectEnd();
            std::string dir = std::filesystem::path(source.path).parent_path().string();
            std::string path = name[0] == '/' || dir.empty() ? name : dir + "/" + name;
            parseFile(path, &s.place, out);
            return;
        }
        if (word == "var" || word == "array" || word == "label") {
            ++p.at;
            s.kind = word == "var" ? DECLARE_VAR : word == "array" ? DECLARE_ARRAY : DECLARE_LABEL;
            s.name = p.name();
            if (p.isWord("at") || s.kind == DECLARE_LABEL) {
                p.expectWord("at");
                s.cell = p.cellNumber();
            }
        } else if (word == "if") {
            ++p.at;
            s.first = p.expression();
            if (p.isWord("goto")) {
                ++p.at;
                s.kind = IF_GOTO;
                s.name = p.name();
            } else {
                p.expectWord("then");
                p.expectEnd();
                s.kind = IF;
                LineParser closing;
                std::string stop;
                parseBody(source, index, s.place, "if", s.body, closing, stop);
                if (stop == "else") {
                    closing.expectEnd();
                    s.hasElse = true;
                    s.elsePlace = closing.place;
                    parseBody(source, index, s.place, "if", s.elseBody, closing, stop);
                }
                if (stop != "endif")
                    fail(closing.place, "expected 'endif', found '" + stop + "'");
                closing.expectEnd();
            }
        } else if (word == "for") {
            ++p.at;
            s.kind = FOR;
            s.name = p.name();
            p.expectSymbol("=");
            s.first = p.expression();
            p.expectWord("to");
            s.second = p.expression();
            p.expectEnd();
            LineParser closing;
            std::string stop;
            parseBody(source, index, s.place, "for", s.body, closing, stop);
            if (stop != "endfor")
                fail(closing.place, "expected 'endfor', found '" + stop + "'");
            closing.expectEnd();
        } else if (word == "repeat") {
            ++p.at;
            p.expectEnd();
            s.kind = REPEAT;
            LineParser closing;
            std::string stop;
            parseBody(source, index, s.place, "repeat", s.body, closing, stop);
            if (stop != "until")
                fail(closing.place, "expected 'until', found '" + stop + "'");
            s.first = closing.expression();
            closing.expectEnd();
            out.push_back(std::move(s));
            return;
        } else if (word == "goto") {
            ++p.at;
            s.kind = GOTO;
            s.name = p.name();
        } else if (word == "end") {
            ++p.at;
            s.kind = END;
        } else if (word == "newline") {
            ++p.at;
            s.kind = NEWLINE;
        } else if (word == "read") {
            ++p.at;
            s.kind = READ;
            s.name = p.name();
        } else if (word == "println") {
            ++p.at;
            s.kind = PRINT;
            s.text = p.text();
            p.expectEnd();
            Stmt lineEnd;
            lineEnd.kind = NEWLINE;
            lineEnd.place = s.place;
            out.push_back(std::move(s));
            out.push_back(std::move(lineEnd));
            return;
        } else if (word == "print") {
            ++p.at;
            if (p.isWord("char")) {
                ++p.at;
                s.kind = PRINT_CHAR;
                s.first = p.expression();
            } else if (p.isWord("number")) {
                ++p.at;
                s.kind = PRINT_NUMBER;
                s.first = p.expression();
            } else {
                s.kind = PRINT;
                s.text = p.text();
            }
        } else if (first.kind == NAME && !KEYWORDS.count(word)) {
            s.name = p.name();
            if (p.isSymbol(":")) {
                ++p.at;
                s.kind = LABEL;
            } else if (p.isSymbol("[")) {
                ++p.at;
                s.kind = ASSIGN_ELEMENT;
                s.first = p.expression();
                p.expectSymbol("]");
                p.expectSymbol("=");
                s.second = p.expression();
            } else {
                p.expectSymbol("=");
                s.kind = ASSIGN;
                s.first = p.expression();
            }
        } else {
            fail(p.place, "unexpected " + p.describe());
        }
        p.expectEnd();
        out.push_back(std::move(s));
    }
};

// ---------------------------------------------------------------- code generation

enum SymbolKind { VAR_SYMBOL, ARRAY_SYMBOL, LABEL_SYMBOL };

struct Label {
    std::string name;
    int cell = -1;
    bool placed = false;
    int jumps = 0;
    Place mentioned;   // declaration, first jump or place
};

struct Symbol {
    SymbolKind kind;
    int cell;          // variable cell, array index cell, or label number
    Place declared;
};

struct Holder {
    int first;
    int size;
    std::string kind;
    std::string name;
    Place place;
    size_t order;      // order of declaration, for the blame of a clash
};

struct Statistics {
    long groups = 0, labels = 0, jumpsConditional = 0, jumpsUnconditional = 0;
    long jumpsForward = 0, jumpsBackward = 0, printRuns = 0, printCharacters = 0;
    long lineEnds = 0, numbers = 0, characters = 0, inputReads = 0;
    long arrayAccesses = 0, constants = 0, comparisons = 0;
};

struct Generator {
    Writer w;
    Statistics stats;
    std::map<std::string, Symbol> symbols;
    std::vector<Label> labels;
    std::vector<Holder> holders;
    int nextCell = FIRST_FREE_CELL;
    int stackLevel4 = -1;
    bool groupOpen = false;

    int allocate(int size, const std::string& kind, const std::string& name, const Place& place)
    {
        int first = nextCell;
        nextCell += size;
        if (nextCell - 1 > LAST_CELL)
            fail(place, "no cell left for " + name);
        holders.push_back({first, size, kind, name, place, holders.size()});
        return first;
    }

    void fixCell(int first, int size, const std::string& kind, const std::string& name,
                 const Place& place)
    {
        if (first < FIRST_FREE_CELL || first + size - 1 > LAST_CELL)
            fail(place, name + " would lie outside the cells 14 to 65535");
        holders.push_back({first, size, kind, name, place, holders.size()});
    }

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

    void placeLabel(int label)
    {
        closeGroup();
        newLine(w);
        labelBlock(w, labels[label].cell);
        labels[label].placed = true;
        ++stats.labels;
    }

    int newLabel(const std::string& name, const Place& place)
    {
        Label label;
        label.name = name;
        label.mentioned = place;
        label.cell = allocate(1, "label", name, place);
        labels.push_back(label);
        return (int)labels.size() - 1;
    }

    int constructLabel(const Place& place, const char* role)
    {
        return newLabel(place.file + ":" + std::to_string(place.line) + ":" + role, place);
    }

    int namedLabel(const std::string& name, const Place& place)
    {
        auto found = symbols.find(name);
        if (found == symbols.end()) {
            int label = newLabel(name, place);
            symbols[name] = {LABEL_SYMBOL, label, place};
            return label;
        }
        if (found->second.kind != LABEL_SYMBOL)
            fail(place, name + " is not a label");
        return found->second.cell;
    }

    // The jump statements end their group.
    void emitJump(int label, bool conditional, const Place& place)
    {
        Label& target = labels[label];
        if (target.jumps > 0)
            fail(place, "label " + target.name + " already has a jump (a label has exactly one)");
        ++target.jumps;
        target.placed ? ++stats.jumpsBackward : ++stats.jumpsForward;
        if (conditional) {
            conditionalJump(w, target.cell);
            ++stats.jumpsConditional;
        } else {
            jump(w, target.cell);
            ++stats.jumpsUnconditional;
        }
        closeGroup();
    }

    // ---- names

    const Symbol& lookUp(const std::string& name, SymbolKind kind, const Place& place)
    {
        static const char* kinds[] = {"a variable", "an array", "a label"};
        auto found = symbols.find(name);
        if (found == symbols.end())
            fail(place, (kind == ARRAY_SYMBOL ? "unknown array " : "unknown variable ") + name);
        if (found->second.kind != kind)
            fail(place, name + " is " + kinds[found->second.kind] + ", not " + kinds[kind]);
        return found->second;
    }

    int variable(const std::string& name, const Place& place)
    {
        return lookUp(name, VAR_SYMBOL, place).cell;
    }

    void declare(const Stmt& s)
    {
        if (symbols.count(s.name))
            fail(s.place, s.name + " is already declared or used");
        if (s.kind == DECLARE_VAR) {
            int cell = s.cell;
            if (cell < 0)
                cell = allocate(1, "var", s.name, s.place);
            else
                fixCell(cell, 1, "var", s.name, s.place);
            symbols[s.name] = {VAR_SYMBOL, cell, s.place};
        } else if (s.kind == DECLARE_ARRAY) {
            int first = s.cell - 2;
            if (s.cell < 0)
                first = allocate(ARRAY_CELLS, "array", s.name, s.place);
            else
                fixCell(first, ARRAY_CELLS, "array", s.name, s.place);
            symbols[s.name] = {ARRAY_SYMBOL, first + 2, s.place};
        } else {
            fixCell(s.cell, 1, "label", s.name, s.place);
            Label label;
            label.name = s.name;
            label.cell = s.cell;
            label.mentioned = s.place;
            labels.push_back(label);
            symbols[s.name] = {LABEL_SYMBOL, (int)labels.size() - 1, s.place};
        }
    }

    // ---- expressions

    int levelCell(int level, const Place& place)
    {
        if (level < 4)
            return WORK_CELL + level;
        if (level > 4)
            fail(place, "expression needs more than five stack levels");
        if (stackLevel4 < 0)
            stackLevel4 = allocate(1, "stack4", "level4", place);
        return stackLevel4;
    }

    void moveWorkInto(int cell)
    {
        clear(w, cell);
        moveInto(w, WORK_CELL, {cell});
    }

    void evaluate(const Expr& e, int level, const Place& place)
    {
        int target = levelCell(level, place);
        switch (e.kind) {
        case CONSTANT:
            loadConstant(w, target, e.value);
            ++stats.constants;
            break;
        case VARIABLE:
            loadVariable(w, target, variable(e.name, place));
            break;
        case ELEMENT: {
            int index = lookUp(e.name, ARRAY_SYMBOL, place).cell;
            evaluate(*e.left, level, place);
            clear(w, index);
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
        case NOT:
            if (level != 0)
                fail(place, "'not' may stand only at the head of an expression");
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
            declare(s);
            break;
        case ASSIGN: {
            ensureGroup();
            int cell = variable(s.name, s.place);
            evaluate(*s.first, 0, s.place);
            moveWorkInto(cell);
            break;
        }
        case ASSIGN_ELEMENT: {
            ensureGroup();
            int index = lookUp(s.name, ARRAY_SYMBOL, s.place).cell;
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
            int cell = variable(s.name, s.place);
            moveTo(w, WORK_CELL);
            w.text += ',';
            ++w.commands;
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
            emitJump(namedLabel(s.name, s.place), false, s.place);
            break;
        case IF_GOTO:
            ensureGroup();
            evaluate(*s.first, 0, s.place);
            emitJump(namedLabel(s.name, s.place), true, s.place);
            break;
        case LABEL: {
            int label = namedLabel(s.name, s.place);
            if (labels[label].placed)
                fail(s.place, "label " + s.name + " is placed twice");
            placeLabel(label);
            break;
        }
        case END:
            ensureGroup();
            endStatement(w);
            closeGroup();
            break;
        case IF:
            generateIf(s);
            break;
        case FOR:
            generateFor(s);
            break;
        case REPEAT: {
            int head = constructLabel(s.place, "repeat");
            placeLabel(head);
            generate(s.body);
            ensureGroup();
            evaluate(*s.first, 0, s.place);
            logicalNot(w);
            emitJump(head, true, s.place);
            break;
        }
        }
    }

    void generateIf(const Stmt& s)
    {
        ensureGroup();
        evaluate(*s.first, 0, s.place);
        logicalNot(w);
        int skip = constructLabel(s.place, "if");
        emitJump(skip, true, s.place);
        generate(s.body);
        if (!s.hasElse) {
            placeLabel(skip);
            return;
        }
        ensureGroup();
        int behind = constructLabel(s.elsePlace, "else");
        emitJump(behind, false, s.elsePlace);
        placeLabel(skip);
        generate(s.elseBody);
        placeLabel(behind);
    }

    void generateFor(const Stmt& s)
    {
        int counter = variable(s.name, s.place);
        ensureGroup();
        evaluate(*s.first, 0, s.place);
        moveWorkInto(counter);
        int head = constructLabel(s.place, "for");
        placeLabel(head);

        ensureGroup();
        loadVariable(w, WORK_CELL, counter);
        evaluate(*s.second, 1, s.place);
        applyOperator(w, GREATER, WORK_CELL, WORK_CELL + 1);
        ++stats.comparisons;
        int behind = constructLabel(s.place, "endfor");
        emitJump(behind, true, s.place);

        generate(s.body);

        ensureGroup();
        loadVariable(w, WORK_CELL, counter);
        loadConstant(w, WORK_CELL + 1, 1);
        ++stats.constants;
        applyOperator(w, ADD, WORK_CELL, WORK_CELL + 1);
        moveWorkInto(counter);
        emitJump(head, false, s.place);
        placeLabel(behind);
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
        ensureGroup();
        add(w, RUN_FLAG, -1);
        closeGroup();
        newLine(w);
        close(w, RUN_FLAG);
        w.text += '\n';
        checkLabels();
        checkCells();
    }

    void checkLabels()
    {
        for (const Label& label : labels) {
            if (!label.placed)
                fail(label.mentioned, "label " + label.name + " is never placed");
            if (label.jumps == 0)
                fail(label.mentioned, "label " + label.name + " has no jump");
        }
    }

    void checkCells()
    {
        std::vector<Holder> sorted = holders;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Holder& a, const Holder& b) { return a.first < b.first; });
        for (size_t i = 1; i < sorted.size(); ++i) {
            const Holder& a = sorted[i - 1];
            const Holder& b = sorted[i];
            if (b.first < a.first + a.size) {
                const Holder& blame = b.order > a.order ? b : a;
                const Holder& other = b.order > a.order ? a : b;
                fail(blame.place, "cell " + std::to_string(std::max(a.first, b.first)) + " of " +
                                      blame.name + " is also a cell of " + other.name);
            }
        }
    }
};

// ---------------------------------------------------------------- reports

std::string cellMap(const Generator& g)
{
    std::vector<Holder> sorted = g.holders;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Holder& a, const Holder& b) { return a.first < b.first; });
    std::ostringstream out;
    for (const Holder& h : sorted)
        out << h.first << ' ' << h.kind << ' ' << h.name << '\n';
    return out.str();
}

std::string statistics(const Generator& g)
{
    const Statistics& s = g.stats;
    std::ostringstream out;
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
        << "commands " << g.w.commands << '\n';
    return out.str();
}

bool writeOut(const std::string& path, const std::string& text)
{
    if (path == "-") {
        std::cout << text;
        return bool(std::cout.flush());
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "gamec: cannot write \"" << path << "\"\n";
        return false;
    }
    return true;
}

const char* USAGE = "Usage: gamec [-o OUT.b] [--map FILE] [--stats FILE] MAIN.game\n";

} // namespace

int main(int argc, char** argv)
{
    std::string outPath = "-", mapPath, statsPath, sourcePath;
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

    Generator generator;
    try {
        std::vector<Stmt> statements;
        Parser parser;
        parser.parseFile(sourcePath, nullptr, statements);
        generator.program(statements);
    } catch (const CompileError& error) {
        std::cerr << error.message << '\n';
        return 1;
    }

    bool written = writeOut(outPath, generator.w.text);
    if (written && !mapPath.empty())
        written = writeOut(mapPath, cellMap(generator));
    if (written && !statsPath.empty())
        written = writeOut(statsPath, statistics(generator));
    return written ? 0 : 1;
}
