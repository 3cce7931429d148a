// SPDX-License-Identifier: MIT
// The two output files. Every failure on them ends the run: a build must never take a file that
// was not fully written for a finished one.
#pragma once

#include "kernel.h"

// Creates the file empty, replacing any earlier one; ends the run with MessageCannotCreate when
// that fails (also when the run already has the file open, as the input or the other output).
HANDLE CreateOutput(const char* path);

// Writes count bytes in one write; a failed or short write ends the run with MessageCannotWrite.
void WriteOutput(HANDLE file, const unsigned char* bytes, DWORD count);

// Closes an output; a failed close ends the run with MessageCannotWrite.
void CloseOutput(HANDLE file);
