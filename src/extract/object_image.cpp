#include "extract/object_image.h"

#include "run/console.h"
#include "run/messages.h"

alignas(PLATFORM_AREA_ALIGNMENT) unsigned char ObjectImage[ObjectImageStorage];
uint32_t ObjectSize;

void RequireInObject(uint32_t offset, uint32_t size) {
    if (!InObject(offset, size)) {
        FailWithMessage(MessageDamaged);
    }
}

uint32_t RecordOffset(uint32_t table, uint32_t index, uint32_t recordSize) {
    // Bounding the index by the area first keeps (index + 1) * recordSize far below 2^32.
    if (index >= ObjectImageSize / recordSize) {
        FailWithMessage(MessageDamaged);
    }
    // The records before this one lie between the table's start and it, so requiring the whole
    // run up to its end is the same as requiring the record itself.
    RequireInObject(table, (index + 1) * recordSize);
    return table + index * recordSize;
}
