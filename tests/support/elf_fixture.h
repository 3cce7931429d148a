// SPDX-License-Identifier: MIT
// Builds small ELF32 relocatable objects in memory, so that each test states the ELF object it
// needs and changes one field of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coff_fixture.h"

struct ElfFixtureSection {
    std::string name;
    std::uint32_t type = 1;   // SHT_PROGBITS
    std::uint32_t flags = 7;  // SHF_WRITE | SHF_ALLOC | SHF_EXECINSTR
    std::uint32_t align = 4;
    Bytes data;
    std::uint32_t size = 0;  // for SHT_NOBITS: the size without bytes
};

struct ElfFixtureSymbol {
    std::string name;
    std::uint32_t value = 0;
    std::uint16_t section = 1;  // .flat
    std::uint8_t info = 0;      // STB_LOCAL, STT_NOTYPE
};

struct ElfFixtureRelocation {
    std::uint32_t offset;
    std::uint32_t symbol;
    std::uint8_t type = 1;  // R_386_32
};

struct ElfFixture {
    std::uint8_t elfClass = 1;   // ELFCLASS32
    std::uint8_t byteOrder = 1;  // ELFDATA2LSB
    std::uint16_t type = 1;      // ET_REL
    std::uint16_t machine = 3;   // EM_386
    // Sections from index 1; the symbol table, its strings, the relocation section and the
    // section name table follow them.
    std::vector<ElfFixtureSection> sections;
    // Symbols from index 1, after the null symbol.
    std::vector<ElfFixtureSymbol> symbols;
    std::vector<ElfFixtureRelocation> relocations;
    std::uint32_t relocated = 1;       // the section the relocation section relocates
    std::uint32_t relocationType = 9;  // SHT_REL (SHT_RELA: 4)
};

// Where the builder put each part, for tests that change a field afterwards.
struct ElfLayout {
    std::uint32_t sectionTable = 0;   // e_shoff
    std::vector<std::uint32_t> data;  // each section's bytes, from index 1
    std::uint32_t relocations = 0;
    std::uint32_t relocationSection = 0;  // its index
    std::uint32_t symbols = 0;
};

Bytes BuildElf(const ElfFixture& object, ElfLayout* layout = nullptr);

// Section 1 ".flat" of 16 bytes, AA BB CC DD, a 32-bit field holding 4, the marker at 8 and four
// bytes after it; symbol 1 the section's own, symbol 2 "entry", a global function at 0; one
// R_386_32 at 4 against the section's symbol. Folded and converted: the image AA BB CC DD 04 00
// 00 00 and the table 04 00 00 00 FF FF FF FF.
ElfFixture MinimalElf();

// The offset of field `field` of section header `index` of a built object.
inline std::uint32_t ElfSectionField(const ElfLayout& layout, std::uint32_t index,
                                     std::uint32_t field) {
    return layout.sectionTable + 40 * index + field;
}
