// SPDX-License-Identifier: MIT
#include "analysis/analysis.h"
#include "coff/coff.h"
#include "flat/flat.h"
#include "object/object_image.h"

uint32_t FindMarker(const unsigned char* words, uint32_t end) {
    uint32_t at = 0;
#if defined(__SSE2__)
    // Thirty-two words a step, compared four at a time, with one test for all of them: the
    // vector types of GCC and clang, which x86-64 turns into SSE2 compares on unaligned loads,
    // and the compares' results reduced to one mask of their bytes' top bits by one instruction.
    typedef uint32_t Words __attribute__((vector_size(16), aligned(1), may_alias));
    typedef char Bytes __attribute__((vector_size(16)));
    const Words marker = {CutMarker, CutMarker, CutMarker, CutMarker};
    for (; end - at >= 128; at += 128) {
        const Words* const w = reinterpret_cast<const Words*>(words + at);
        const Words any = (w[0] == marker) | (w[1] == marker) | (w[2] == marker) |
                          (w[3] == marker) | (w[4] == marker) | (w[5] == marker) |
                          (w[6] == marker) | (w[7] == marker);
        if (__builtin_ia32_pmovmskb128(reinterpret_cast<Bytes>(any)) != 0) {
            break;
        }
    }
#else
    // Eight words a step while they last, from one pointer: eight compares with the word in
    // memory and one loop test.
    for (; end - at >= 32; at += 32) {
        const unsigned char* const w = words + at;
        if (LoadU32(w) == CutMarker || LoadU32(w + 4) == CutMarker || LoadU32(w + 8) == CutMarker ||
            LoadU32(w + 12) == CutMarker || LoadU32(w + 16) == CutMarker ||
            LoadU32(w + 20) == CutMarker || LoadU32(w + 24) == CutMarker ||
            LoadU32(w + 28) == CutMarker) {
            break;
        }
    }
#endif
    // Word by word from the step that held the marker, or through the last few words.
    while (at < end && LoadU32(words + at) != CutMarker) {
        at += 4;
    }
    return at;
}

ImageCut CutCodeImage(FlatSection flat, Finding* finding, Damage* damage) {
    ImageCut code{0, 0, 0, false};
    if (flat.number == 0 || !InObject(flat.header, IMAGE_SIZEOF_SECTION_HEADER)) {
        *finding = FindingNoFlatSection;
        return code;
    }
    code.rawSize = ReadU32(flat.header + SectionHeader::SizeOfRawData);
    code.data = ReadU32(flat.header + SectionHeader::PointerToRawData);
    // An uninitialized section (NASM's "bss", GNU as's "b" flag) has a size but no data in the
    // file: its PointerToRawData is 0, where the file header stands. A section of 0 bytes holds
    // nothing to miss, and is an empty image like any other.
    if (code.rawSize != 0 && code.data == 0) {
        *finding = FindingNoData;
        return code;
    }
    if (!InObject(code.data, code.rawSize)) {
        *finding = FindingDamaged;
        *damage = Damage{DamagedRawData, code.data, code.rawSize, 0};
        return code;
    }
    return CutBytes(code.data, code.rawSize);
}

ImageCut CutBytes(uint32_t data, uint32_t size) {
    ImageCut code{data, size, 0, false};
    if (!InObject(data, size)) {
        return code;
    }
    // Only whole words at multiples of 4 from the section's start are compared: the marker
    // bytes at any other offset are data, and the last one to three bytes of a section whose
    // size is not a multiple of 4 are never compared.
    const uint32_t end = size & ~uint32_t(3);
    const uint32_t at = end == 0 ? 0 : FindMarker(ObjectImage + data, end);
    code.markerFound = at != end;
    code.length = code.markerFound ? at : size;
    return code;
}

uint32_t FindMisplacedMarker(const ImageCut& code) {
    // Bytes are compared one offset at a time: only the checker asks, and only for a section
    // without a marker at a multiple of 4.
    if (code.rawSize < 4 || !InObject(code.data, code.rawSize)) {
        return NoMisplacedMarker;
    }
    for (uint32_t at = 1; at <= code.rawSize - 4; ++at) {
        if (at % 4 != 0 && LoadU32(ObjectImage + code.data + at) == CutMarker) {
            return at;
        }
    }
    return NoMisplacedMarker;
}

bool FieldOverlapsMarker(const ImageCut& code, uint64_t fieldOffset, uint32_t size) {
    // Past 32 bits: a field at the top of the range does not wrap around to the start.
    return code.markerFound && fieldOffset + size > code.length &&
           fieldOffset < uint64_t(code.length) + CutMarkerSize;
}
