// SPDX-License-Identifier: MIT
// The published name of a relocation type of a target's COFF or ELF objects
// (IMAGE_REL_I386_REL32, R_386_PC32), or nullptr for a value the format does not name.
#pragma once

#include <stdint.h>

#include "target/target.h"

const char* CoffTypeName(const Target& target, uint32_t type);
const char* ElfTypeName(const Target& target, uint32_t type);
