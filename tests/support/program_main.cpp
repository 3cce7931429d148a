// SPDX-License-Identifier: MIT
// The program suites' main: GoogleTest's own options, then the suite's (program_harness.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "program_harness.h"

// Lets GoogleTest remove the options it knows, then matches each remaining argument against a
// table of prefixes and stores the rest of it in harness::options, which has to happen before
// RUN_ALL_TESTS: "--platform=windows" stores "windows". A repeated option keeps its last value,
// and an argument that matches no prefix ends the process with status 2 before a test runs.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const struct {
        const char* prefix;
        std::string* value;
    } known[] = {{"--program=", &harness::options.program},
                 {"--runner=", &harness::options.runner},
                 {"--platform=", &harness::options.platform},
                 {"--launcher=", &harness::options.launcher},
                 {"--converter=", &harness::options.converter}};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        bool taken = false;
        for (const auto& option : known) {
            const std::string prefix = option.prefix;
            if (argument.compare(0, prefix.size(), prefix) == 0) {
                *option.value = argument.substr(prefix.size());
                taken = true;
            }
        }
        if (!taken) {
            std::fprintf(stderr, "unknown option: %s\n", argv[i]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
