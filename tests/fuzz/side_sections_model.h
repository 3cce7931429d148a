// SPDX-License-Identifier: MIT
// The fuzz targets' own reading of the sections beside .flat that leave an image wrong, apart
// from the tool's: plain code over bounds-checked reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "symbol_walk.h"

// The sections beside .flat that the checker tells, read from the section table by a plain model
// of the format: GCC's LTO bytecode (names beginning ".gnu.lto_"), and the first section of
// constructors or destructors that holds any bytes. A name is its header's eight bytes up to a
// NUL, or, written "/DIGITS", the entry of the string table after the symbol records at that
// offset, ended by a NUL within the table's stated size, which lies in the file.
struct ModelSides {
    std::uint32_t lto = 0;
    std::uint32_t constructorSize = 0;
    bool constructors = false;
};

inline bool InFile(const Bytes& object, std::uint64_t offset, std::uint64_t size) {
    return offset + size <= object.size();
}

// Up to eight bytes of a name field, ended by a NUL.
inline std::string ShortName(const Bytes& object, std::uint32_t at) {
    std::string name;
    for (std::uint32_t i = 0; i < 8 && object[at + i] != 0; ++i) {
        name += static_cast<char>(object[at + i]);
    }
    return name;
}

// The entry of the string table at `entry`, or "" for none.
inline std::string StringTableName(const Bytes& object, std::uint64_t entry) {
    const std::uint64_t table =
        std::uint64_t(GetU32(object, 8)) + std::uint64_t(GetU32(object, 12)) * 18;
    if (!InFile(object, table, 4) || entry < 4) {
        return std::string();  // no name, which is no section or symbol the model looks for
    }
    const std::uint32_t size = GetU32(object, static_cast<std::uint32_t>(table));
    if (!InFile(object, table, size) || entry >= size) {
        return std::string();
    }
    std::string entryName;
    std::uint64_t at = table + entry;
    for (; at < table + size && object[at] != 0; ++at) {
        entryName += static_cast<char>(object[at]);
    }
    // An entry that runs to the table's end without its NUL is no name.
    return at < table + size ? entryName : std::string();
}

inline std::string SectionNameOf(const Bytes& object, std::uint32_t header) {
    const std::string name = ShortName(object, header);
    if (name.size() < 2 || name[0] != '/' ||
        name.find_first_not_of("0123456789", 1) != std::string::npos) {
        return name;
    }
    return StringTableName(object, std::stoull(name.substr(1)));
}

// Whether a symbol, walked as the records lie (auxiliary records passed over, while the records
// lie in the file), is GCC's mark of a slim LTO object, __gnu_lto_slim, or the same with a
// leading underscore.
inline bool MarkedSlim(const Bytes& object) {
    const std::vector<bool> auxiliary = AuxiliaryRecords(object);
    const std::uint64_t table = GetU32(object, 8);
    const std::uint64_t count = GetU32(object, 12);
    for (std::uint64_t i = 0; i < count && table + 18 * (i + 1) <= object.size(); ++i) {
        if (i < auxiliary.size() && auxiliary[i]) {
            continue;
        }
        const auto record = static_cast<std::uint32_t>(table + 18 * i);
        const std::string name = GetU32(object, record) == 0
                                     ? StringTableName(object, GetU32(object, record + 4))
                                     : ShortName(object, record);
        if (name == "__gnu_lto_slim" || name == "___gnu_lto_slim") {
            return true;
        }
    }
    return false;
}

inline ModelSides SidesOf(const Bytes& object) {
    ModelSides sides;
    if (object.size() < 20) {
        return sides;
    }
    const std::uint32_t sections = GetU16(object, 2);
    const std::uint64_t table = 20 + std::uint64_t(GetU16(object, 16));
    for (std::uint32_t n = 0; n < sections && InFile(object, table + 40 * n, 40); ++n) {
        const auto header = static_cast<std::uint32_t>(table + 40 * n);
        const std::string name = SectionNameOf(object, header);
        if (name.compare(0, 9, ".gnu.lto_") == 0) {
            ++sides.lto;
            continue;
        }
        for (const char* prefix : {".ctors", ".dtors", ".init_array", ".fini_array", ".CRT$XC",
                                   ".CRT$XI", ".CRT$XP", ".CRT$XT"}) {
            if (!sides.constructors &&
                name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0 &&
                GetU32(object, header + 16) != 0) {
                sides.constructors = true;
                sides.constructorSize = GetU32(object, header + 16);
            }
        }
    }
    // The bytecode of a fat object stands beside its machine code.
    if (sides.lto != 0 && !MarkedSlim(object)) {
        sides.lto = 0;
    }
    return sides;
}

// The lines the checker (and, for constructors, the fold) print of them, for an input named
// in.obj: each begins with its start, names the section, and ends with its end.
inline const std::string LtoLineStart = "in.obj: the object holds GCC's LTO bytecode (";
inline std::string LtoLineEnd(const ModelSides& sides) {
    return (sides.lto > 1 ? " and " + std::to_string(sides.lto - 1) + " more" : std::string()) +
           "), not machine code: compile without -flto, or with -ffat-lto-objects, whose objects "
           "hold machine code too";
}
inline const std::string ConstructorsLineStart =
    "in.obj: the object has constructors or destructors (";
inline std::string ConstructorsLineEnd(const ModelSides& sides) {
    return ", " + Count(sides.constructorSize, "byte", "bytes") +
           "), which no start code runs in a flat image: call the set-up from the entry";
}
