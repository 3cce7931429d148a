// SPDX-License-Identifier: MIT
// The exit statuses of a run.
#pragma once

enum ExitStatus : unsigned int {
    ExitSuccess = 0,  // both files written, the cut marker found; nothing printed
    ExitNotice = 1,   // the usage text, or the warning that no cut marker was found
    ExitFatal = 2,    // a fatal error; always through FailWithMessage
};
