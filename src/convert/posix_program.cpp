// SPDX-License-Identifier: MIT
// What the POSIX layer needs of the converters (peltrax, peltrax64): its name, its three path
// arguments, and its refusal of an argument that cannot be carried, in its own convention (standard
// output, CR LF, status 2). Built on POSIX systems alone.
#include "common/messages.h"
#include "common/status.h"
#include "posix.h"

extern "C" const PosixProgram ConvertProgram = {"peltrax", 3, MessageUnquotable, STD_OUTPUT_HANDLE,
                                                ExitFatal};
extern "C" const PosixProgram Convert64Program = {"peltrax64", 3, MessageUnquotable,
                                                  STD_OUTPUT_HANDLE, ExitFatal};
