// SPDX-License-Identifier: MIT
// The tool's entry routine.
#pragma once

// Carries one run from the raw command line to the exit status; never returns. On Windows it is
// the program's entry point itself, called with no C runtime before it.
extern "C" [[noreturn]] void PeltraxEntry();
