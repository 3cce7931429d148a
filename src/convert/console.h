// SPDX-License-Identifier: MIT
// The converter's console: its messages on standard output and its one fatal way out. The
// companions print through common/text.h instead.
#pragma once

// Writes the bytes of a NUL-terminated text to standard output in one write, adding nothing.
// A failed console write is not reported: there is nowhere left to report it.
void PrintText(const char* text);

// Prints the text and ends the process with ExitFatal. Files still open are released by the end
// of the process, with whatever had been written to them.
[[noreturn]] void FailWithMessage(const char* text);
