// SPDX-License-Identifier: MIT
// peltrax64 as users run it: the converter of AMD64 objects, with peltrax's run, messages and
// statuses, a table of the offsets of 64-bit fields, and its own usage text. It refuses what is
// no AMD64 object as peltrax refuses what is no i386 one.
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "expected_messages.h"
#include "program_harness.h"

namespace {

using namespace harness;
using Program64 = ProgramTest;

constexpr std::uint16_t MachineAmd64 = 0x8664;
constexpr std::uint16_t Addr64 = 1;
constexpr std::uint16_t Addr32 = 2;
constexpr std::uint16_t Rel32 = 4;

// .flat of 24 bytes: four bytes of code, a 64-bit field at 4 holding 0x10 (the offset of the data
// after the marker's word, in the image), the marker at 12, and eight bytes after it; one ADDR64
// record at 4 against the section's own symbol.
FixtureObject Minimal64() {
    FixtureObject object;
    object.machine = MachineAmd64;
    object.sections.push_back(FixtureSection{
        ".flat",
        Concat({Bytes{0x48, 0x8B, 0x05, 0x90}, Words({0x10, 0}), Text("2CUT"), Bytes(8, 0xCC)}),
        {FixtureRelocation{4, 0, Addr64}}});
    object.symbols = {FixtureSymbol{".flat"}};
    return object;
}

const Bytes Code64 = Concat({Bytes{0x48, 0x8B, 0x05, 0x90}, Words({0x10, 0})});

TEST_F(Program64, ConvertsTheOffsetsOf64BitFields) {
    FixtureObject object = Minimal64();
    object.sections[0].relocations.push_back(FixtureRelocation{0, 0, Addr64});
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("out.bin"), Code64);
    // The table's format is peltrax's: 32-bit offsets, in record order, then the end value.
    EXPECT_EQ(Get("out.rel"), Words({4, 0, 0xFFFFFFFF}));
}

TEST_F(Program64, ObjectOfAnotherMachineIsNotCoff) {
    // An i386 object is to peltrax64 what an AMD64 one is to peltrax.
    Put("i386.obj", BuildObject(MinimalObject()));
    Expect({"i386.obj", "out.bin", "out.rel"}, 2, expected::NotCoff);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

// Every relocation must be ADDR64 against a symbol of .flat at value 0: the code image is
// written, and the table stays empty. i386's DIR32 is no AMD64 absolute type (it is SECREL's
// neighbour there), a 32-bit field cannot hold an address above 4 GiB, and a relative reference
// is the fold's to resolve.
TEST_F(Program64, AnyOtherRelocationIsRefusedWithTheImageWritten) {
    struct Row {
        const char* what;
        std::uint16_t type;
        std::uint32_t value;
    };
    const Row rows[] = {
        {"ADDR32", Addr32, 0},
        {"REL32", Rel32, 0},
        {"i386's DIR32 value", 6, 0},
        {"ADDR64 against a label", Addr64, 4},
    };
    for (const Row& row : rows) {
        FixtureObject object = Minimal64();
        object.sections[0].relocations[0].type = row.type;
        object.symbols[0].value = row.value;
        Put("in.obj", BuildObject(object));
        Expect({"in.obj", "out.bin", "out.rel"}, 2, expected::BadRelocation);
        EXPECT_EQ(Get("out.bin"), Code64) << row.what;
        EXPECT_EQ(Get("out.rel"), Bytes{}) << row.what;
    }
}

// An output that names an object, AMD64 or i386, as when the objects are named in the wrong
// places, is refused before either output is created, and the object is left as it was.
TEST_F(Program64, OutputThatNamesAnObjectIsRefusedAndLeftAsItWas) {
    const Bytes amd64 = BuildObject(Minimal64());
    const Bytes i386 = BuildObject(MinimalObject());
    Put("in.obj", amd64);
    for (const Bytes& object : {amd64, i386}) {
        Put("keep.obj", object);
        Expect({"in.obj", "out.bin", "keep.obj"}, 2, expected::CannotCreate);
        EXPECT_EQ(Get("keep.obj"), object);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj", "keep.obj"}));
    }
}

TEST_F(Program64, UsageNamesTheProgram) {
    Expect({}, 1, expected::Usage64);
    Expect({"in.obj", "out.bin"}, 1, expected::Usage64);
    EXPECT_EQ(Listing(), std::vector<std::string>{});
}

// The run is peltrax's: a missing input creates no output, and without a marker the image is the
// whole section, written before the warning.
TEST_F(Program64, MissingInputAndMissingMarkerAsPeltraxTellsThem) {
    Expect({"missing.obj", "out.bin", "out.rel"}, 2, expected::NotFound);
    EXPECT_EQ(Listing(), std::vector<std::string>{});
    FixtureObject object = Minimal64();
    object.sections[0].data[12] = 'X';
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 1, expected::NoMarker);
    EXPECT_EQ(Get("out.bin").size(), 24u);
    EXPECT_EQ(Get("out.rel"), Words({4, 0xFFFFFFFF}));
}

}  // namespace
