// SPDX-License-Identifier: MIT
// The fuzz targets' own reading of a COFF symbol table, apart from the tool's: which indices are
// auxiliary records, and text as the programs print numbers. Plain code over bounds-checked
// reads, so that the models built on it stay right whatever the tool's fast paths do.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "coff_fixture.h"

// Which symbol indices are auxiliary records, walking the symbol table from its first record as
// the records lie, while they lie in the file: the records that follow a symbol, as many as its
// NumberOfAuxSymbols says, are no symbols, even those past the table's count. The object holds
// at least its file header.
inline std::vector<bool> AuxiliaryRecords(const Bytes& object) {
    const std::uint64_t table = GetU32(object, 8);
    const std::uint64_t count = GetU32(object, 12);
    std::vector<bool> auxiliary;
    for (std::uint64_t i = 0; i < count && table + 18 * (i + 1) <= object.size();) {
        const unsigned aux = object.at(table + 18 * i + 17);
        auxiliary.resize(i + 1 + aux, false);
        for (unsigned a = 1; a <= aux; ++a) {
            auxiliary[i + a] = true;
        }
        i += 1 + aux;
    }
    return auxiliary;
}

inline bool IsAuxiliary(const std::vector<bool>& auxiliary, std::uint64_t index) {
    return index < auxiliary.size() && auxiliary[index];
}

// A number as the programs print an offset: 0x and lower-case digits, without leading zeros.
inline std::string Hex(std::uint64_t value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "0x%llx", static_cast<unsigned long long>(value));
    return digits;
}

// A count and its noun, as the programs print one: "1 byte", "2 bytes".
inline std::string Count(std::uint32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
