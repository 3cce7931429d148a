// SPDX-License-Identifier: MIT
// A native program: hands the arguments to the platform layer and enters the program's own entry
// routine. Built once for each program, with PROGRAM_ENTRY naming its entry routine and
// PROGRAM_PATH_ARGUMENTS how many of its first arguments it uses as paths (-1: all of them).
#include "platform/posix/posix.h"

#if !defined(PROGRAM_ENTRY) || !defined(PROGRAM_PATH_ARGUMENTS)
#error "PROGRAM_ENTRY and PROGRAM_PATH_ARGUMENTS name the program's entry and its path arguments"
#endif

extern "C" [[noreturn]] void PROGRAM_ENTRY();

int main(int argc, char** argv) {
    PosixStart(argc, argv, PROGRAM_PATH_ARGUMENTS);
    PROGRAM_ENTRY();
}
