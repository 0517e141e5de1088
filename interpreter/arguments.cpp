// Caskel's command line: the source file name, -d and the dialect options.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "caskel.h"
#include "machine_switches.h"

const char* sourceFileName;
int debugFlag;
uint16_t reverseFuckFlag;
Dialect dialectMode;

static int fileNameCount;  // taken so far: one at most

static void WriteUsage()
{
    printf("Caskel [-d] [-e|-rf|-x|-x3] <file>\n\n");
    printf("\t<file> - brainfuck source file\n");
    printf("\t-d     - enable debug mode (shows cell contents when the\n");
    printf("\t         brainfuck program ends)\n");
    printf("\t-e     - enable extended mode\n\n");
    printf("\t-rf    - enable ReverseFuck\n");
    printf("\t-x     - enable \"Extended brainfuck\" Type I\n");
    printf("\t-x2    - enable \"Extended brainfuck\" Type II (limited)\n");
    printf("\t-x3    - enable \"Extended brainfuck\" Type III (limited)\n");
}

// An argument that is refused as an unknown option. A leading slash marks
// an option only for the slash forms of the six options, in any letter
// case; any other argument that begins with a slash is an absolute path.
static int IsUnknownOption(const char* argument)
{
    if (argument[0] == '-')
        return 1;
    if (argument[0] != '/')
        return 0;
    static const char* const names[] = {"d", "e", "rf", "x", "x2", "x3"};
    for (const char* name : names)
        if (strcasecmp(argument + 1, name) == 0)
            return 1;
    return 0;
}

#ifdef CASKEL_TEST_BUILD
static void ReportMachineCode()
{
    fprintf(stderr, "machine code: %zu loops\n", machineCodeMade);
}

// The test build's own switches, taken only before every other argument:
// --instructions runs the ops as on a processor without machine code,
// --eager-machine-code translates each loop at its first pass that goes
// back, --report-machine-code tells at the end how many loops were
// translated.
// Returns how many arguments they took.
static int TakeTestSwitches(int argc, char** argv)
{
    int taken = 0;
    int reports = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--instructions") == 0)
            machineCodeAllowed = 0;
        else if (strcmp(argv[i], "--eager-machine-code") == 0)
            eagerMachineCode = 1;
        else if (strcmp(argv[i], "--report-machine-code") == 0)
            reports = 1;
        else
            break;
        taken++;
    }
    if (reports)
        atexit(ReportMachineCode);
    return taken;
}
#endif

int ParseArguments(int argc, char** argv)
{
#ifdef CASKEL_TEST_BUILD
    int taken = TakeTestSwitches(argc, argv);
    argc -= taken;
    argv += taken;
#endif
    if (argc < 2) {
        WriteUsage();
        return 0;
    }
    sourceFileName = nullptr;
    debugFlag = 0;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        if (strcmp(argument, "-d") == 0) {
            debugFlag = 1;
        } else if (strcmp(argument, "-e") == 0) {
            if (dialectMode != DIALECT_PLAIN) {
                printf("Invalid combination of extended modes: '%s'\n", argument);
                return 0;
            }
            dialectMode = DIALECT_EXTENDED_MODE;
        } else if (strcmp(argument, "-rf") == 0 || strcmp(argument, "-x") == 0 ||
                   strcmp(argument, "-x2") == 0 || strcmp(argument, "-x3") == 0) {
            if (reverseFuckFlag || dialectMode != DIALECT_PLAIN) {
                if (dialectMode != DIALECT_PLAIN)
                    printf("Invalid combination of extended mode and language derivate: '%s'\n",
                           argument);
                if (reverseFuckFlag)
                    printf("Invalid combination of language derivates: '%s'\n", argument);
                return 0;
            }
            if (argument[1] == 'r')
                reverseFuckFlag = 1;
            else if (argument[2] == '\0')
                dialectMode = DIALECT_TYPE_I;
            else
                dialectMode = argument[2] == '2' ? DIALECT_TYPE_II : DIALECT_TYPE_III;
        } else if (IsUnknownOption(argument)) {
            printf("Unknown option: '%s'\n", argument);
            return 0;
        } else {
            if (fileNameCount != 0) {
                printf("Invalid number of filenames: '%s'\n", argument);
                return 0;
            }
            sourceFileName = argument;
            fileNameCount = 1;
        }
    }
    if (sourceFileName == nullptr) {
        printf("No source filename given.\n");
        return 0;
    }
    return 1;
}
