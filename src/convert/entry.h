// SPDX-License-Identifier: MIT
// src/convert/: peltrax; includes diagnose/ and below, no other program (doc/design.md).
// The converters' entry routines: peltrax's, of i386 objects, and peltrax64's, of AMD64 ones.
#pragma once

// Carries one run from the raw command line to the exit status; never returns. On Windows it is
// the program's entry point itself, called with no C runtime before it.
extern "C" [[noreturn]] void PeltraxEntry();
extern "C" [[noreturn]] void Peltrax64Entry();
