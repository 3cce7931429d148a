// SPDX-License-Identifier: MIT
#include "convert/console.h"

#include "common/status.h"
#include "common/text.h"
#include "kernel.h"

void PrintText(const char* text) {
    DWORD written;
    // The handle is fetched afresh for every text, so nothing about the console is kept.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, TextLength(text), &written, nullptr);
}

void FailWithMessage(const char* text) {
    PrintText(text);
    ExitProcess(ExitFatal);
}
