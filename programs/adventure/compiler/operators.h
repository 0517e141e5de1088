// The binary operators of the language: the parser puts them in the syntax
// tree, the forms write each one as Brainfuck.
#pragma once

enum Operator { ADD, SUBTRACT, EQUAL, NOT_EQUAL, GREATER, LESS, AND, OR };
