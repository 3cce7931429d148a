// SPDX-License-Identifier: MIT
// What the POSIX layer needs from the program's start before the tool's entry routine runs.
#pragma once

// Takes the program's arguments and composes from them the raw command line that GetCommandLineA
// gives, quoting each argument that needs it so that the tool's splitter gives every argument
// back unchanged. An argument that no raw text can carry (it holds a quotation mark and needs
// quoting too) ends the process with status 2 and a message, before any file is touched. Also
// makes sure that descriptors 0 to 2 are open, so that no file the tool opens can land on
// standard output, and that a closed standard output does not end the process with a signal.
// Only the first pathArguments arguments (every one, when it is negative) are ones the program
// opens as paths, and only those are refused.
void PosixStart(int argc, char** argv, int pathArguments);
