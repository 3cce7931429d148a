// SPDX-License-Identifier: MIT
// How a fuzz target reports a finding: a line on stderr and an abort, which libFuzzer and the
// replay program both take for a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "finding: %s\n", what);
        std::abort();
    }
}

// A report is text: no control byte but the line ends, and bytes past ASCII only as whole UTF-8
// sequences (names that are valid UTF-8 are printed as they stand; the rest is escaped).
inline void RequireText(const std::string& report) {
    for (std::size_t at = 0; at < report.size();) {
        const unsigned char c = static_cast<unsigned char>(report[at]);
        const std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        Require(c == '\n' || (c >= 0x20 && c != 0x7F && (c < 0x80 || (c >= 0xC2 && c <= 0xF4))),
                "a byte in the report that is not text");
        Require(at + length <= report.size(), "a UTF-8 sequence cut short");
        for (std::size_t b = 1; b < length; ++b) {
            Require((report[at + b] & 0xC0) == 0x80, "a UTF-8 sequence broken");
        }
        at += length;
    }
}
