// SPDX-License-Identifier: MIT
// The texts of peltrax64 that peltrax does not print (the converters' shared messages are
// common/messages.h's): its usage text, which names it.
#pragma once

inline constexpr char Convert64Usage[] =
    "flat COFF extractor\r\nusage: PELTRAX64 input_coff output_code output_reloc\r\n";
