// SPDX-License-Identifier: MIT
// What the POSIX layer needs of peltrax-place: its name, that every argument may be a path (the
// address cannot hold a quotation mark anyway), and its refusal of an argument that cannot be
// carried, in its own convention (standard error, LF, status 2). Built on POSIX systems alone.
#include "common/status.h"
#include "place/messages.h"
#include "posix.h"

extern "C" const PosixProgram PlaceProgram = {PlaceProgramName, -1, PlaceUnquotable,
                                              STD_ERROR_HANDLE, ExitFatal};
