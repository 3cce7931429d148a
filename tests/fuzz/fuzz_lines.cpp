// SPDX-License-Identifier: MIT
// Fuzz target: the DWARF line table reader on bytes held in memory. The input's first two bytes
// say where .debug_line ends and .debug_line_str begins in the rest (past its end: no strings);
// every field the reader asks about is taken for an address of .flat or an offset into the
// strings by where it stands, so that both paths run, and relocated it holds its own bytes. For
// a few addresses, whatever the bytes, the reader ends, never reads past the bytes read (under
// AddressSanitizer the rest of the area is poisoned), and a line it finds is not 0 and names a
// file whose bytes lie in the input.
#include <cstdint>
#include <cstring>

#include "dwarf/lines.h"
#include "finding.h"
#include "object/object_image.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LINES_FUZZ_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LINES_FUZZ_POISON 1
#endif
#ifdef LINES_FUZZ_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

LineField ReadField(uint32_t offset, uint32_t width) {
    Require((width == 4 || width == 8) && InObject(offset, width),
            "the reader asked about a field outside the file");
    const uint64_t value =
        width == 8 ? LoadU64(ObjectImage + offset) : LoadU32(ObjectImage + offset);
    return LineField{(offset & 1) == 0 ? LineFieldFlat : LineFieldStrings, value};
}

void RequireInInput(NameRange name) {
    Require(!name.found || InObject(name.offset, name.length), "a name outside the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2 || size - 2 > ObjectImageSize) {
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(size - 2);
#ifdef LINES_FUZZ_POISON
    ASAN_UNPOISON_MEMORY_REGION(ObjectImage, sizeof ObjectImage);
#endif
    std::memcpy(ObjectImage, bytes + 2, length);
    ObjectSize = length;
#ifdef LINES_FUZZ_POISON
    ASAN_POISON_MEMORY_REGION(ObjectImage + length, sizeof ObjectImage - length);
#endif
    const uint32_t split = bytes[0] | uint32_t(bytes[1]) << 8;
    const uint32_t lines = split < length ? split : length;
    const LineSections sections{0, lines, lines, length - lines, ReadField};
    // The addresses a line program of the seeds covers, and ones at the edges of 32 bits.
    for (const uint64_t address : {uint64_t(0), uint64_t(1), uint64_t(0x10), uint64_t(0x40),
                                   uint64_t(0x100), uint64_t(0xFFFFFFFF), ~uint64_t(0)}) {
        const LineFound found = FindLine(sections, address);
        if (found.found) {
            Require(found.line != 0, "line 0 found");
            Require(found.file.found && found.file.length != 0, "a line with no file");
            RequireInInput(found.file);
            RequireInInput(found.directory);
        }
    }
#ifdef LINES_FUZZ_POISON
    ASAN_UNPOISON_MEMORY_REGION(ObjectImage, sizeof ObjectImage);
#endif
    return 0;
}
