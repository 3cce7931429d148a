// SPDX-License-Identifier: MIT
// The source line the companions find for each offset of .flat, one line an offset that a line
// table covers: "OFFSET FILE LINE", the offset in hexadecimal, the file as the table names it
// (without its directory), for tests/real/lines.sh to hold against readelf's and objdump's
// decoded line tables. The object is read as the companions read it (analysis/source_lines.h),
// by its kind: COFF or ELF, i386 or x86-64.
//   line_rows OBJECT
#include <stdio.h>

#include "analysis/analysis.h"
#include "analysis/object_kind.h"
#include "analysis/source_lines.h"
#include "coff/coff.h"
#include "elf/reader.h"
#include "object/object_image.h"

namespace {

void PrintRow(uint64_t offset, const SourceLine& line) {
    printf("0x%llx %.*s %u\n", static_cast<unsigned long long>(offset),
           static_cast<int>(line.file.length),
           reinterpret_cast<const char*>(ObjectImage + line.file.offset), line.line);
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
    const ObjectKindFacts kind = IdentifyObject();
    if (kind.target == nullptr) {
        fprintf(stderr, "line_rows: %s is no object of a served target\n", argv[1]);
        return 2;
    }
    if (ServedElf(kind)) {
        const ElfFlat flat = ReadElfFlat(kind.target->elfAddendInRecord);
        for (uint64_t offset = 0; offset < flat.size; ++offset) {
            const SourceLine line = ElfSourceLine(*kind.target, flat, offset);
            if (line.found) {
                PrintRow(offset, line);
            }
        }
        return 0;
    }
    Finding finding = FindingNone;
    Damage damage{};
    const FlatSection flat = FindFlatSection(kind.target->id, &finding, &damage);
    const uint32_t size =
        flat.number != 0 ? ReadU32(flat.header + SectionHeader::SizeOfRawData) : 0;
    for (uint64_t offset = 0; offset < size; ++offset) {
        const SourceLine line = CoffSourceLine(flat, offset);
        if (line.found) {
            PrintRow(offset, line);
        }
    }
    return 0;
}
