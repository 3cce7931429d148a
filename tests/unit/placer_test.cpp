// SPDX-License-Identifier: MIT
// The reference placer that loaders copy: it must refuse every table that does not fit its image
// before it changes a byte, and add the address modulo 2^32.
#include <gtest/gtest.h>

#include "coff_fixture.h"
#include "peltrax_place.h"

namespace {

struct PlaceCase {
    const char* what;
    Bytes image;
    Bytes table;
    std::uint32_t base;
    int result;
    // Equals image in the rows that expect a refusal, since those must leave each byte as it was.
    Bytes placed;  // the image afterwards
};

// Three little-endian fields: 0x10 at offset 0, 0xFFFFFFF8 at 4 and 0x100 at 8. Keep it above
// PlaceCases, whose rows copy it as they are initialized.
const Bytes Image12 = {0x10, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0};

// Offset 8 is the last that fits a four-byte field in 12 bytes; 9 would need a thirteenth.
// 0xFFFFFFFE + 4 wraps to 2 in 32 bits, so that row catches a bounds check done by plain addition.
// In the wrapping row, 0xFFFFFFF8 + 0x10 gives 8.
const PlaceCase PlaceCases[] = {
    {"empty table: nothing to place", Image12, {}, 0x1000, PELTRAX_PLACED, Image12},
    {"end value alone", Image12, Words({0xFFFFFFFF}), 0x1000, PELTRAX_PLACED, Image12},
    {"one field",
     Image12,
     Words({0, 0xFFFFFFFF}),
     0x1000,
     PELTRAX_PLACED,
     {0x10, 0x10, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0}},
    {"addition wraps around 2^32",
     Image12,
     Words({4, 0xFFFFFFFF}),
     0x10,
     PELTRAX_PLACED,
     {0x10, 0, 0, 0, 0x08, 0, 0, 0, 0, 1, 0, 0}},
    {"unaligned field that ends the image",
     Image12,
     Words({8, 0xFFFFFFFF}),
     0xFF000000,
     PELTRAX_PLACED,
     {0x10, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0xFF}},
    {"field one byte past the end", Image12, Words({0, 9, 0xFFFFFFFF}), 1, PELTRAX_FIELD_OUTSIDE,
     Image12},
    {"field far past the end", Image12, Words({0xFFFFFFFE, 0xFFFFFFFF}), 1, PELTRAX_FIELD_OUTSIDE,
     Image12},
    {"image smaller than a field", Bytes{1, 2, 3}, Words({0, 0xFFFFFFFF}), 1, PELTRAX_FIELD_OUTSIDE,
     Bytes{1, 2, 3}},
    {"no end value", Image12, Words({0, 4}), 1, PELTRAX_NO_END, Image12},
    {"values after the end value", Image12, Words({0, 0xFFFFFFFF, 4, 0xFFFFFFFF}), 1,
     PELTRAX_NO_END, Image12},
    {"table cut inside a value", Image12, Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF}, 1,
     PELTRAX_BAD_TABLE_SIZE, Image12},
};

TEST(Place, CasesRowByRow) {
    for (const PlaceCase& row : PlaceCases) {
        // The placer writes in place, so each run gets its own copy and the row stays intact.
        Bytes image = row.image;
        EXPECT_EQ(
            peltrax_place(image.data(), image.size(), row.table.data(), row.table.size(), row.base),
            row.result)
            << row.what;
        // Checked after refusals too: with offsets 0 and 9 and base 1, placing the first field
        // early would leave 0x11 in byte 0.
        EXPECT_EQ(image, row.placed) << row.what;
    }
}

}  // namespace
