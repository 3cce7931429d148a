// SPDX-License-Identifier: MIT
#include "object/names.h"

#include "object/object_image.h"

NameRange BoundedName(uint32_t offset, uint32_t limit) {
    if (!InObject(offset, limit)) {
        return NoName;
    }
    uint32_t length = 0;
    while (length < limit && ObjectImage[offset + length] != 0) {
        ++length;
    }
    return NameRange{true, offset, length};
}

NameRange TableEntry(uint32_t table, uint32_t size, uint32_t entry) {
    if (!InObject(table, size) || entry >= size) {
        return NoName;
    }
    uint32_t length = 0;
    while (entry + length < size && ObjectImage[table + entry + length] != 0) {
        ++length;
    }
    if (entry + length == size) {
        return NoName;
    }
    return NameRange{true, table + entry, length};
}

bool NameBegins(NameRange name, const char* prefix) {
    if (!name.found) {
        return false;
    }
    uint32_t i = 0;
    for (; prefix[i] != 0; ++i) {
        if (i >= name.length ||
            ObjectImage[name.offset + i] != static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool NameIs(NameRange name, const char* text) {
    return name.found && BytesSpell(ObjectImage + name.offset, name.length, text);
}

bool BytesSpell(const unsigned char* bytes, uint32_t length, const char* text) {
    uint32_t i = 0;
    for (; i < length && text[i] != 0; ++i) {
        if (bytes[i] != static_cast<unsigned char>(text[i])) {
            return false;
        }
    }
    return i == length && text[i] == 0;
}

bool SameBytes(const unsigned char* a, const unsigned char* b, uint32_t length) {
    uint32_t i = 0;
    while (i < length && a[i] == b[i]) {
        ++i;
    }
    return i == length;
}
