// SPDX-License-Identifier: MIT
// Output files, the same way for every program. Each routine says whether it succeeded; the
// program decides what a failure means: a build must never take a file that was not fully
// written for a finished one.
#pragma once

#include <stdint.h>

#include "kernel.h"

// Opens the file for writing, creating it when there is none, and holds it so that no other run
// may open it, without emptying it: a run opens every output it writes before it empties any
// (EmptyOutput), so that one it cannot open leaves the others as they were.
// INVALID_HANDLE_VALUE when that fails (also when the run already has the file open, as the
// input or another output).
HANDLE CreateOutput(const char* path);

// Empties an output that CreateOutput opened; false when that fails.
bool EmptyOutput(HANDLE file);

// Writes count bytes in one write (none for a count of 0); false for a failed or short write.
bool WriteOutput(HANDLE file, const unsigned char* bytes, DWORD count);

// Closes an output; false when the close reports that the data could not be stored.
bool CloseOutput(HANDLE file);

// Whether the path names an existing file that is no output a converter may write: one that
// holds a COFF object as the converters read one (the machine value IMAGE_FILE_MACHINE_I386, or
// the converter's own coffMachine, and a section table of at least one header inside the file),
// or an ELF32 relocatable object of a served target, which the fold and the checker read; or, as
// Windows creates no file over them, a hidden or system file.
// Only a regular file is opened, to read its file header; a folder, device or FIFO, a file that
// cannot be opened for reading, and a missing one hold none. An output that names such a file is
// most likely the input given in the wrong place.
bool RefusedAsOutput(const char* path, uint16_t coffMachine);
