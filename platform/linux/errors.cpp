// SPDX-License-Identifier: MIT
// errno, which the C library's headers read through __errno_location(). The programs have one
// thread, so one variable holds it.
#include <errno.h>

#include "calls.h"

namespace {

int ErrorNumber;

}  // namespace

int* __errno_location() {
    return &ErrorNumber;
}

long linux_call::Result(long value) {
    if (value < 0 && value >= -4095) {
        ErrorNumber = static_cast<int>(-value);
        return -1;
    }
    return value;
}
