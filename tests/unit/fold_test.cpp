// SPDX-License-Identifier: MIT
// The fold inside the test process, on objects built in code: what each kind of relocation
// becomes, that the converter then takes the object and what it makes of it, every refusal with
// its lines, the output written aside and moved into place, and the arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "expected_messages.h"
#include "fake_kernel.h"
#include "peltrax_version.h"

namespace {

constexpr std::uint16_t Dir32 = 6;
constexpr std::uint16_t Dir32Nb = 7;
constexpr std::uint16_t Rel32 = 20;
constexpr std::uint32_t SymbolSize = 18;
constexpr std::uint32_t SectionTable = 20;  // no optional header
constexpr std::uint32_t RelocationCount = SectionTable + Fixture::NumberOfRelocations;
constexpr std::uint32_t Characteristics = SectionTable + 36;

struct Folded {
    unsigned status;
    std::string output;
    std::string error;
    Bytes object;  // the output, empty when it was not written
    bool written;
};

Folded Fold(const Bytes& object, const std::string& command = "peltrax-fold in.obj out.obj") {
    fake::Reset();
    fake::files["in.obj"] = object;
    const fake::Result result = fake::RunFold(command);
    const bool written = fake::files.count("out.obj") != 0;
    Folded folded{result.status, result.output, fake::standardError,
                  written ? fake::files["out.obj"] : Bytes{}, written};
    // Nothing but the output is left behind: no file written aside.
    for (const auto& [name, bytes] : fake::files) {
        EXPECT_TRUE(name == "in.obj" || name == "out.obj") << "left behind: " << name;
    }
    return folded;
}

Folded Fold(const FixtureObject& object) {
    return Fold(BuildObject(object));
}

using fake::Convert;

// A section of 24 bytes: three fields at 0, 4 and 8, the marker at 16.
Bytes Data(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return Concat({Le32(a), Le32(b), Le32(c), Le32(0x90909090), Text("2CUT"), Le32(0)});
}

// .flat with its own symbol (0) and two labels: "two" at 8 (1) and "six" at 0x18 (2).
FixtureObject Labelled(const Bytes& data, std::vector<FixtureRelocation> relocations) {
    FixtureObject object;
    object.sections.push_back(FixtureSection{".flat", data, relocations});
    object.symbols = {FixtureSymbol{".flat"}, FixtureSymbol{"two", 8}, FixtureSymbol{"six", 0x18}};
    return object;
}

TEST(Fold, ObjectTheConverterTakesComesOutTheSameBytes) {
    const Bytes object = BuildObject(MinimalObject());
    const Folded folded = Fold(object);
    EXPECT_EQ(folded.status, 0u);
    EXPECT_EQ(folded.output,
              "in.obj: nothing to fold: 1 relocation in the form peltrax takes: out.obj\n");
    EXPECT_EQ(folded.error, "");
    EXPECT_EQ(folded.object, object);
}

// DIR32 against a label: the label's value goes into the field, the record names the section's
// start; REL32 against a symbol of .flat: the field becomes A + S - (P + 4), the record goes.
TEST(Fold, LabelsAndRelativeReferencesBecomeWhatALinkerMakes) {
    const FixtureObject object =
        Labelled(Data(2, 0xFFFFFFF0, 0x10), {{0, 1, Dir32}, {4, 2, Rel32}, {8, 0, Dir32}});
    const Folded folded = Fold(object);
    ASSERT_EQ(folded.status, 0u) << folded.output;
    EXPECT_EQ(folded.output,
              "in.obj: folded 3 relocations into 2 (1 relative one resolved, 1 against labels "
              "pointed at the section's start): out.obj\n");
    FixtureLayout layout;
    BuildObject(object, &layout);
    const Bytes& out = folded.object;
    const std::uint32_t data = layout.rawData[0];
    EXPECT_EQ(GetU32(out, data + 0), 2u + 8u);
    EXPECT_EQ(GetU32(out, data + 4), 0xFFFFFFF0u + 0x18u - (4u + 4u));
    EXPECT_EQ(GetU32(out, data + 8), 0x10u);
    EXPECT_EQ(GetU16(out, RelocationCount), 2u);
    const std::uint32_t records = layout.relocations[0];
    EXPECT_EQ(GetU32(out, records + 0), 0u);
    EXPECT_EQ(GetU32(out, records + 4), 0u) << "retargeted at the section's own symbol";
    EXPECT_EQ(GetU32(out, records + 10), 8u);
    EXPECT_EQ(GetU32(out, records + 14), 0u);
    EXPECT_EQ(Bytes(out.begin() + records + 20, out.begin() + records + 30), Bytes(10, 0))
        << "the dropped record is cleared";
    EXPECT_EQ(out.size(), BuildObject(object).size());

    const fake::Converted converted = Convert(out);
    EXPECT_EQ(converted.status, 0u) << converted.output;
    EXPECT_EQ(converted.table, TableOf({0, 8}));
    EXPECT_EQ(converted.code, Bytes(out.begin() + data, out.begin() + data + 16));
}

// The records the converter takes are kept unjudged, and so is a later DIR32 naming the symbol of
// the last record kept; a record of another type naming that symbol is still judged on its own.
TEST(Fold, RecordsKeptUnjudgedAreThoseTheConverterTakes) {
    const FixtureObject object = Labelled(
        Data(2, 0x20, 0x10), {{0, 0, Dir32}, {4, 1, Dir32}, {8, 0, Dir32}, {12, 0, Rel32}});
    const Folded folded = Fold(object);
    ASSERT_EQ(folded.status, 0u) << folded.output;
    EXPECT_EQ(folded.output,
              "in.obj: folded 4 relocations into 3 (1 relative one resolved, 1 against labels "
              "pointed at the section's start): out.obj\n");
    FixtureLayout layout;
    BuildObject(object, &layout);
    const std::uint32_t data = layout.rawData[0];
    EXPECT_EQ(GetU32(folded.object, data + 0), 2u);
    EXPECT_EQ(GetU32(folded.object, data + 4), 0x20u + 8u);
    EXPECT_EQ(GetU32(folded.object, data + 8), 0x10u);
    EXPECT_EQ(GetU32(folded.object, data + 12), 0x90909090u - (12u + 4u));
    const fake::Converted converted = Convert(folded.object);
    EXPECT_EQ(converted.status, 0u) << converted.output;
    EXPECT_EQ(converted.table, TableOf({0, 4, 8}));
}

// The displacement is worked out modulo 2^32, as the field holds it: wrapping either way.
TEST(Fold, RelativeReferencesWrapAround) {
    struct Case {
        std::uint32_t addend;
        std::uint32_t symbol;  // 0: the section at 0; 1: "two" at 8
        std::uint32_t field;
        std::uint32_t expected;
    } cases[] = {
        {0, 0, 0, 0xFFFFFFFC},           // a call to the section's start from its start
        {0xFFFFFFFC, 1, 0, 0x00000000},  // the addend -4 that GNU as puts, to a label at 8
        {0x7FFFFFFF, 1, 8, 0x7FFFFFFF - 4},
        {0xFFFFFFFF, 0, 4, 0xFFFFFFF7},
    };
    for (const Case& c : cases) {
        Bytes data = Data(0, 0, 0);
        PutU32(data, c.field, c.addend);
        const Folded folded = Fold(Labelled(data, {{c.field, c.symbol, Rel32}}));
        ASSERT_EQ(folded.status, 0u) << folded.output;
        FixtureLayout layout;
        BuildObject(Labelled(data, {{c.field, c.symbol, Rel32}}), &layout);
        EXPECT_EQ(GetU32(folded.object, layout.rawData[0] + c.field), c.expected)
            << "addend " << c.addend << " at " << c.field;
        EXPECT_EQ(GetU16(folded.object, RelocationCount), 0u);
        EXPECT_EQ(GetU32(folded.object, SectionTable + Fixture::PointerToRelocations), 0u)
            << "no records left: none pointed to";
        const fake::Converted converted = Convert(folded.object);
        EXPECT_EQ(converted.status, 0u);
        EXPECT_EQ(converted.table, Bytes{}) << "no relocations: an empty table";
    }
}

// Any symbol of .flat at value 0 serves as the base, the first in table order; auxiliary records
// are skipped, so none of them is taken for one.
TEST(Fold, FirstSymbolAtTheSectionStartIsTheBaseAndAuxiliaryRecordsAreSkipped) {
    FixtureObject object = Labelled(Data(0, 0, 0), {{0, 2, Dir32}});
    object.symbols = {FixtureSymbol{"file", 0, -2}, FixtureSymbol{"aux", 0, 1},
                      FixtureSymbol{"two", 8}, FixtureSymbol{".text", 0, 1, 2}};
    Bytes bytes = BuildObject(object);
    FixtureLayout layout;
    BuildObject(object, &layout);
    // Symbol 0 has one auxiliary record: "aux", which would otherwise pass for a base.
    bytes.at(layout.symbolTable + 17) = 1;
    const Folded folded = Fold(bytes);
    ASSERT_EQ(folded.status, 0u) << folded.output;
    EXPECT_EQ(GetU32(folded.object, layout.relocations[0] + 4), 3u);
    EXPECT_EQ(GetU32(folded.object, layout.rawData[0]), 8u);
}

// With no symbol of .flat at value 0, one is added at the end of the symbol table: the string
// table after it moves along, and long names still read.
TEST(Fold, BaseSymbolIsAddedBeforeTheStringTableWhenThereIsNone) {
    FixtureObject object = Labelled(Data(0, 0, 0), {{0, 1, Dir32}, {4, 0, Dir32}});
    object.symbols = {FixtureSymbol{"one", 4}, FixtureSymbol{"two", 8}};
    Bytes bytes = BuildObject(object);
    FixtureLayout layout;
    BuildObject(object, &layout);
    // A long name for symbol 1, in a string table of its own.
    const std::uint32_t strings = layout.symbolTable + 2 * SymbolSize;
    bytes.resize(strings);
    bytes = Concat({bytes, Le32(4 + 14), Text("a_long_label"), Bytes{0, 0}});
    PutU32(bytes, layout.symbolTable + SymbolSize, 0);
    PutU32(bytes, layout.symbolTable + SymbolSize + 4, 4);

    const Folded folded = Fold(bytes);
    ASSERT_EQ(folded.status, 0u) << folded.output;
    EXPECT_EQ(folded.output,
              "in.obj: folded 2 relocations into 2 (0 relative ones resolved, 2 against labels "
              "pointed at the section's start), 1 symbol added: out.obj\n");
    const Bytes& out = folded.object;
    ASSERT_EQ(out.size(), bytes.size() + SymbolSize);
    EXPECT_EQ(GetU32(out, Fixture::NumberOfSymbols), 3u);
    const Bytes added(out.begin() + strings, out.begin() + strings + SymbolSize);
    EXPECT_EQ(added, Concat({Text(".flat"), Bytes(3, 0), Le32(0), Bytes{1, 0, 0, 0, 3, 0}}));
    EXPECT_EQ(Bytes(out.begin() + strings + SymbolSize, out.end()),
              Bytes(bytes.begin() + strings, bytes.end()));
    EXPECT_EQ(GetU32(out, layout.relocations[0] + 4), 2u);
    EXPECT_EQ(GetU32(out, layout.relocations[0] + 14), 2u);
    EXPECT_EQ(GetU32(out, layout.rawData[0]), 8u);
    EXPECT_EQ(GetU32(out, layout.rawData[0] + 4), 4u);
    const fake::Converted converted = Convert(out);
    EXPECT_EQ(converted.status, 0u) << converted.output;
    EXPECT_EQ(converted.table, TableOf({0, 4}));
}

// Folding what the fold wrote changes nothing.
TEST(Fold, FoldingAFoldedObjectChangesNothing) {
    FixtureObject object = Labelled(Data(1, 2, 3), {{0, 1, Dir32}, {4, 2, Rel32}, {8, 1, Dir32}});
    object.symbols = {FixtureSymbol{"two", 8}, FixtureSymbol{"six", 0x18}};
    for (auto& relocation : object.sections[0].relocations) {
        relocation.symbolIndex -= 1;
    }
    const Folded once = Fold(object);
    ASSERT_EQ(once.status, 0u) << once.output;
    const Folded twice = Fold(once.object);
    EXPECT_EQ(twice.status, 0u);
    EXPECT_EQ(twice.output,
              "in.obj: nothing to fold: 2 relocations in the form peltrax takes: out.obj\n");
    EXPECT_EQ(twice.object, once.object);
}

// The output may be the input: it is read whole and closed before anything is written.
TEST(Fold, OutputMayBeTheInput) {
    const FixtureObject object = Labelled(Data(0, 0, 0), {{0, 1, Dir32}});
    fake::Reset();
    fake::files["x.obj"] = BuildObject(object);
    const fake::Result result = fake::RunFold("peltrax-fold x.obj x.obj");
    EXPECT_EQ(result.status, 0u) << result.output;
    EXPECT_EQ(fake::files.size(), 1u);
    FixtureLayout layout;
    BuildObject(object, &layout);
    EXPECT_EQ(GetU32(fake::files["x.obj"], layout.rawData[0]), 8u);
}

// A link followed to the longest path the fold takes, 4,096 bytes: the file written aside is
// named in its folder of 4,095 bytes, and the object moved over the file the link names. One
// byte more is refused before anything is written.
TEST(Fold, OutputBehindALinkToTheLongestPathIsReplacedAndOneByteMoreIsRefused) {
    FixtureLayout layout;
    const Bytes object = BuildObject(Labelled(Data(0, 0, 0), {{0, 1, Dir32}}), &layout);
    for (const std::size_t length : {4096u, 4097u}) {
        const std::string target = std::string(length - 2, 'd') + "/o";
        fake::Reset();
        fake::files["in.obj"] = object;
        fake::files["out.obj"] = Text("the link");
        fake::files[target] = Text("earlier");
        fake::links["out.obj"] = target;
        const fake::Result result = fake::RunFold("peltrax-fold in.obj out.obj");
        EXPECT_EQ(fake::files.size(), 3u) << length << ": a file was left behind";
        EXPECT_EQ(fake::files["out.obj"], Text("the link")) << length;
        if (length == 4096) {
            EXPECT_EQ(result.status, 0u) << result.output;
            EXPECT_EQ(GetU32(fake::files[target], layout.rawData[0]), 8u);
        } else {
            EXPECT_EQ(result.status, 2u);
            EXPECT_EQ(result.output,
                      "in.obj: not folded: out.obj cannot be told where it lies (its path is too "
                      "long): it is left as it was\n");
            EXPECT_EQ(fake::files[target], Text("earlier"));
        }
    }
}

struct Refusal {
    const char* what;
    FixtureObject object;
    std::string output;
};

FixtureObject WithSymbol(std::vector<FixtureRelocation> relocations, FixtureSymbol symbol) {
    FixtureObject object = Labelled(Data(0, 0, 0), relocations);
    object.symbols.push_back(symbol);
    object.sections.push_back(FixtureSection{".data", Bytes{1, 2, 3, 4}, {}});
    return object;
}

// The fold's runs here have no output before them: the last line says that nothing was written
// (FoldProgram.RefusalLeavesAnEarlierOutputAsItWas has one that is left as it was).
const std::string NotFolded1 =
    "in.obj: not folded: 1 of 1 relocations cannot be served by a load-address fix-up; nothing "
    "was written\n";

std::vector<Refusal> Refusals() {
    return {
        {"another section", WithSymbol({{0, 3, Dir32}}, FixtureSymbol{".data", 0, 2}),
         "in.obj:(.flat+0x0): IMAGE_REL_I386_DIR32 against '.data' (.data): the target is in "
         "another section, which the image does not hold; put it into .flat (NASM: section "
         ".flat; GNU as: .section .flat; C: merge the sections with the linker script flat.ld, "
         "then peltrax-fold)\n" +
             NotFolded1},
        {"an external call", WithSymbol({{4, 3, Rel32}}, FixtureSymbol{"_puts", 0, 0, 2}),
         "in.obj:(.flat+0x4): IMAGE_REL_I386_REL32 against '_puts' (external): the target is "
         "defined outside the object; reach outside code through a table of pointers that the "
         "loader fills, or an address it passes in\n" +
             NotFolded1},
        {"a runtime helper", WithSymbol({{4, 3, Rel32}}, FixtureSymbol{"_memset", 0, 0, 2}),
         "in.obj:(.flat+0x4): IMAGE_REL_I386_REL32 against '_memset' (external): a compiler "
         "runtime helper, outside .flat; the compiler calls memcpy, memset, memmove or memcmp "
         "for copies and clears of structures and arrays, even with -ffreestanding: define "
         "them inside .flat\n" +
             NotFolded1},
        {"an image-relative address", WithSymbol({{8, 1, Dir32Nb}}, FixtureSymbol{"x", 0, 1}),
         "in.obj:(.flat+0x8): at 'two'+0x0: IMAGE_REL_I386_DIR32NB against 'two' (.flat+0x8): "
         "an image-relative address (unwind tables, exception data) has no meaning in a flat "
         "image; compile with -fno-asynchronous-unwind-tables\n" +
             NotFolded1},
        {"a symbol past the table", WithSymbol({{0, 9, Dir32}}, FixtureSymbol{"x", 0, 1}),
         "in.obj:(.flat+0x0): at 'x'+0x0: IMAGE_REL_I386_DIR32 against symbol 9 (past the 4 "
         "symbols of the table): the object is damaged; make it anew\n" +
             NotFolded1},
        {"a field past the section's data", WithSymbol({{21, 1, Dir32}}, FixtureSymbol{"x", 0, 1}),
         "in.obj: the field of relocation 0 at .flat+0x15 is not 4 bytes of the section's data "
         "apart from the object's headers, relocations and symbols: the object is damaged\n" +
             NotFolded1},
    };
}

// Every refusal names the relocation in the checker's words, ends with a line that says nothing
// was written, and writes nothing.
TEST(Fold, RefusedRelocationsAreNamedAndNothingIsWritten) {
    for (const Refusal& refusal : Refusals()) {
        const Folded folded = Fold(refusal.object);
        EXPECT_EQ(folded.status, 2u) << refusal.what;
        EXPECT_EQ(folded.output, refusal.output) << refusal.what;
        EXPECT_FALSE(folded.written) << refusal.what;
    }
}

// The fold cuts before it changes any field: a field it would change over the cut marker (at
// 16) would move the cut, so it is refused. A field that ends where the marker begins, or begins
// where it ends, is folded; a DIR32 against the section's start is taken as it stands, as the
// converter takes it.
TEST(Fold, FieldOverTheCutMarkerIsRefusedAndOneJustApartIsFolded) {
    struct Case {
        std::uint32_t field;
        std::uint16_t symbol;
        std::uint16_t type;
        bool refused;
    };
    const Case cases[] = {
        {12, 1, Dir32, false}, {13, 1, Dir32, true},  {16, 2, Rel32, true},
        {19, 0, Rel32, true},  {20, 1, Rel32, false}, {16, 0, Dir32, false},
    };
    for (const Case& c : cases) {
        const Folded folded = Fold(Labelled(Data(0, 0, 0), {{c.field, c.symbol, c.type}}));
        EXPECT_EQ(folded.status, c.refused ? 2u : 0u) << c.field << ": " << folded.output;
        if (c.refused) {
            char place[16];
            std::snprintf(place, sizeof place, "0x%x", c.field);
            EXPECT_EQ(folded.output, std::string("in.obj:(.flat+") + place +
                                         "): the 4-byte field overlaps the cut marker at "
                                         ".flat+0x10, which a fix-up would change: keep the "
                                         "marker apart from any address\n" +
                                         NotFolded1);
        }
    }
}

// The checker's report of an object, which the fold's refusals must stand in.
std::string CheckReport(const Bytes& object) {
    fake::Reset();
    fake::files["in.obj"] = object;
    return fake::RunCheck("peltrax-check in.obj").output;
}

// A REL32 field that shares bytes with a DIR32 one would be resolved into bytes a placer changes:
// it is refused, by the fold and in the checker's report; four bytes apart, both are folded.
TEST(Fold, RelativeFieldSharingBytesWithAnAbsoluteOneIsRefused) {
    for (const std::uint32_t relative : {2u, 4u}) {
        const FixtureObject object = Labelled(Data(0, 0, 0), {{0, 1, Dir32}, {relative, 0, Rel32}});
        const Folded folded = Fold(object);
        if (relative == 4) {
            EXPECT_EQ(folded.status, 0u) << folded.output;
            continue;
        }
        const std::string line =
            "in.obj:(.flat+0x2): the relative field shares bytes with an absolute field, to which "
            "a placer adds the address: its resolved bytes would depend on where the image is "
            "placed; keep the fields apart\n";
        EXPECT_EQ(folded.status, 2u);
        EXPECT_EQ(folded.output, line +
                                     "in.obj: not folded: 1 of 2 relocations cannot be served "
                                     "by a load-address fix-up; nothing was written\n");
        const std::string report = CheckReport(BuildObject(object));
        EXPECT_NE(report.find("2 refused (1 resolved by peltrax-fold, 1 that no load-address "
                              "fix-up serves)"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find(line), std::string::npos) << report;
    }
    // So too when the converter refuses the object as damaged first, for a record that names a
    // symbol past the table: the checker tells every refusal of the fold's plan.
    const FixtureObject damaged =
        Labelled(Data(0, 0, 0), {{0, 99, Dir32}, {4, 1, Dir32}, {6, 0, Rel32}});
    EXPECT_EQ(Fold(damaged).status, 2u);
    const std::string report = CheckReport(BuildObject(damaged));
    EXPECT_NE(report.find("in.obj:(.flat+0x6): the relative field shares bytes with an absolute "
                          "field"),
              std::string::npos)
        << report;
}

// A fix-up that writes the cut marker's value at a multiple of 4 before the cut would cut the
// folded image there: refused by the fold, told by the checker; one less is folded.
TEST(Fold, FixUpThatWritesTheMarkerIsRefused) {
    for (const std::uint32_t value : {0x54554332u - 8, 0x54554332u - 9}) {
        // A DIR32 against "two" at 8 whose field holds the marker's value less 8.
        const FixtureObject object = Labelled(Data(value, 0, 0), {{0, 1, Dir32}, {4, 0, Rel32}});
        const Folded folded = Fold(object);
        if (value != 0x54554332u - 8) {
            EXPECT_EQ(folded.status, 0u) << folded.output;
            continue;
        }
        const std::string reason =
            "the fix-ups write the cut marker's value at .flat+0x0, inside the image of 16 bytes: "
            "the folded image would end there; keep that value out of the fields\n";
        EXPECT_EQ(folded.status, 2u);
        EXPECT_EQ(folded.output, "in.obj: not folded: " + reason);
        const std::string report = CheckReport(BuildObject(object));
        EXPECT_NE(report.find("  peltrax-fold refuses the object: " + reason), std::string::npos)
            << report;
    }
}

// A field of exactly four bytes at the end of the section's data is folded; one byte further
// it is refused.
TEST(Fold, FieldEndingAtTheSectionsEndFitsAndOneByteFurtherDoesNot) {
    EXPECT_EQ(Fold(Labelled(Data(0, 0, 0), {{20, 1, Dir32}})).status, 0u);
    EXPECT_EQ(Fold(Labelled(Data(0, 0, 0), {{21, 1, Dir32}})).status, 2u);
    EXPECT_EQ(Fold(Labelled(Data(0, 0, 0), {{0xFFFFFFFF, 1, Rel32}})).status, 2u);
}

TEST(Fold, EveryRefusedRelocationIsCountedAndTwentyAreShown) {
    std::vector<FixtureRelocation> relocations;
    for (std::uint32_t i = 0; i < 25; ++i) {
        relocations.push_back({0, 1, Dir32Nb});
    }
    relocations.push_back({0, 1, Dir32});
    const Folded folded = Fold(Labelled(Data(0, 0, 0), relocations));
    EXPECT_EQ(folded.status, 2u);
    const std::string last =
        "... and 5 more\nin.obj: not folded: 25 of 26 relocations cannot be served by a "
        "load-address fix-up; nothing was written\n";
    ASSERT_GE(folded.output.size(), last.size());
    EXPECT_EQ(folded.output.substr(folded.output.size() - last.size()), last);
    std::size_t lines = 0;
    for (char c : folded.output) {
        lines += c == '\n';
    }
    EXPECT_EQ(lines, 22u);
}

// What the converter refuses before any relocation, the fold refuses with its message.
TEST(Fold, ObjectsTheConverterRefusesOutrightAreRefusedWithItsMessage) {
    using namespace expected;
    FixtureObject noFlat = MinimalObject();
    noFlat.sections[0].name = ".text";
    FixtureObject noData = MinimalObject();
    Bytes uninitialized = BuildObject(noData);
    PutU32(uninitialized, SectionTable + Fixture::PointerToRawData, 0);
    Bytes damaged = BuildObject(MinimalObject());
    PutU32(damaged, SectionTable + Fixture::SizeOfRawData, 0x10000000);
    // An AMD64 object is refused as peltrax64 refuses it, and told so.
    FixtureObject amd64NoFlat = noFlat;
    amd64NoFlat.machine = 0x8664;
    const struct {
        Bytes object;
        std::string output;
    } cases[] = {
        {Text("MZ"),
         "in.obj: a PE image (MZ), a linked program or library: an object is "
         "needed, the one the linker was given\nin.obj: not folded: peltrax refuses "
         "the object with \"Source file is not COFF.\"\n"},
        {BuildObject(noFlat),
         "in.obj: not folded: peltrax refuses the object with \"Source file "
         "doesn't contain .flat section.\"\n"},
        {uninitialized,
         "in.obj: not folded: peltrax refuses the object with \"Source file's "
         ".flat section holds no data.\"\n"},
        {damaged,
         "in.obj: the data of .flat (268435456 bytes at 0x3c) lies outside the file of "
         "108 bytes: the object is damaged\nin.obj: not folded: peltrax refuses the "
         "object with \"Source file is damaged.\"\n"},
        {BuildObject(amd64NoFlat),
         "in.obj: not folded: peltrax64 refuses the object with \"Source file "
         "doesn't contain .flat section.\"\n"},
    };
    for (const auto& c : cases) {
        const Folded folded = Fold(c.object);
        EXPECT_EQ(folded.status, 2u);
        EXPECT_EQ(folded.output, c.output);
        EXPECT_FALSE(folded.written);
    }
}

TEST(Fold, UnreadableInputIsRefused) {
    fake::Reset();
    fake::Result result = fake::RunFold("peltrax-fold missing.obj out.obj");
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(result.output, "missing.obj: not folded: source file not found\n");
    const Folded large = Fold(Bytes(2000001, 0));
    EXPECT_EQ(large.status, 2u);
    // No object at its start: only the size, the limit and what to do.
    EXPECT_EQ(large.output,
              "in.obj: 2000001 bytes, more than the 2,000,000 bytes peltrax reads: a merge with "
              "flat.ld or flat-elf.ld makes zeroed data (.bss, COMMON) bytes of the file, so a "
              "large static array makes it too large; take such a buffer from the loader (a "
              "pointer it hands the entry) instead, and leave out what the image does not need, "
              "such as debugging information (strip --strip-debug)\n"
              "in.obj: not folded: Source file is too large.\n");
}

// Written, the headers, relocations or fields would change what the rules read to judge them.
TEST(Fold, RecordsLaidOverOneAnotherAreRefusedWhenTheFoldMustWrite) {
    // Symbol 0 is laid over the end of the section's data, the symbol table over the relocation
    // record that follows it: symbol 0 is a label at 8, read from data bytes 14 to 19.
    Bytes data(24, 0);
    PutU32(data, 14, 8);
    PutU16(data, 18, 1);
    FixtureObject object = Labelled(data, {{0, 0, Dir32}});
    FixtureLayout layout;
    Bytes bytes = BuildObject(object, &layout);
    PutU32(bytes, Fixture::PointerToSymbolTable, layout.relocations[0] - SymbolSize);
    Folded folded = Fold(bytes);
    EXPECT_EQ(folded.status, 2u);
    EXPECT_EQ(folded.output,
              "in.obj: the headers, the .flat relocations and the symbol table overlap one "
              "another: the object is damaged\nin.obj: not folded: nothing was written\n");
    EXPECT_FALSE(folded.written);

    // The section's one relocation record lies in its own data, at 12, and names that field.
    data = Bytes(32, 0x90);
    PutU32(data, 12, 12);
    PutU32(data, 16, 1);
    PutU16(data, 20, Dir32);
    object = Labelled(data, {});
    bytes = BuildObject(object, &layout);
    PutU32(bytes, SectionTable + Fixture::PointerToRelocations, layout.rawData[0] + 12);
    PutU16(bytes, RelocationCount, 1);
    folded = Fold(bytes);
    EXPECT_EQ(folded.status, 2u);
    EXPECT_EQ(folded.output,
              "in.obj: the field of relocation 0 at .flat+0xc is not 4 bytes of the section's "
              "data apart from the object's headers, relocations and symbols: the object is "
              "damaged\n" +
                  NotFolded1);
}

// The section's data over the records or the header that the fold rewrites: those bytes are part
// of what a linker links, so the layout is damaged and nothing is written.
TEST(Fold, DataLaidOverTheRecordsOrTheSectionHeaderIsRefused) {
    // The record lies in the data, at 12, after the field at 0 and the marker at 4.
    Bytes data = Concat({Le32(0), Text("2CUT"), Bytes(32, 0x90)});
    FixtureObject object = Labelled(data, {});
    FixtureLayout layout;
    Bytes bytes = BuildObject(object, &layout);
    PutU32(bytes, layout.rawData[0] + 12, 0);  // VirtualAddress
    PutU32(bytes, layout.rawData[0] + 16, 1);  // the label "two" at 8
    PutU16(bytes, layout.rawData[0] + 20, Dir32);
    PutU32(bytes, SectionTable + Fixture::PointerToRelocations, layout.rawData[0] + 12);
    PutU16(bytes, RelocationCount, 1);
    const std::string refused =
        "in.obj: the data of .flat lies over its relocation records or the headers, which the "
        "fold rewrites: the object is damaged\n"
        "in.obj: not folded: nothing was written\n";
    Folded folded = Fold(bytes);
    EXPECT_EQ(folded.status, 2u);
    EXPECT_EQ(folded.output, refused);
    EXPECT_FALSE(folded.written);

    // The data begins at the section's own header: the header is part of the image.
    object = Labelled(Data(0, 0, 0), {{0, 1, Dir32}});
    bytes = BuildObject(object, &layout);
    const std::uint32_t shift = layout.rawData[0] - SectionTable;
    PutU32(bytes, SectionTable + Fixture::PointerToRawData, SectionTable);
    PutU32(bytes, SectionTable + Fixture::SizeOfRawData, shift + 24);
    PutU32(bytes, layout.relocations[0], shift);
    folded = Fold(bytes);
    EXPECT_EQ(folded.status, 2u);
    EXPECT_EQ(folded.output, refused);

    // The data ending where its records begin is apart from them, and folded.
    object = Labelled(Data(0, 0, 0), {{0, 1, Dir32}});
    bytes = BuildObject(object, &layout);
    ASSERT_EQ(layout.relocations[0], layout.rawData[0] + 24);
    EXPECT_EQ(Fold(bytes).status, 0u);
}

// A relocation that names an auxiliary record, not a symbol, is damage, even where the record's
// bytes read as a symbol of .flat at 0 and the converter takes it.
TEST(Fold, RelocationNamingAnAuxiliaryRecordIsDamage) {
    FixtureObject object = Labelled(Data(0, 0, 0), {{0, 1, Dir32}, {4, 2, Dir32}});
    object.symbols = {FixtureSymbol{".flat"}, FixtureSymbol{"aux", 0, 1}, FixtureSymbol{"two", 8}};
    FixtureLayout layout;
    Bytes bytes = BuildObject(object, &layout);
    bytes.at(layout.symbolTable + 17) = 1;  // symbol 0 has one auxiliary record, "aux"
    const Folded folded = Fold(bytes);
    EXPECT_EQ(folded.status, 2u);
    EXPECT_EQ(folded.output,
              "in.obj: relocation 0 names symbol 1, an auxiliary record of the symbol before it, "
              "not a symbol: the object is damaged\n"
              "in.obj: not folded: 1 of 2 relocations cannot be served by a load-address fix-up; "
              "nothing was written\n");
    EXPECT_FALSE(folded.written);
    // The converter reads the record by its index, as it always has.
    object.sections[0].relocations = {{0, 1, Dir32}};
    bytes = BuildObject(object, &layout);
    bytes.at(layout.symbolTable + 17) = 1;
    EXPECT_EQ(Convert(bytes).status, 0u);
    EXPECT_EQ(Fold(bytes).status, 2u);
}

// A section's own symbol (storage class 104) stands for the section's start, whatever its value,
// as ld reads it: the field keeps its addend, and the record names the start.
TEST(Fold, SectionSymbolIsTheSectionsStartWhateverItsValue) {
    FixtureObject object = Labelled(Data(4, 0xFFFFFFF0, 0), {{0, 3, Dir32}, {4, 3, Rel32}});
    object.symbols.push_back(FixtureSymbol{".data", 0x10, 1, 104});
    FixtureLayout layout;
    BuildObject(object, &layout);
    const Folded folded = Fold(object);
    ASSERT_EQ(folded.status, 0u) << folded.output;
    EXPECT_EQ(GetU32(folded.object, layout.rawData[0]), 4u);
    EXPECT_EQ(GetU32(folded.object, layout.rawData[0] + 4), 0xFFFFFFF0u - 8);
    EXPECT_EQ(GetU32(folded.object, layout.relocations[0] + 4), 0u);
    // The same symbol of class 3 (static) is a label at 0x10.
    object.symbols[3].storageClass = 3;
    const Folded label = Fold(object);
    ASSERT_EQ(label.status, 0u) << label.output;
    EXPECT_EQ(GetU32(label.object, layout.rawData[0]), 4u + 0x10);
    EXPECT_EQ(GetU32(label.object, layout.rawData[0] + 4), 0xFFFFFFF0u + 0x10 - 8);
}

// A weak external (storage class 105) whose auxiliary record names a default in .flat is that
// default, as ld links it when no other object defines the name; a default elsewhere is refused
// with a line that says the symbol is weak.
TEST(Fold, WeakExternalIsItsDefaultInFlat) {
    FixtureObject object = Labelled(Data(0, 0xFFFFFFFC, 0), {{0, 3, Dir32}, {4, 3, Rel32}});
    object.symbols.push_back(FixtureSymbol{"_helper", 0, 0, 105});
    object.symbols.push_back(FixtureSymbol{"tag", 0, 0, 0});
    object.symbols.push_back(FixtureSymbol{"_dflt", 0x14, 1, 2});
    object.sections.push_back(FixtureSection{".data", Bytes{1, 2, 3, 4}, {}});
    FixtureLayout layout;
    const auto withDefault = [&](std::uint32_t tag) {
        Bytes bytes = BuildObject(object, &layout);
        bytes.at(layout.symbolTable + 3 * SymbolSize + 17) = 1;
        PutU32(bytes, layout.symbolTable + 4 * SymbolSize, tag);
        PutU32(bytes, layout.symbolTable + 4 * SymbolSize + 4, 3);  // search the alias
        return bytes;
    };
    const Folded folded = Fold(withDefault(5));
    ASSERT_EQ(folded.status, 0u) << folded.output;
    EXPECT_EQ(GetU32(folded.object, layout.rawData[0]), 0x14u);
    EXPECT_EQ(GetU32(folded.object, layout.rawData[0] + 4), 0xFFFFFFFCu + 0x14 - 8);
    const fake::Converted converted = Convert(folded.object);
    EXPECT_EQ(converted.status, 0u);
    EXPECT_EQ(converted.table, TableOf({0}));

    object.symbols[5].sectionNumber = 2;  // the default in .data
    Folded refused = Fold(withDefault(5));
    EXPECT_EQ(refused.status, 2u);
    EXPECT_EQ(refused.output,
              "in.obj:(.flat+0x0): IMAGE_REL_I386_DIR32 against '_helper' (weak external): a "
              "weak symbol (IMAGE_SYM_CLASS_WEAK_EXTERNAL), whose definition or default a "
              "linker picks, and none has run; define it inside .flat, or link the objects with "
              "ld -r first\n"
              "in.obj:(.flat+0x4): IMAGE_REL_I386_REL32 against '_helper' (weak external): a "
              "weak symbol (IMAGE_SYM_CLASS_WEAK_EXTERNAL), whose definition or default a "
              "linker picks, and none has run; define it inside .flat, or link the objects with "
              "ld -r first\n"
              "in.obj: not folded: 2 of 2 relocations cannot be served by a load-address "
              "fix-up; nothing was written\n");
    // A default past the table, or one that is the auxiliary record itself, is no default.
    object.symbols[5].sectionNumber = 1;
    EXPECT_EQ(Fold(withDefault(6)).status, 2u);
    EXPECT_EQ(Fold(withDefault(4)).status, 2u);
}

// The symbol is added only when nothing any header points to follows the symbol table, and
// when the folded object still fits what the converter reads.
TEST(Fold, SymbolIsAddedOnlyWhereNothingMovesAndTheObjectStaysReadable) {
    FixtureObject object = Labelled(Data(0, 0, 0), {{0, 1, Dir32}});
    object.symbols = {FixtureSymbol{"two", 8}, FixtureSymbol{"six", 0x18}};
    for (auto& relocation : object.sections[0].relocations) {
        relocation.symbolIndex = 0;
    }
    FixtureLayout layout;
    const Bytes bytes = BuildObject(object, &layout);
    const std::string noRoom =
        "in.obj: not folded: no symbol of .flat stands at the section's start, and none can be "
        "added: ";

    Folded folded = Fold(bytes);
    EXPECT_EQ(folded.status, 0u) << folded.output;

    // The section's data moved after the string table: it would move again.
    Bytes dataAfter = BuildObject(object, &layout);
    const Bytes section(dataAfter.begin() + layout.rawData[0],
                        dataAfter.begin() + layout.rawData[0] + 24);
    dataAfter = Concat({dataAfter, section});
    PutU32(dataAfter, SectionTable + Fixture::PointerToRawData,
           static_cast<std::uint32_t>(dataAfter.size() - 24));
    folded = Fold(dataAfter);
    EXPECT_EQ(folded.status, 2u);
    EXPECT_EQ(folded.output,
              noRoom + "section data, relocations or line numbers follow the symbol table\n");

    // The last symbol's auxiliary records end at the table's end: the symbol goes after them.
    // One more, and the added symbol would be read as its auxiliary record.
    for (const std::uint8_t aux : {1, 2}) {
        // "two" has "six" as its auxiliary record, and with 2 one more past the table's end.
        Bytes ending = BuildObject(object, &layout);
        ending.at(layout.symbolTable + 17) = aux;
        folded = Fold(ending);
        if (aux == 1) {
            EXPECT_EQ(folded.status, 0u) << folded.output;
        } else {
            EXPECT_EQ(folded.status, 2u);
            EXPECT_EQ(folded.output, noRoom +
                                         "the last symbol's auxiliary records run past the "
                                         "end of the symbol table\n");
        }
    }

    // The largest object to which 18 bytes can be added, and one byte more.
    for (const std::uint32_t size : {2000000u - SymbolSize, 2000000u - SymbolSize + 1}) {
        Bytes padded = bytes;
        padded.resize(size, 0);
        folded = Fold(padded);
        if (size == 2000000u - SymbolSize) {
            EXPECT_EQ(folded.status, 0u) << folded.output;
            EXPECT_EQ(folded.object.size(), 2000000u);
            EXPECT_EQ(Convert(folded.object).status, 0u);
        } else {
            EXPECT_EQ(folded.status, 2u);
            EXPECT_EQ(folded.output, noRoom +
                                         "the folded object would be larger than the "
                                         "2,000,000 bytes peltrax reads\n");
        }
    }
}

// The overflow form: 0xFFFF in the count, the real count (with itself) in the first record. Once
// the relative references are resolved, up to 65,535 records remain in a plain count.
Bytes Overflow(std::uint32_t absolute, std::uint32_t relative) {
    FixtureObject object = Labelled(Data(0, 0, 0), {});
    auto& relocations = object.sections[0].relocations;
    relocations.push_back({absolute + relative + 1, 0, 0});
    for (std::uint32_t i = 0; i < absolute; ++i) {
        relocations.push_back({8, 1, Dir32});
    }
    for (std::uint32_t i = 0; i < relative; ++i) {
        relocations.push_back({4, 1, Rel32});
    }
    Bytes bytes = BuildObject(object);
    PutU16(bytes, RelocationCount, 0xFFFF);
    PutU32(bytes, Characteristics, GetU32(bytes, Characteristics) | 0x01000000);
    return bytes;
}

TEST(Fold, OverflowFormBecomesAPlainCountOfUpTo65535) {
    const Folded folded = Fold(Overflow(65535, 2));
    ASSERT_EQ(folded.status, 0u) << folded.output;
    EXPECT_EQ(folded.output,
              "in.obj: folded 65537 relocations into 65535 (2 relative ones resolved, 65535 "
              "against labels pointed at the section's start), the count's overflow form made "
              "plain: out.obj\n");
    EXPECT_EQ(GetU16(folded.object, RelocationCount), 0xFFFF);
    EXPECT_EQ(GetU32(folded.object, Characteristics) & 0x01000000, 0u);
    const fake::Converted converted = Convert(folded.object);
    EXPECT_EQ(converted.status, 0u);
    EXPECT_EQ(converted.table.size(), 4u * 65536);

    const Folded tooMany = Fold(Overflow(65536, 2));
    EXPECT_EQ(tooMany.status, 2u);
    EXPECT_EQ(tooMany.output,
              "in.obj: not folded: 65536 relocations would remain, more than the 65,535 that a "
              "section's count holds for peltrax; split the code or its references\n");
    EXPECT_FALSE(tooMany.written);
}

// The output appears only whole: written aside, moved into place, and on any failure the file
// written aside is deleted and an earlier output left as it was.
TEST(Fold, FailuresOnTheOutputLeaveTheEarlierOneAsItWas) {
    const Bytes object = BuildObject(Labelled(Data(0, 0, 0), {{0, 1, Dir32}}));
    const Bytes earlier = Text("earlier output");
    const struct {
        const char* what;
        void (*fault)();
        std::string output;
    } cases[] = {
        {"create", [] { fake::faults.failCreateNew = true; },
         "in.obj: not folded: cannot create a file beside the output to write it to out.obj\n"},
        {"write", [] { fake::faults.failWriteTo = "peltrax-fold-00.tmp"; },
         "in.obj: not folded: cannot write the output\n"},
        {"short write", [] { fake::faults.shortWriteTo = "peltrax-fold-00.tmp"; },
         "in.obj: not folded: cannot write the output\n"},
        {"close", [] { fake::faults.failCloseOf = "peltrax-fold-00.tmp"; },
         "in.obj: not folded: cannot write the output\n"},
        {"move", [] { fake::faults.failMove = true; },
         "in.obj: not folded: cannot move the output into place as out.obj\n"},
    };
    for (const auto& c : cases) {
        fake::Reset();
        fake::files["in.obj"] = object;
        fake::files["out.obj"] = earlier;
        c.fault();
        const fake::Result result = fake::RunFold("peltrax-fold in.obj out.obj");
        EXPECT_EQ(result.status, 2u) << c.what;
        EXPECT_EQ(result.output, c.output) << c.what;
        EXPECT_EQ(fake::files["out.obj"], earlier) << c.what;
        EXPECT_EQ(fake::files.size(), 2u) << c.what << ": the file written aside is left";
    }
}

// A name taken by another file is passed over for the next; when all hundred are taken, the
// refusal names them.
TEST(Fold, FileWrittenAsideTakesANameNoFileHas) {
    fake::Reset();
    fake::files["in.obj"] = BuildObject(MinimalObject());
    const auto name = [](int i) {
        return std::string("peltrax-fold-") + char('0' + i / 10) + char('0' + i % 10) + ".tmp";
    };
    for (int i = 0; i < 12; ++i) {
        fake::files[name(i)] = Text("someone else's");
    }
    const fake::Result result = fake::RunFold("peltrax-fold in.obj out.obj");
    EXPECT_EQ(result.status, 0u) << result.output;
    EXPECT_EQ(fake::files["out.obj"], BuildObject(MinimalObject()));
    EXPECT_EQ(fake::files.size(), 2u + 12u);
    EXPECT_EQ(fake::files["peltrax-fold-11.tmp"], Text("someone else's"));

    // In a folder the name of the file replaced gives, not the folder the run is in.
    fake::files.erase("out.obj");
    fake::files["sub/out.obj"] = Text("earlier");
    EXPECT_EQ(fake::RunFold("peltrax-fold in.obj sub/out.obj").status, 0u);
    EXPECT_EQ(fake::files["sub/out.obj"], BuildObject(MinimalObject()));
    EXPECT_EQ(fake::files.size(), 2u + 12u);

    for (int i = 12; i < 100; ++i) {
        fake::files[name(i)] = Text("someone else's");
    }
    fake::standardOutput.clear();
    const fake::Result full = fake::RunFold("peltrax-fold in.obj out.obj");
    EXPECT_EQ(full.status, 2u);
    EXPECT_EQ(full.output,
              "in.obj: not folded: the files peltrax-fold-00.tmp to peltrax-fold-99.tmp, left by "
              "runs that were ended, are in the way in the folder of out.obj\n");
    EXPECT_EQ(fake::files.count("out.obj"), 0u);
}

TEST(Fold, Arguments) {
    const std::string usage =
        "usage: peltrax-fold [--format=text|json] INPUT OUTPUT\nTry 'peltrax-fold --help' for more "
        "information.\n";
    const struct {
        const char* command;
        unsigned status;
        std::string output;
        std::string error;
    } cases[] = {
        {"peltrax-fold", 2, "", "peltrax-fold: missing INPUT and OUTPUT\n" + usage},
        {"peltrax-fold in.obj", 2, "", "peltrax-fold: missing OUTPUT after 'in.obj'\n" + usage},
        {"peltrax-fold in.obj out.obj more", 2, "", "peltrax-fold: extra operand 'more'\n" + usage},
        {"peltrax-fold -x in.obj out.obj", 2, "", "peltrax-fold: unknown option '-x'\n" + usage},
        {"peltrax-fold in.obj out.obj --verbose", 2, "",
         "peltrax-fold: unknown option '--verbose'\n" + usage},
        {"peltrax-fold --version", 0, "peltrax-fold " PELTRAX_VERSION "\n", ""},
        {"peltrax-fold in.obj --version", 0, "peltrax-fold " PELTRAX_VERSION "\n", ""},
    };
    for (const auto& c : cases) {
        fake::Reset();
        fake::files["in.obj"] = BuildObject(MinimalObject());
        const fake::Result result = fake::RunFold(c.command);
        EXPECT_EQ(result.status, c.status) << c.command;
        EXPECT_EQ(result.output, c.output) << c.command;
        EXPECT_EQ(fake::standardError, c.error) << c.command;
        EXPECT_EQ(fake::files.size(), 1u) << c.command << ": nothing is written";
    }
    fake::Reset();
    const fake::Result help = fake::RunFold("peltrax-fold --help");
    EXPECT_EQ(help.status, 0u);
    EXPECT_EQ(help.output.rfind("usage: peltrax-fold [--format=text|json] INPUT OUTPUT\n", 0), 0u);

    // After "--", names that begin with "-" are files.
    fake::Reset();
    fake::files["-in.obj"] = BuildObject(MinimalObject());
    const fake::Result dashes = fake::RunFold("peltrax-fold -- -in.obj -out.obj");
    EXPECT_EQ(dashes.status, 0u) << dashes.output;
    EXPECT_EQ(fake::files["-out.obj"], BuildObject(MinimalObject()));
}

}  // namespace
