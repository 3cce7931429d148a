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
    uint32_t length = size;
    MarkerMissing = 1;
    const uint32_t end = size & ~uint32_t(3);
    for (uint32_t at = 0; at < end; at += 4) {
        if (ReadU32(data + at) == CutMarker) {
            length = at;
            MarkerMissing = 0;
            break;
        }
    }
    if (length != 0) {
        WriteOutput(codeFile, ObjectImage + data, length);
    }
}
