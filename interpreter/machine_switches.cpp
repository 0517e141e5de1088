#include "machine_switches.h"

int machineCodeAllowed = 1;
size_t machineCodeMade;
int eagerMachineCode;
