// The rest of the machine: the command interpreter and the programs it starts, the
// printer ports, and the clock.
#pragma once

#include "platform/machine/clock.h"
#include "platform/machine/printer.h"
#include "platform/machine/programs.h"
#include "platform/machine/shell.h"
