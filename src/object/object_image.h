// SPDX-License-Identifier: MIT
// src/object/: the input as read and its bounded reads; includes platform/ only (doc/design.md).
// The input object as read into memory, and the only ways the tool reads or writes it.
//
// Every file offset of the object is an offset into ObjectImage. A record is read only after
// InObject (or RecordInObject) has placed it within the ObjectSize bytes that were read, so bytes
// of the area beyond them, left from an earlier object or never written, are never looked at.
#pragma once

#include <stdint.h>

#include "platform_abi.h"  // PLATFORM_AREA_ALIGNMENT

// The largest object the tool takes. The area is this size rounded up to whole pages of the
// platform's alignment; the bytes beyond ObjectImageSize are never read or written.
inline constexpr uint32_t ObjectImageSize = 2000000;
inline constexpr uint32_t ObjectImageStorage = (ObjectImageSize + PLATFORM_AREA_ALIGNMENT - 1) /
                                               PLATFORM_AREA_ALIGNMENT * PLATFORM_AREA_ALIGNMENT;

extern unsigned char ObjectImage[ObjectImageStorage];
extern uint32_t ObjectSize;  // the number of bytes read into ObjectImage

// Fields are read byte by byte, so that nothing depends on the host's byte order or alignment;
// read through one pointer, the bytes are known to be consecutive, and compilers turn each of
// these into a single load or store on a little-endian machine.
inline uint16_t LoadU16(const unsigned char* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t LoadU32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline uint64_t LoadU64(const unsigned char* at) {
    return uint64_t(LoadU32(at)) | uint64_t(LoadU32(at + 4)) << 32;
}

inline void StoreU16(unsigned char* at, uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

inline void StoreU32(unsigned char* at, uint32_t value) {
    // The bytes are put together first and stored in one copy: stored one by one over bytes that
    // a later load may read, they would stay four stores.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    __builtin_memcpy(at, bytes, sizeof bytes);
}

// The field at an offset of the object, for an offset that InObject has placed. Whatever the
// offset, nothing outside the area is read: a field that would pass its end reads as 0.
inline uint16_t ReadU16(uint32_t offset) {
    return offset <= ObjectImageStorage - 2 ? LoadU16(ObjectImage + offset) : 0;
}

inline uint32_t ReadU32(uint32_t offset) {
    return offset <= ObjectImageStorage - 4 ? LoadU32(ObjectImage + offset) : 0;
}

inline uint64_t ReadU64(uint32_t offset) {
    return offset <= ObjectImageStorage - 8 ? LoadU64(ObjectImage + offset) : 0;
}

// True when the size bytes at offset lie within the bytes read. A range of 0 bytes is never
// outside, since nothing of it is read. Written so that no sum can wrap around 2^32.
inline bool InObject(uint32_t offset, uint32_t size) {
    return size == 0 || (size <= ObjectSize && offset <= ObjectSize - size);
}

// True when record `index` (from 0) of a table of recordSize-byte records at `table` lies within
// the bytes read; *record then receives its offset. Nothing can wrap, whatever the values.
bool RecordInObject(uint32_t table, uint32_t index, uint32_t recordSize, uint32_t* record);
