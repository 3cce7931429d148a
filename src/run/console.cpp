// SPDX-License-Identifier: MIT
#include "run/console.h"

#include "kernel.h"
#include "run/status.h"

void PrintText(const char* text) {
    DWORD length = 0;
    while (text[length] != 0) {
        ++length;
    }
    DWORD written;
    // The handle is fetched afresh for every text, so nothing about the console is kept.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
}

void FailWithMessage(const char* text) {
    PrintText(text);
    ExitProcess(ExitFatal);
}
