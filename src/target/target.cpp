// SPDX-License-Identifier: MIT
#include "target/target.h"

// Looks up a relocation type's facts with its value as the table index; the readers below turn
// TypeEntry's null into a default.
const RelocationType* TypeEntry(const TypeTable& table, uint32_t type) {
    return type < table.count ? &table.types[type] : nullptr;
}

TypeClass ClassOf(const TypeTable& table, uint32_t type) {
    const RelocationType* entry = TypeEntry(table, type);
    return entry != nullptr ? entry->kind : TypeOther;
}

uint32_t FieldBytesOf(const TypeTable& table, uint32_t type) {
    const RelocationType* entry = TypeEntry(table, type);
    // 32 bits give 4; a type at or past the count gives 0.
    return entry != nullptr ? entry->bits / 8u : 0;
}

uint32_t RelativeBiasOf(const TypeTable& table, uint32_t type) {
    const RelocationType* entry = TypeEntry(table, type);
    // A 0 here does not prove that the table lists the type.
    return entry != nullptr ? entry->bias : 0;
}
