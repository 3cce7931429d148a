// SPDX-License-Identifier: MIT
#include "convert/entry.h"

#include "convert/run.h"

extern "C" void PeltraxEntry() {
    RunConverter(TargetIdI386, MessageUsage);
}
