/* SPDX-License-Identifier: MIT */
/* Places a code image made by peltrax at the address it will run at.
 *
 * The relocation table lists, as 32-bit little-endian values ended by 0xFFFFFFFF, the offset of
 * every 32-bit field of the image that holds an offset into the image; placing the image at an
 * address adds that address to each of those fields. A section without relocations gives an empty
 * table file, which places nothing. The table of a 64-bit image lists its 64-bit fields the same
 * way, and peltrax_place64 places it.
 *
 * Freestanding C (C99 and later, and C++): no library calls, no allocation, no alignment needed
 * of the image or the table. Copy this header into a loader as it is.
 *
 * The placer reads and writes the fields byte by byte, at any address; the code in the image
 * may need more: place it at a multiple of the alignment its section asks for (objdump -h shows
 * it), or its aligned accesses fault.
 */
#ifndef PELTRAX_PLACE_H
#define PELTRAX_PLACE_H

#include <stddef.h>
#include <stdint.h>

enum {
    PELTRAX_PLACED = 0,
    PELTRAX_BAD_TABLE_SIZE = -1, /* the table is not a whole number of 32-bit values */
    PELTRAX_NO_END = -2,         /* the end value is missing, or values follow it */
    PELTRAX_FIELD_OUTSIDE = -3   /* a listed field does not lie wholly inside the image */
};

static inline uint32_t peltrax_read32(const unsigned char* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

static inline void peltrax_write32(unsigned char* at, uint32_t value) {
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
    at[2] = (unsigned char)(value >> 16);
    at[3] = (unsigned char)(value >> 24);
}

static inline uint64_t peltrax_read64(const unsigned char* at) {
    return (uint64_t)peltrax_read32(at) | (uint64_t)peltrax_read32(at + 4) << 32;
}

static inline void peltrax_write64(unsigned char* at, uint64_t value) {
    peltrax_write32(at, (uint32_t)value);
    peltrax_write32(at + 4, (uint32_t)(value >> 32));
}

/* Checks the whole table (table_size bytes) against an image of image_size bytes whose listed
 * fields are field_size bytes wide: PELTRAX_PLACED when every field lies wholly inside the image
 * and the table ends with its end value, and nothing follows it. */
static inline int peltrax_check_table(size_t image_size, const unsigned char* table,
                                      size_t table_size, size_t field_size) {
    size_t at;
    if (table_size == 0) {
        return PELTRAX_PLACED;
    }
    if (table_size % 4 != 0) {
        return PELTRAX_BAD_TABLE_SIZE;
    }
    for (at = 0; at + 4 < table_size; at += 4) {
        const uint32_t offset = peltrax_read32(table + at);
        if (offset == 0xFFFFFFFFu) {
            return PELTRAX_NO_END;
        }
        /* Written so that it cannot wrap: the field's bytes must all lie in the image. */
        if (image_size < field_size || offset > image_size - field_size) {
            return PELTRAX_FIELD_OUTSIDE;
        }
    }
    if (peltrax_read32(table + table_size - 4) != 0xFFFFFFFFu) {
        return PELTRAX_NO_END;
    }
    return PELTRAX_PLACED;
}

/* Adds base to every field of the image (image_size bytes, where it is to run or a copy of it)
 * that the table (the relocation table file's table_size bytes) lists. The whole table is
 * checked before the first field is changed: on any result but PELTRAX_PLACED the image is as it
 * was. The additions are modulo 2^32, as the processor's own. */
static inline int peltrax_place(unsigned char* image, size_t image_size, const unsigned char* table,
                                size_t table_size, uint32_t base) {
    size_t at;
    const int checked = peltrax_check_table(image_size, table, table_size, 4);
    if (checked != PELTRAX_PLACED || table_size == 0) {
        return checked;
    }
    for (at = 0; at + 4 < table_size; at += 4) {
        unsigned char* field = image + peltrax_read32(table + at);
        peltrax_write32(field, peltrax_read32(field) + base);
    }
    return PELTRAX_PLACED;
}

/* The same for a 64-bit image: each listed field is 8 bytes wide, and base is added to it modulo
 * 2^64, so that the image may lie anywhere in a 64-bit address space. */
static inline int peltrax_place64(unsigned char* image, size_t image_size,
                                  const unsigned char* table, size_t table_size, uint64_t base) {
    size_t at;
    const int checked = peltrax_check_table(image_size, table, table_size, 8);
    if (checked != PELTRAX_PLACED || table_size == 0) {
        return checked;
    }
    for (at = 0; at + 4 < table_size; at += 4) {
        unsigned char* field = image + peltrax_read32(table + at);
        peltrax_write64(field, peltrax_read64(field) + base);
    }
    return PELTRAX_PLACED;
}

#endif
