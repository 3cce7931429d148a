// SPDX-License-Identifier: MIT
// What the POSIX layer needs from the program's start before the tool's entry routine runs.
#pragma once

// Takes the program's arguments and composes from them the raw command line that GetCommandLineA
// gives, quoting each argument that needs it so that the tool's splitter gives every argument
// back unchanged. An argument that no raw text can carry (it holds a quotation mark and needs
// quoting too) ends the process with status 2 and a message, before any file is touched, when it
// is one of the paths of a run: with at least pathArguments arguments, the first pathArguments
// (every argument, when pathArguments is negative). Any other ends the text, with what follows
// it. Also makes sure that neither a closed standard output nor the file size limit ends the
// process with a signal: the write fails instead.
void PosixStart(int argc, char** argv, int pathArguments);
