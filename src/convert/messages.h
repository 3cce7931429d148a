// SPDX-License-Identifier: MIT
// The texts of peltrax64 that peltrax does not print (the converters' shared messages are
// common/messages.h's): its usage text, which names it.
#pragma once

#include "common/messages.h"

inline constexpr char Convert64Usage[] = PELTRAX_CONVERTER_USAGE("PELTRAX64");
