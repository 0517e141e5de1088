/*
 * Reads the main game file and its includes into one list of statements, by recursive descent.
 * Parser works on files and blocks: parseFile() loads a file, parseBlock() walks its lines, and
 * parseLine() builds a statement, calling back into parseBlock() for a body or parseFile() for an
 * include. LineParser works inside one line and builds expression trees, with one method for each
 * level of precedence. The line index is passed by reference through the nested calls, so an inner
 * block leaves it just after its closing line. Errors end the parse at once, so counters need no
 * restoring on those paths.
 */
#include "parser.h"

#include "lexer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace {

const int LARGEST_CONSTANT = 121;
const int DEEPEST_NESTING = 100;   // of parentheses, of blocks and of includes
// Chains of operators are read by loops, which the nesting depth does not count, yet each operator
// adds a level to the left side of the tree. This limit bounds that growth.
const int MOST_OPERATORS = 1000;   // in the expressions of one line
const long LARGEST_PROGRAM = 16L * 1024 * 1024;  // bytes of all its files together

// The message of a limit that the program goes beyond.
std::string beyondLimit(const std::string& what, long limit, const char* unit = "")
{
    return what + " (limit is " + std::to_string(limit) + unit + ")";
}

struct Source {
    std::string path;
    std::vector<std::string> lines;
};

// The cursor over one line's tokens. A token's text is compared together with its kind, so a
// quoted text "then" is not taken for the word.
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
    // Does not move the cursor, so it may be called again on the same line, as happens after an if
    // or for block.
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
    // Keywords arrive as NAME tokens too, so they are refused here; this is what makes them
    // reserved.
    std::string name()
    {
        if (peek().kind != NAME || isKeyword(peek().text))
            fail(place, "expected a name" + found());
        return tokens[at++].text;
    }
    // The range is not checked here but in Layout::fixCell(), once the cell is laid out.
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

    // The test comes before the increment, and the outermost expression enters at depth 0, so 100
    // nested pairs of parentheses pass and the next one fails. Callers lower the depth again
    // themselves.
    void enterNesting()
    {
        if (depth > DEEPEST_NESTING)
            fail(place, beyondLimit("expression nested too deeply", DEEPEST_NESTING));
        ++depth;
    }
    // An expression whose value goes into cell 10: the NOT form works on
    // that cell alone, so only here may `not` stand, at the head, and it
    // applies to all that follows.
    ExprPtr cellTenExpression()
    {
        if (!isWord("not"))
            return expression();
        enterNesting();
        ++at;
        auto e = std::make_unique<Expr>();
        e->kind = NOT;
        // Recursion lets "not not a" stand and puts the rest of the expression under the NOT: "not
        // a = b" means not (a = b).
        e->left = cellTenExpression();
        --depth;
        return e;
    }
    // Entry for parentheses, array indexes inside expressions and the end value of a for.
    // Precedence rises from orChain() through andChain() and comparison() to sum(), so "a + 1 = b
    // and c" groups as ((a + 1) = b) and c.
    ExprPtr expression()
    {
        enterNesting();
        ExprPtr e = orChain();
        --depth;
        return e;
    }
    ExprPtr binary(Operator op, ExprPtr left, ExprPtr right)
    {
        // Counts over the whole line, since a line has one LineParser: the 1000th operator passes
        // and the next fails, even when they belong to different expressions.
        if (++operators > MOST_OPERATORS)
            fail(place, beyondLimit("too many operators on one line", MOST_OPERATORS));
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
            // A second comparison is caught here to give a clear message; otherwise "a = b = c"
            // would fail later as an unexpected "=".
            if (peek().kind == SYMBOL && ops.count(peek().text))
                fail(place, "comparisons cannot be chained; use parentheses");
        }
        return e;
    }
    // The loop makes the tree lean left, so 9 - 3 - 2 is (9 - 3) - 2 = 4 and not 8.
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
        // This reference stays valid while the cursor moves, because the tokens themselves do not
        // change during parsing.
        const Token& t = peek();
        auto e = std::make_unique<Expr>();
        if (t.kind == NUMBER || t.kind == CHARACTER) {
            // Character constants fall under the same limit: 'y' is 121 and passes, 'z' is 122 and
            // fails. For a number the message shows the digits as written, not the value the lexer
            // capped.
            if (t.value > LARGEST_CONSTANT)
                fail(place, "constant " + (t.kind == NUMBER ? t.text : std::to_string(t.value)) +
                                " is out of the range 0 to " + std::to_string(LARGEST_CONSTANT));
            e->kind = CONSTANT;
            e->value = t.value;
            ++at;
        } else if (isSymbol("(")) {
            ++at;
            e = expression();
            expectSymbol(")");
        } else if (isWord("not")) {
            // Reached for "a and not b" and "(not a)", since operands and parentheses do not go
            // through cellTenExpression().
            fail(place, "'not' may stand only at the head of an expression");
        } else if (t.kind == NAME && !isKeyword(t.text)) {
            e->name = name();
            e->kind = VARIABLE;
            if (isSymbol("[")) {
                ++at;
                e->kind = ELEMENT;
                // The index is a full expression and may hold elements itself; enterNesting()
                // bounds that recursion as it does for parentheses.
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
    std::vector<std::string> filesRead;  // by the paths they were opened by
    // Shared by the whole parse, so blocks around an include count together with those inside the
    // included file.
    int blockDepth = 0;                  // blocks open around the line read
    long bytesRead = 0;                  // of all files so far

    // An error of the file at path: at the include that names it, or of
    // the command line for the main file.
    [[noreturn]] static void failToRead(const Place* from, const std::string& message)
    {
        if (from)
            fail(*from, message);
        throw CompileError{"gamec: " + message};
    }

    // The whole file, as lines; a file that cannot be read to its end is
    // an error, never a shorter program.
    Source load(const std::string& path, const Place* from)
    {
        FILE* opened = std::fopen(path.c_str(), "rb");
        // errno is saved at once, before a later call can change it.
        int reason = opened ? 0 : errno;
        // Closes the file on each way out, also when an error is thrown; for a null pointer the
        // closer is not called.
        std::unique_ptr<FILE, int (*)(FILE*)> file(opened, std::fclose);
        // A folder opens for reading, to read as nothing.
        std::error_code ignored;
        if (opened && std::filesystem::is_directory(path, ignored))
            reason = EISDIR;
        if (reason != 0)
            failToRead(from, "cannot open " + quoted(path) + ": " + std::strerror(reason));
        std::string text;
        char chunk[65536];
        while (size_t count = std::fread(chunk, 1, sizeof chunk, opened)) {
            // Tested after each chunk rather than at the end, so a file without end is stopped
            // soon after the limit. A file included twice counts twice.
            bytesRead += long(count);
            if (bytesRead > LARGEST_PROGRAM)
                failToRead(from, beyondLimit(quoted(path) + " makes the game program too large",
                                             LARGEST_PROGRAM, " bytes"));
            text.append(chunk, count);
        }
        // fread returns 0 both at the end and on an error; ferror tells the two apart.
        if (std::ferror(opened))
            failToRead(from, "cannot read " + quoted(path) + " to its end");
        Source source{path, {}};
        size_t start = 0;
        // A newline ends a line and does not start another: "a\nb" and "a\nb\n" both give two
        // lines, and an empty file gives none.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            source.lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return source;
    }

    // Appends the file's statements to out, which for an include is the list being filled around
    // it. from is the place of the include and is null for the main file; the checks that
    // dereference it cannot fail while openFiles is empty, so they do not touch that null.
    void parseFile(const std::string& path, const Place* from, std::vector<Stmt>& out)
    {
        // The main file is open while its includes nest.
        if ((int)openFiles.size() > DEEPEST_NESTING)
            fail(*from, beyondLimit("includes nested too deeply", DEEPEST_NESTING));
        // Normalizing makes "lib/../a" and "a" the same key. It works on the text alone and does
        // not resolve links; the nesting limit still bounds a cycle that goes unnoticed here.
        std::string key = std::filesystem::path(path).lexically_normal().string();
        if (std::find(openFiles.begin(), openFiles.end(), key) != openFiles.end())
            fail(*from, "include cycle: " + quoted(path) + " is already being read");
        openFiles.push_back(key);
        Source source = load(path, from);
        filesRead.push_back(path);
        size_t index = 0;
        LineParser closing;
        std::string stop = parseBlock(source, index, out, closing);
        // A closing word that reaches this level has no opener in this file, so a block cannot
        // begin in one file and end in an included one.
        if (!stop.empty())
            fail(closing.place, "'" + stop + "' without its opening statement");
        // Once closed, the file may be included again elsewhere; only a file still being read
        // counts as a cycle.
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
            // Moved on before parseLine(), so that the body of a block starts at the line after
            // its opener.
            ++index;
            if (p.peek().kind == END_OF_LINE)
                continue;
            if (p.isWord("else") || p.isWord("endif") || p.isWord("endfor") || p.isWord("until")) {
                closing = std::move(p);
                // The cursor is left after the word, so the caller goes on with the rest of the
                // line: the condition of an until, or the end of the line for the others.
                std::string word = closing.tokens[closing.at++].text;
                return word;
            }
            parseLine(source, index, p, out);
        }
        return "";
    }

    // Reads one body and hands back in stop the word that ended it. Whether that word suits the
    // opener is left to the caller; reaching the end of the file is reported at the opening line,
    // where the mistake is easier to find.
    void parseBody(const Source& source, size_t& index, const Place& opening,
                   const char* opener, std::vector<Stmt>& body, LineParser& closing,
                   std::string& stop)
    {
        if (++blockDepth > DEEPEST_NESTING)
            fail(opening, beyondLimit("blocks nested too deeply", DEEPEST_NESTING));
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
        // Stays empty for a line that starts with something other than a name, which then falls
        // through to the last branch.
        std::string word = first.kind == NAME ? first.text : "";

        if (word == "include") {
            ++p.at;
            std::string name = p.text();
            p.expectEnd();
            std::string dir = std::filesystem::path(source.path).parent_path().string();
            // A relative name starts from the folder of the including file: "lib/x" in
            // "games/main" opens "games/lib/x". name[0] exists because text() refuses an empty
            // text.
            std::string path = name[0] == '/' || dir.empty() ? name : dir + "/" + name;
            parseFile(path, &s.place, out);
            return;
        }
        if (word == "var" || word == "array" || word == "label") {
            ++p.at;
            s.kind = word == "var" ? DECLARE_VAR : word == "array" ? DECLARE_ARRAY : DECLARE_LABEL;
            s.name = p.name();
            // A label must state its cell, while "at" is optional for the other two. Without it
            // s.cell keeps its initial value, and Layout::declare() takes a negative one as a
            // request to choose the cell.
            if (p.isWord("at") || s.kind == DECLARE_LABEL) {
                p.expectWord("at");
                s.cell = p.cellNumber();
            }
        } else if (word == "if") {
            ++p.at;
            s.first = p.cellTenExpression();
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
                    // The else line must be finished with here, because the next parseBody() puts
                    // the endif line into the same closing.
                    closing.expectEnd();
                    // Tells an else with an empty body from no else at all.
                    s.hasElse = true;
                    s.elsePlace = closing.place;
                    parseBody(source, index, s.place, "if", s.elseBody, closing, stop);
                }
                // A second else also ends up here, as the word that stopped the else body.
                if (stop != "endif")
                    fail(closing.place, "expected 'endif', found '" + stop + "'");
                closing.expectEnd();
            }
        } else if (word == "for") {
            ++p.at;
            s.kind = FOR;
            s.name = p.name();
            p.expectSymbol("=");
            s.first = p.cellTenExpression();
            p.expectWord("to");
            // Unlike the start value, the end value may not begin with "not", since it is read by
            // expression().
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
            // The condition stands on the until line, so it is read from closing, and errors in it
            // name that line rather than the repeat.
            s.first = closing.cellTenExpression();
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
            // The place is copied before s is moved from. Both statements made from a println
            // carry its line.
            lineEnd.place = s.place;
            out.push_back(std::move(s));
            out.push_back(std::move(lineEnd));
            return;
        } else if (word == "print") {
            ++p.at;
            if (p.isWord("char")) {
                ++p.at;
                s.kind = PRINT_CHAR;
                s.first = p.cellTenExpression();
            } else if (p.isWord("number")) {
                ++p.at;
                s.kind = PRINT_NUMBER;
                s.first = p.cellTenExpression();
            } else {
                s.kind = PRINT;
                s.text = p.text();
            }
        } else if (first.kind == NAME && !isKeyword(word)) {
            s.name = p.name();
            // The symbol after the name decides between a label, an assignment to an element and a
            // plain assignment, which is assumed when neither of the first two matches.
            if (p.isSymbol(":")) {
                ++p.at;
                s.kind = LABEL;
            } else if (p.isSymbol("[")) {
                ++p.at;
                s.kind = ASSIGN_ELEMENT;
                s.first = p.cellTenExpression();
                p.expectSymbol("]");
                p.expectSymbol("=");
                s.second = p.cellTenExpression();
            } else {
                p.expectSymbol("=");
                s.kind = ASSIGN;
                s.first = p.cellTenExpression();
            }
        } else {
            // Also takes keywords that cannot start a statement, such as "then" or "at".
            fail(p.place, "unexpected " + p.describe());
        }
        // The common end of the statements that did not return above; extra tokens after a
        // complete statement are an error.
        p.expectEnd();
        out.push_back(std::move(s));
    }
};

} // namespace

std::vector<Stmt> parseProgram(const std::string& path, std::vector<std::string>& files)
{
    std::vector<Stmt> statements;
    Parser parser;
    parser.parseFile(path, nullptr, statements);
    // Set after the whole parse, so an error thrown before leaves the caller's list as it was. A
    // file included twice is listed twice.
    files = std::move(parser.filesRead);
    return statements;
}
