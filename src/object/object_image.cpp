// SPDX-License-Identifier: MIT
#include "object/object_image.h"

alignas(PLATFORM_AREA_ALIGNMENT) unsigned char ObjectImage[ObjectImageStorage];
uint32_t ObjectSize;

bool RecordInObject(uint32_t table, uint32_t index, uint32_t recordSize, uint32_t* record) {
    // Bounding the run up to the record's end by the area first, past 32 bits and without a
    // division, keeps (index + 1) * recordSize below 2^32.
    if (recordSize == 0 || (uint64_t(index) + 1) * recordSize > ObjectImageSize) {
        return false;
    }
    // The records before this one lie between the table's start and it, so requiring the whole
    // run up to its end is the same as requiring the record itself.
    if (!InObject(table, (index + 1) * recordSize)) {
        return false;
    }
    *record = table + index * recordSize;
    return true;
}
