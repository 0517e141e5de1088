// The syntax tree of a game program: what the parser hands to the code
// generator. Includes are already resolved; declarations stay in the tree,
// in text order, because they give out cells where they stand.
#pragma once

#include "diagnostics.h"
#include "operators.h"

#include <memory>
#include <string>
#include <vector>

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
