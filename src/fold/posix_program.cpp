// SPDX-License-Identifier: MIT
// What the POSIX layer needs of peltrax-fold: its name, that every argument may be a path, and
// its refusal of an argument that cannot be carried, in its own convention (standard error, LF,
// status 2). Built on POSIX systems alone.
#include "common/status.h"
#include "fold/messages.h"
#include "posix.h"

extern "C" const PosixProgram FoldProgram = {FoldProgramName, -1, FoldUnquotable, STD_ERROR_HANDLE,
                                             ExitFatal};
