// SPDX-License-Identifier: MIT
// What the POSIX layer needs from the program before the program's entry routine runs. The layer
// includes nothing of the program's code: the program hands it its name and the text it prints
// when an argument cannot be carried, each program in its own convention.
#pragma once

#include "kernel.h"

struct PosixProgram {
    const char* name;        // put in place of a program name that no raw text can carry
    int pathArguments;       // how many of the first arguments are paths (-1: all of them)
    const char* unquotable;  // printed, as it stands, for a path argument that cannot be carried
    DWORD stream;            // where: STD_OUTPUT_HANDLE or STD_ERROR_HANDLE
    unsigned status;         // and the exit status that follows it
};

// Takes the program's arguments and composes from them the raw command line that GetCommandLineA
// gives, quoting each argument that needs it so that the tool's splitter gives every argument
// back unchanged. An argument that no raw text can carry (it holds a quotation mark and needs
// quoting too) ends the process with the program's refusal, before any file is touched, when it
// is one of the paths of a run: with at least pathArguments arguments, the first pathArguments
// (every argument, when pathArguments is negative). Any other ends the text, with what follows
// it. Also makes sure that neither a closed standard output nor the file size limit ends the
// process with a signal: the write fails instead.
void PosixStart(int argc, char** argv, const PosixProgram& program);
