// SPDX-License-Identifier: MIT
// The source line the companions find for each offset of .flat, one line an offset that a line
// table covers: "OFFSET FILE LINE", the offset in hexadecimal, the file as the table names it
// (without its directory), for tests/real/lines.sh to hold against readelf's and objdump's
// decoded line tables. An i386 COFF or ELF32 object is read as the companions read it
// (analysis/source_lines.h); an ELF64 x86-64 object, which they do not read yet, is read by the
// line table reader itself, with the relocations of .debug_line (SHT_RELA, R_X86_64_64 into
// .flat, R_X86_64_32 into .debug_line_str) applied here.
//   line_rows OBJECT
#include <stdio.h>
#include <string.h>

#include "analysis/analysis.h"
#include "analysis/source_lines.h"
#include "coff/coff.h"
#include "dwarf/lines.h"
#include "elf/elf.h"
#include "elf/reader.h"
#include "object/object_image.h"

namespace {

void PrintRow(uint64_t offset, NameRange file, uint32_t line) {
    printf("0x%llx %.*s %u\n", static_cast<unsigned long long>(offset),
           static_cast<int>(file.length), reinterpret_cast<const char*>(ObjectImage + file.offset),
           line);
}

// ELF64's section header, as far as this reads it.
constexpr uint32_t Elf64HeaderSections = 0x28;  // e_shoff, u64
constexpr uint32_t Elf64HeaderSectionCount = 0x3C;
constexpr uint32_t Elf64HeaderNames = 0x3E;
constexpr uint32_t Elf64SectionSize = 64;
constexpr uint32_t Elf64RelaSize = 24;
constexpr uint32_t Elf64SymbolSize = 24;
// The x86-64 type of a 32-bit absolute field, which offsets into .debug_line_str are.
constexpr uint32_t R_X86_64_32 = 10;

struct Elf64Section {
    uint32_t name, type, offset, size, link, info;
};

Elf64Section Section64(uint32_t index) {
    const uint32_t at = static_cast<uint32_t>(LoadU64(ObjectImage + Elf64HeaderSections)) +
                        index * Elf64SectionSize;
    const unsigned char* header = ObjectImage + at;
    return Elf64Section{LoadU32(header),
                        LoadU32(header + 4),
                        static_cast<uint32_t>(LoadU64(header + 24)),
                        static_cast<uint32_t>(LoadU64(header + 32)),
                        LoadU32(header + 40),
                        LoadU32(header + 44)};
}

uint32_t Find64(const char* name) {
    const uint32_t count = LoadU16(ObjectImage + Elf64HeaderSectionCount);
    const Elf64Section names = Section64(LoadU16(ObjectImage + Elf64HeaderNames));
    for (uint32_t i = 1; i < count; ++i) {
        if (strcmp(reinterpret_cast<const char*>(ObjectImage + names.offset + Section64(i).name),
                   name) == 0) {
            return i;
        }
    }
    return 0;
}

uint32_t Flat64, LineStr64, Lines64, Rela64;

LineField Field64(uint32_t offset, uint32_t width) {
    const Elf64Section lines = Section64(Lines64);
    const Elf64Section rela = Section64(Rela64);
    const Elf64Section symbols = Section64(rela.link);
    for (uint32_t i = 0; Rela64 != 0 && i < rela.size / Elf64RelaSize; ++i) {
        const unsigned char* record = ObjectImage + rela.offset + i * Elf64RelaSize;
        if (LoadU64(record) != offset - lines.offset) {
            continue;
        }
        const uint64_t info = LoadU64(record + 8);
        const unsigned char* symbol = ObjectImage + symbols.offset + (info >> 32) * Elf64SymbolSize;
        const uint64_t value = LoadU64(symbol + 8) + LoadU64(record + 16);
        const uint16_t section = LoadU16(symbol + 6);
        const uint32_t type = static_cast<uint32_t>(info);
        if (type == R_X86_64_64 && width == 8 && section == Flat64) {
            return LineField{LineFieldFlat, value};
        }
        if (type == R_X86_64_32 && width == 4 && section == LineStr64) {
            return LineField{LineFieldStrings, value};
        }
        return LineField{LineFieldElsewhere, 0};
    }
    return LineField{LineFieldUnrelocated,
                     width == 8 ? LoadU64(ObjectImage + offset) : LoadU32(ObjectImage + offset)};
}

void Rows64() {
    Flat64 = Find64(".flat");
    LineStr64 = Find64(".debug_line_str");
    Lines64 = Find64(".debug_line");
    Rela64 = Find64(".rela.debug_line");
    const Elf64Section strings = Section64(LineStr64);
    const Elf64Section lines = Section64(Lines64);
    const LineSections sections{lines.offset, lines.size, strings.offset, strings.size, Field64};
    for (uint64_t offset = 0; offset < Section64(Flat64).size; ++offset) {
        const LineFound found = FindLine(sections, offset);
        if (found.found) {
            PrintRow(offset, found.file, found.line);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    FILE* file = argc == 2 ? fopen(argv[1], "rb") : nullptr;
    if (file == nullptr) {
        fprintf(stderr, "usage: line_rows OBJECT\n");
        return 2;
    }
    ObjectSize = static_cast<uint32_t>(fread(ObjectImage, 1, ObjectImageSize, file));
    fclose(file);
    if (IsElf() && ObjectImage[EI_CLASS] == ELFCLASS64) {
        Rows64();
        return 0;
    }
    if (IsElf32()) {
        const ElfFlat flat = ReadElfFlat(TargetI386.elfAddendInRecord);
        for (uint64_t offset = 0; offset < flat.size; ++offset) {
            const SourceLine line = ElfSourceLine(TargetI386, flat, offset);
            if (line.found) {
                PrintRow(offset, line.file, line.line);
            }
        }
        return 0;
    }
    Finding finding = FindingNone;
    Damage damage{};
    const FlatSection flat = FindFlatSection(TargetIdI386, &finding, &damage);
    uint32_t size = 0;
    if (flat.number != 0) {
        size = ReadU32(flat.header + SectionHeader::SizeOfRawData);
    }
    for (uint64_t offset = 0; offset < size; ++offset) {
        const SourceLine line = CoffSourceLine(flat, offset);
        if (line.found) {
            PrintRow(offset, line.file, line.line);
        }
    }
    return 0;
}
