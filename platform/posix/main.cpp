// SPDX-License-Identifier: MIT
// A native program: hands the arguments to the platform layer and enters the program's own entry
// routine. Built once for each program, with PROGRAM_ENTRY naming its entry routine and
// PROGRAM_START the PosixProgram that the program defines (posix.h).
#include "posix.h"

#if !defined(PROGRAM_ENTRY) || !defined(PROGRAM_START)
#error "PROGRAM_ENTRY and PROGRAM_START name the program's entry routine and its PosixProgram"
#endif

extern "C" [[noreturn]] void PROGRAM_ENTRY();
extern "C" const PosixProgram PROGRAM_START;

int main(int argc, char** argv) {
    PosixStart(argc, argv, PROGRAM_START);
    PROGRAM_ENTRY();
}
