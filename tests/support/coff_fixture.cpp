// SPDX-License-Identifier: MIT
#include "coff_fixture.h"

#include <stdexcept>

// Turns a described COFF object into bytes, and supplies the little-endian helpers that build and
// patch such bytes. BuildObject goes over the sections first to add up sizes and fix the file
// offsets, then again to append headers, data, relocations and symbols, so both passes must agree
// on order and record sizes. The Put and Get functions work on bytes that already exist and throw
// std::out_of_range past the end, while the Append functions grow the buffer.
void PutU16(Bytes& bytes, std::uint32_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(Bytes& bytes, std::uint32_t offset, std::uint32_t value) {
    PutU16(bytes, offset, static_cast<std::uint16_t>(value));
    PutU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t GetU16(const Bytes& bytes, std::uint32_t offset) {
    return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

std::uint32_t GetU32(const Bytes& bytes, std::uint32_t offset) {
    // The top byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted
    // by 24 as an int would reach the sign bit.
    return bytes.at(offset) | bytes.at(offset + 1) << 8 | bytes.at(offset + 2) << 16 |
           std::uint32_t(bytes.at(offset + 3)) << 24;
}

Bytes Words(std::initializer_list<std::uint32_t> values) {
    Bytes words;
    for (const std::uint32_t value : values) {
        const Bytes word = Le32(value);
        words.insert(words.end(), word.begin(), word.end());
    }
    return words;
}

// The end value is appended here, so callers list field offsets alone: TableOf({4}) gives 04 00 00
// 00 FF FF FF FF.
Bytes TableOf(std::initializer_list<std::uint32_t> fields) {
    return Concat({Words(fields), Le32(0xFFFFFFFF)});
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes Le32(std::uint32_t value) {
    // The four bytes must exist before PutU32 runs, since it overwrites and doesn't extend.
    Bytes bytes(4);
    PutU32(bytes, 0, value);
    return bytes;
}

namespace {

void AppendName(Bytes& bytes, const std::string& name) {
    // A longer name throws rather than being cut short. A name of exactly eight bytes fills the
    // field and leaves no terminating zero.
    if (name.size() > 8) {
        throw std::invalid_argument("a fixture name has at most eight bytes: " + name);
    }
    for (std::size_t i = 0; i < 8; ++i) {
        bytes.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
}

void AppendU16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendU32(Bytes& bytes, std::uint32_t value) {
    AppendU16(bytes, static_cast<std::uint16_t>(value));
    AppendU16(bytes, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

Bytes BuildObject(const FixtureObject& object, FixtureLayout* layout) {
    FixtureLayout where;
    const auto sectionCount = static_cast<std::uint32_t>(object.sections.size());
    where.sectionTable = 20 + object.optionalHeaderSize;
    std::uint32_t next = where.sectionTable + sectionCount * 40;
    for (const FixtureSection& section : object.sections) {
        where.rawData.push_back(section.data.empty() ? 0 : next);
        next += static_cast<std::uint32_t>(section.data.size());
        where.relocations.push_back(section.relocations.empty() ? 0 : next);
        next += static_cast<std::uint32_t>(section.relocations.size()) * 10;
    }
    where.symbolTable = next;

    Bytes bytes;
    AppendU16(bytes, object.machine);
    AppendU16(bytes, static_cast<std::uint16_t>(sectionCount));
    AppendU32(bytes, 0);  // TimeDateStamp
    AppendU32(bytes, where.symbolTable);
    AppendU32(bytes, static_cast<std::uint32_t>(object.symbols.size()));
    AppendU16(bytes, object.optionalHeaderSize);
    AppendU16(bytes, 0);  // Characteristics
    bytes.resize(bytes.size() + object.optionalHeaderSize, 0);

    // Section names longer than eight bytes go into the string table, named "/OFFSET", as
    // assemblers write them; so do longer symbol names, below.
    Bytes strings;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const FixtureSection& section = object.sections[i];
        if (section.name.size() > 8) {
            AppendName(bytes, "/" + std::to_string(4 + strings.size()));
            strings.insert(strings.end(), section.name.begin(), section.name.end());
            strings.push_back(0);
        } else {
            AppendName(bytes, section.name);
        }
        AppendU32(bytes, 0);  // VirtualSize
        AppendU32(bytes, 0);  // VirtualAddress
        AppendU32(bytes, static_cast<std::uint32_t>(section.data.size()));
        AppendU32(bytes, where.rawData[i]);
        AppendU32(bytes, where.relocations[i]);
        AppendU32(bytes, 0);  // PointerToLinenumbers
        AppendU16(bytes, static_cast<std::uint16_t>(section.relocations.size()));
        AppendU16(bytes, 0);           // NumberOfLinenumbers
        AppendU32(bytes, 0x60500020);  // code, 16-byte aligned, executable, readable
    }
    for (const FixtureSection& section : object.sections) {
        bytes.insert(bytes.end(), section.data.begin(), section.data.end());
        for (const FixtureRelocation& relocation : section.relocations) {
            AppendU32(bytes, relocation.virtualAddress);
            AppendU32(bytes, relocation.symbolIndex);
            AppendU16(bytes, relocation.type);
        }
    }
    for (const FixtureSymbol& symbol : object.symbols) {
        // A longer name is in the string table: four zero bytes, then its offset there.
        if (symbol.name.size() > 8) {
            AppendU32(bytes, 0);
            AppendU32(bytes, static_cast<std::uint32_t>(4 + strings.size()));
            strings.insert(strings.end(), symbol.name.begin(), symbol.name.end());
            strings.push_back(0);
        } else {
            AppendName(bytes, symbol.name);
        }
        AppendU32(bytes, symbol.value);
        AppendU16(bytes, static_cast<std::uint16_t>(symbol.sectionNumber));
        AppendU16(bytes, 0);  // Type
        bytes.push_back(symbol.storageClass);
        bytes.push_back(0);  // NumberOfAuxSymbols
    }
    // The string table: its own size, then the names.
    AppendU32(bytes, static_cast<std::uint32_t>(4 + strings.size()));
    bytes.insert(bytes.end(), strings.begin(), strings.end());
    if (layout != nullptr) {
        *layout = where;
    }
    return bytes;
}

FixtureObject MinimalObject() {
    FixtureObject object;
    // The relocation gives only its address, 4; its defaults make it a DIR32 against symbol 0, the
    // one added below.
    object.sections.push_back(FixtureSection{
        ".flat",
        Concat({Bytes{0xAA, 0xBB, 0xCC, 0xDD}, Le32(0), Text("2CUT"), Bytes{1, 2, 3, 4}}),
        {FixtureRelocation{4}}});
    object.symbols.push_back(FixtureSymbol{".flat"});
    return object;
}
