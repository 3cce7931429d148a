// SPDX-License-Identifier: MIT
#include "object/object_image.h"

alignas(PLATFORM_AREA_ALIGNMENT) unsigned char ObjectImage[ObjectImageStorage];
uint32_t ObjectSize;

bool RecordInObject(uint32_t table, uint32_t index, uint32_t recordSize, uint32_t* record) {
    // Bounding the index by the area first keeps (index + 1) * recordSize far below 2^32.
    if (recordSize == 0 || index >= ObjectImageSize / recordSize) {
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
