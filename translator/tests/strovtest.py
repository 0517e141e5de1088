"""Shared pieces of strov's tests.

The fixed texts of strov: usage text, numbered messages and the pieces of
the generated C program (header comment, prologue, clearing block,
epilogue), so that a test can put a whole expected text together from the
statements it is about.
"""

USAGE = ("\nTranslates brainfuck source file(s) to C\n"
         "Usage: Strov.EXE Source.b [Source2.b [...]] [> Target.C]\n")


def error_0001(kb):
    return f"Error 0001: cannot allocate enough memory ({kb} KB)\n"


def error_0002(name):
    return ("Error 0002: invalid nesting order, more \"[\"-characters than"
            f" \"]\"-characters\nin \"{name}\"\n")


def error_0003_checking(name):
    return ("Error 0003: invalid nesting order, \"]\"-character without a"
            f" matching\n\"[\"-character in \"{name}\"\n")


def error_0004(name):
    return f"Error 0004: no brainfuck characters found in file \"{name}\"\n"


def error_0005(kb):
    return f"Error 0005: number of brainfuck characters exceeds the limit of {kb} KB\n"


def error_0006(name):
    return f"Error 0006: cannot open file \"{name}\"\n"


def error_0008(name, skipped):
    return (f"Error 0008: no brainfuck characters found in \"{name}\" after\n"
            f"skipping {skipped} brainfuck characters without a practical use\n")


def error_0009(name):
    return f"Error 0009: no input- nor output-operation in file \"{name}\"\n"


def error_0010(reason):
    return f"Error 0010: cannot write to standard output ({reason})\n"


def error_0011(name):
    return (f"Error 0011: file \"{name}\" reads differently the second time\n"
            "(every file is read twice: a pipe or a file that changes cannot be"
            " translated)\n")


def error_0012(name, limit):
    return f"Error 0012: initial cell index exceeds the limit of {limit}\nin \"{name}\"\n"


def header(name, part=None, parts=None):
    """Header comment and its empty line; part numbers for two or more files."""
    if part is None:
        return f"/* \"{name}\" converted to C by STROV */\n\n"
    return f"/* \"{name}\" converted to C by STROV, part {part} of {parts} */\n\n"


def prologue(p=0, inputs=0, outputs=0):
    """Prologue for the given initial cell index and input and output totals."""
    text = ("#define CELLS 65536\n"
            "#define CELLTYPE signed short\n"
            "\n"
            "#include <stdio.h>\n"
            "#include <stdlib.h>\n"
            "\n")
    if inputs >= 2:
        text += "CELLTYPE CharIn(void)\n{\nreturn (CELLTYPE)getchar();\n}\n\n"
    if outputs >= 2:
        text += "void CharOut(CELLTYPE value)\n{\nputchar(value);\n}\n\n"
    text += ("int main(void)\n"
             "{\n"
             "CELLTYPE *c;\n"
             f"int p={p};\n"
             "\n"
             "if ((c=(CELLTYPE *)calloc(CELLS,sizeof(CELLTYPE)))==NULL)\n"
             "   {\n"
             "   fprintf(stderr,\"Error 0001: cannot allocate enough memory"
             " (%u KB)\\n\",(CELLS/1024)*sizeof(CELLTYPE));\n"
             "   return 1;\n"
             "   }\n"
             "\n"
             "setbuf(stdout,NULL);\n"
             "\n")
    return text


def clearing(p=0):
    """Clearing block that begins every part after the first."""
    return f"for (p=0;p<CELLS;p++)\n   c[p]=0;\np={p};\n\n"


EPILOGUE = "\nfree(c);\n\nreturn 0;\n}\n"


def lines(statements):
    return "".join(line + "\n" for line in statements)


def translation(statements, name="a.b", p=0, inputs=0, outputs=1):
    """Whole generated text of a one-file translation."""
    return (header(name) + prologue(p, inputs, outputs) + lines(statements)
            + EPILOGUE)
