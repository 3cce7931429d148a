// SPDX-License-Identifier: MIT
// How a fuzz target reports a finding: a line on stderr and an abort, which libFuzzer and the
// replay program both take for a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "finding: %s\n", what);
        std::abort();
    }
}
