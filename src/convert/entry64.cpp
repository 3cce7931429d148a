// SPDX-License-Identifier: MIT
#include "convert/entry.h"
#include "convert/messages.h"
#include "convert/run.h"

extern "C" void Peltrax64Entry() {
    RunConverter(TargetIdAmd64, Convert64Usage);
}
