// SPDX-License-Identifier: MIT
// Builds small i386 COFF objects in memory, so that each test states the object it needs and
// changes one field of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct FixtureRelocation {
    std::uint32_t virtualAddress;
    std::uint32_t symbolIndex = 0;
    std::uint16_t type = 6;  // IMAGE_REL_I386_DIR32
};

struct FixtureSection {
    std::string name;  // up to eight bytes, zero-padded; a longer one in the string table
    Bytes data;
    std::vector<FixtureRelocation> relocations;
};

struct FixtureSymbol {
    std::string name;  // up to eight bytes in the record; a longer one in the string table
    std::uint32_t value = 0;
    std::int16_t sectionNumber = 1;
    std::uint8_t storageClass = 3;  // IMAGE_SYM_CLASS_STATIC
};

struct FixtureObject {
    std::uint16_t machine = 0x014C;
    std::uint16_t optionalHeaderSize = 0;
    std::vector<FixtureSection> sections;
    std::vector<FixtureSymbol> symbols;
};

// Where the builder put each part, for tests that change a field afterwards.
struct FixtureLayout {
    std::uint32_t sectionTable = 0;
    std::vector<std::uint32_t> rawData;
    std::vector<std::uint32_t> relocations;
    std::uint32_t symbolTable = 0;
};

// Lays the object out as assemblers do: file header, optional header, section table, then each
// section's raw data followed by its relocations, then the symbol table and the string table (the
// section names longer than eight bytes, or empty).
Bytes BuildObject(const FixtureObject& object, FixtureLayout* layout = nullptr);

// The object most tests start from: one ".flat" section of 16 bytes, AA BB CC DD, a 32-bit field
// holding 0, the marker at 8 and four bytes after it; one DIR32 relocation at 4 against the
// section's own symbol. It converts to an 8-byte code image and the table 04 00 00 00 FF FF FF FF.
FixtureObject MinimalObject();

// What the minimal object converts to.
inline const Bytes MinimalCode = {0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0};
inline const Bytes MinimalTable = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

// Bytes of text, without a terminating NUL.
Bytes Text(const std::string& text);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes Le32(std::uint32_t value);

void PutU16(Bytes& bytes, std::uint32_t offset, std::uint16_t value);
void PutU32(Bytes& bytes, std::uint32_t offset, std::uint32_t value);
std::uint16_t GetU16(const Bytes& bytes, std::uint32_t offset);
std::uint32_t GetU32(const Bytes& bytes, std::uint32_t offset);

// The values as 32-bit little-endian words, one after another.
Bytes Words(std::initializer_list<std::uint32_t> values);
// A relocation table as the converter writes it: the field offsets, then the end value.
Bytes TableOf(std::initializer_list<std::uint32_t> fields);

// Field offsets, as the format publishes them, for the tests' own changes.
namespace Fixture {
inline constexpr std::uint32_t NumberOfSections = 2;
inline constexpr std::uint32_t PointerToSymbolTable = 8;
inline constexpr std::uint32_t NumberOfSymbols = 12;
inline constexpr std::uint32_t SizeOfOptionalHeader = 16;
inline constexpr std::uint32_t SizeOfRawData = 16;
inline constexpr std::uint32_t PointerToRawData = 20;
inline constexpr std::uint32_t PointerToRelocations = 24;
inline constexpr std::uint32_t NumberOfRelocations = 32;
}  // namespace Fixture
