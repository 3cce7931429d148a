// SPDX-License-Identifier: MIT
// What the POSIX layer needs of peltrax-check: its name, that every argument may be a path, and
// its refusal of an argument that cannot be carried, in its own convention (standard error, LF,
// status 2). Built on POSIX systems alone.
#include "check/messages.h"
#include "common/status.h"
#include "posix.h"

extern "C" const PosixProgram CheckProgram = {CheckProgramName, -1, CheckUnquotable,
                                              STD_ERROR_HANDLE, ExitFatal};
