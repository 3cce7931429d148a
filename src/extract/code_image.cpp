#include "extract/code_image.h"

#include "extract/coff.h"
#include "extract/object_image.h"
#include "run/files.h"

unsigned char MarkerMissing;

void ExtractCodeImage(FlatSection flat, HANDLE codeFile) {
    const uint32_t size = ReadU32(flat.header + SectionHeader::SizeOfRawData);
    const uint32_t data = ReadU32(flat.header + SectionHeader::PointerToRawData);
    RequireInObject(data, size);

    // Only whole words at multiples of 4 from the section's start are compared: the marker
    // bytes at any other offset are data, and the last one to three bytes of a section whose
    // size is not a multiple of 4 are never compared.
    const uint32_t end = size & ~uint32_t(3);
    uint32_t at = 0;
    if (end != 0) {
        // Eight words a step while they last, from one pointer: eight compares with the word in
        // memory and one loop test. The word-by-word loop after it finds the marker's place.
        const unsigned char* const words = ObjectImage + data;
        for (; end - at >= 32; at += 32) {
            const unsigned char* const w = words + at;
            if (LoadU32(w) == CutMarker || LoadU32(w + 4) == CutMarker ||
                LoadU32(w + 8) == CutMarker || LoadU32(w + 12) == CutMarker ||
                LoadU32(w + 16) == CutMarker || LoadU32(w + 20) == CutMarker ||
                LoadU32(w + 24) == CutMarker || LoadU32(w + 28) == CutMarker) {
                break;
            }
        }
        while (at < end && LoadU32(words + at) != CutMarker) {
            at += 4;
        }
    }
    MarkerMissing = at == end ? 1 : 0;
    const uint32_t length = at == end ? size : at;
    if (length != 0) {
        WriteOutput(codeFile, ObjectImage + data, length);
    }
}
