// SPDX-License-Identifier: MIT
// peltrax-check's table listing and its reports as data, and peltrax-fold's, inside the test
// process: one row for each form of table, the names whose bytes need keeping, and the format
// option. The real objects' documents are checked against their schemas in tests/real.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "coff_fixture.h"
#include "common/text.h"
#include "diagnose/record.h"
#include "fake_kernel.h"
#include "object/object_image.h"

namespace {

constexpr std::uint16_t Rel32 = 20;

// The minimal object with a label at 4 and an external symbol: symbols 0 (.flat), 1 (label), 2
// (ext).
FixtureObject LabelledObject() {
    FixtureObject object = MinimalObject();
    object.symbols.push_back(FixtureSymbol{"label", 4, 1, 3});
    object.symbols.push_back(FixtureSymbol{"ext", 0, 0, 2});
    return object;
}

struct TableCase {
    const char* what;
    std::function<void(FixtureObject&)> change;
    unsigned status;
    const char* listing;
};

const TableCase TableCases[] = {
    {"the converter's own table", [](FixtureObject&) {}, 0,
     "in.obj: converts\n"
     "  1 field in the table the converter writes\n"
     "in.obj:(.flat+0x4): at 'label'+0x0: table field holds 0x0\n"},
    {"a field that holds an offset into a label",
     [](FixtureObject& o) { PutU32(o.sections[0].data, 4, 5); }, 0,
     "in.obj: converts\n"
     "  1 field in the table the converter writes\n"
     "in.obj:(.flat+0x4): at 'label'+0x0: table field holds 0x5, in 'label'+0x1\n"},
    {"a reference to the label, which the fold points at the start",
     [](FixtureObject& o) { o.sections[0].relocations[0].symbolIndex = 1; }, 2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  1 field in the table of the object peltrax-fold writes\n"
     "in.obj:(.flat+0x4): at 'label'+0x0: table field holds 0x4, in 'label'+0x0\n"},
    {"a relative reference, which the fold resolves",
     [](FixtureObject& o) { o.sections[0].relocations[0].type = Rel32; }, 2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  0 fields in the table of the object peltrax-fold writes\n"},
    {"a field the fold would write beside one it refuses",
     [](FixtureObject& o) {
         o.sections[0].relocations[0].symbolIndex = 1;
         o.sections[0].relocations.push_back(FixtureRelocation{0, 2, Rel32});
     },
     2,
     "in.obj: refused with \"No relocations found.\" (status 2)\n"
     "  1 field that peltrax-fold would write in the table, but it refuses the object\n"
     "in.obj:(.flat+0x4): at 'label'+0x0: table field holds 0x4, in 'label'+0x0\n"},
    // The last field that lies within the section's 16 bytes, and the first that does not.
    {"a field that ends with the section",
     [](FixtureObject& o) { o.sections[0].relocations[0].virtualAddress = 12; }, 1,
     "in.obj: converts\n"
     "  1 field in the table the converter writes\n"
     "in.obj:(.flat+0xc): at 'label'+0x8: table field holds 0x4030201\n"},
    {"a field past the section's end",
     [](FixtureObject& o) { o.sections[0].relocations[0].virtualAddress = 13; }, 1,
     "in.obj: converts\n"
     "  1 field in the table the converter writes\n"
     "in.obj:(.flat+0xd): at 'label'+0x9: table field outside the bytes of .flat\n"},
    {"no .flat section", [](FixtureObject& o) { o.sections[0].name = ".text"; }, 2,
     "in.obj: refused with \"Source file doesn't contain .flat section.\" (status 2)\n"
     "  no table: the object is not read as far as the relocations of .flat\n"},
};

TEST(CheckTable, EachFormOfTableListsItsFields) {
    for (const TableCase& row : TableCases) {
        FixtureObject object = LabelledObject();
        row.change(object);
        fake::Reset();
        fake::files["in.obj"] = BuildObject(object);
        const fake::Result result = fake::RunCheck("peltrax-check --table in.obj");
        EXPECT_TRUE(result.exited) << row.what;
        EXPECT_EQ(result.status, row.status) << row.what;
        EXPECT_EQ(result.output, row.listing) << row.what;
    }
}

// An object of a line table, COFF and ELF: each field's line names the source line the field
// was compiled from, where a diagnostic's does, and its JSON record the file and line.
TEST(CheckTable, FieldsNameTheirSourceLines) {
    const struct {
        const char* fixture;
        const char* line;
        const char* record;
    } cases[] = {
        {"c/gcc-O2-g.obj",
         "in.obj:(.flat+0x17): in function '_run_step': examples/c/steps.c:57: table field holds "
         "0x330, in '_calls'+0x0\n",
         "{\"relocation\":1,\"offset\":23,\"value\":816,\"target\":{\"name\":{\"text\":"
         "\"_calls\"},\"function\":false,\"offset\":0},\"enclosing\":{\"name\":{\"text\":"
         "\"_run_step\"},\"function\":true,\"offset\":7},\"source\":{\"file\":{\"text\":"
         "\"examples/c/steps.c\"},\"line\":57}}"},
        {"elf/c-gcc-O2-g.o",
         "in.obj:(.flat+0x45): in function 'run_step': examples/c/steps.c:57: table field holds "
         "0x350, in 'calls'+0x0\n",
         "\"offset\":69,\"value\":848,"},
    };
    for (const auto& row : cases) {
        std::ifstream in(std::string(PELTRAX_REAL_FIXTURES) + "/" + row.fixture, std::ios::binary);
        const Bytes object((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(object.empty()) << row.fixture;
        const auto run = [&object](const std::string& command) {
            fake::Reset();
            fake::files["in.obj"] = object;
            return fake::RunCheck(command);
        };
        const fake::Result text = run("peltrax-check --table in.obj");
        EXPECT_NE(text.output.find(row.line), std::string::npos) << row.fixture << text.output;
        const fake::Result json = run("peltrax-check --format=json --table in.obj");
        EXPECT_NE(json.output.find(row.record), std::string::npos) << row.fixture;
    }
}

struct NameCase {
    const char* what;
    std::string name;
    const char* record;  // the name's JSON object
};

const NameCase NameCases[] = {
    {"printable ASCII", "plain~", "{\"text\":\"plain~\"}"},
    {"DEL, the first byte past it", "a\x7f", "{\"text\":\"a\x7f\",\"bytes\":\"617f\"}"},
    {"JSON's own escapes", "a\"\\\x01\n",
     "{\"text\":\"a\\\"\\\\\\u0001\\n\",\"bytes\":\"61225c010a\"}"},
    {"valid UTF-8", "\xc3\xa9t\xc3\xa9",
     "{\"text\":\"\xc3\xa9t\xc3\xa9\",\"bytes\":\"c3a974c3a9\"}"},
    {"a byte of no sequence", "a\xff", "{\"text\":\"a\xef\xbf\xbd\",\"bytes\":\"61ff\"}"},
    {"a surrogate's encoding", "\xed\xa0\x80",
     "{\"text\":\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\",\"bytes\":\"eda080\"}"},
};

// Every name keeps its bytes: the text alone for printable ASCII, else the text with U+FFFD for
// each byte of no UTF-8 sequence and every byte in hexadecimal.
TEST(CheckJson, NamesKeepEveryByte) {
    for (const NameCase& row : NameCases) {
        FixtureObject object = LabelledObject();
        object.symbols[1].name = row.name;
        fake::Reset();
        fake::files["in.obj"] = BuildObject(object);
        const fake::Result result = fake::RunCheck("peltrax-check --format=json --table in.obj");
        EXPECT_EQ(result.status, 0u) << row.what;
        const std::string enclosing = std::string("\"enclosing\":{\"name\":") + row.record;
        EXPECT_NE(result.output.find(enclosing), std::string::npos) << row.what << "\n"
                                                                    << result.output;
    }
}

// A refused relocation's record: its kind, place, symbol, type, text and hint.
TEST(CheckJson, RefusedRelocationIsOneRecord) {
    FixtureObject object = LabelledObject();
    object.sections[0].relocations[0] = FixtureRelocation{4, 2, Rel32};
    fake::Reset();
    fake::files["in.obj"] = BuildObject(object);
    const fake::Result result = fake::RunCheck("peltrax-check --format=json in.obj");
    EXPECT_EQ(result.status, 2u);
    const std::string record =
        "\"diagnostics\":[{\"kind\":\"relocation-external-symbol\",\"offset\":4,\"relocation\":"
        "null,\"enclosing\":{\"name\":{\"text\":\"label\"},\"function\":false,\"offset\":0},"
        "\"symbol\":{\"index\":2,\"name\":{\"text\":\"ext\"},\"home\":\"external\"},\"type\":{"
        "\"name\":\"IMAGE_REL_I386_REL32\",\"value\":20},\"text\":\"in.obj:(.flat+0x4): at "
        "'label'+0x0: IMAGE_REL_I386_REL32 against 'ext' (external): the target is defined "
        "outside the object; reach outside code through a table of pointers that the loader "
        "fills, or an address it passes in\",\"hint\":\"the target is defined outside the "
        "object; reach outside code through a table of pointers that the loader fills, or an "
        "address it passes in\",\"source\":null}]";
    EXPECT_NE(result.output.find(record), std::string::npos) << result.output;
    EXPECT_EQ(result.output.back(), '\n');
}

// An ELF symbol spans the bytes its size gives: the jump table GCC puts after memset (0x240, 0x2f
// bytes, so to 0x26f) stands in no symbol, and the table's first field at 0x270 names none,
// where a field inside run_step names its function.
TEST(CheckTable, PlacesPastASymbolsSizeStandInNone) {
    std::ifstream in(std::string(PELTRAX_REAL_FIXTURES) + "/elf/c-gcc-O2-g.o", std::ios::binary);
    fake::Reset();
    fake::files["in.o"] =
        Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fake::Result result = fake::RunCheck("peltrax-check --table in.o");
    EXPECT_NE(result.output.find("\nin.o:(.flat+0x270): table field holds 0xd0, in "
                                 "'run_step'+0xa0\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\nin.o:(.flat+0x45): in function 'run_step': "),
              std::string::npos)
        << result.output;
}

// A SARIF result without a source line stands at the bytes of the object its line is about: a
// refused relocation's field by its type (2 bytes of DIR16, 4 of an AMD64 REL32, whose table
// lists 8-byte fields), and a name's backslash is a byte of it, not a separator, on POSIX
// systems.
TEST(CheckSarif, ResultsStandAtTheirBytes) {
    struct Case {
        const char* what;
        std::function<void(FixtureObject&)> change;
        const char* region;
    };
    const Case cases[] = {
        {"an i386 DIR16 against an external symbol",
         [](FixtureObject& o) {
             o.sections[0].relocations[0] = FixtureRelocation{4, 2, 1};
         },
         "\"region\":{\"byteOffset\":64,\"byteLength\":2}"},
        {"an AMD64 REL32 against an external symbol",
         [](FixtureObject& o) {
             o.machine = 0x8664;
             o.sections[0].relocations[0] = FixtureRelocation{4, 2, 4};
         },
         "\"region\":{\"byteOffset\":64,\"byteLength\":4}"},
    };
    for (const Case& c : cases) {
        FixtureObject object = LabelledObject();
        c.change(object);
        fake::Reset();
        fake::files["a\\b.obj"] = BuildObject(object);
        const fake::Result result = fake::RunCheck("peltrax-check --format=sarif a\\b.obj");
        EXPECT_EQ(result.status, 2u) << c.what;
        EXPECT_NE(result.output.find(c.region), std::string::npos) << c.what << "\n"
                                                                   << result.output;
        EXPECT_NE(result.output.find("\"uri\":\"a%5Cb.obj\""), std::string::npos) << c.what << "\n"
                                                                                  << result.output;
    }
}

// The format is text, json or sarif; any other is a usage error, before any object is read,
// and text is the report without the option, byte for byte.
TEST(CheckJson, FormatIsOneOfThree) {
    const auto run = [](const std::string& command) {
        fake::Reset();
        fake::files["in.obj"] = BuildObject(LabelledObject());
        return fake::RunCheck(command);
    };
    EXPECT_EQ(run("peltrax-check --format=text in.obj").output, run("peltrax-check in.obj").output);
    const fake::Result unknown = run("peltrax-check --format=xml in.obj");
    EXPECT_EQ(unknown.status, 2u);
    EXPECT_EQ(unknown.output, "");
    EXPECT_EQ(fake::standardError.rfind("peltrax-check: unknown format (text, json or sarif) "
                                        "'--format=xml'\n",
                                        0),
              0u)
        << fake::standardError;
    EXPECT_EQ(run("peltrax-check --format= in.obj").status, 2u);
}

// The fold's document: its refusals as records of the checker's shape, its other lines as
// strings, and its status; a fold that writes has no record.
TEST(FoldJson, RefusalsAreRecordsAndLinesStrings) {
    FixtureObject refused = LabelledObject();
    refused.sections[0].relocations[0] = FixtureRelocation{4, 2, Rel32};
    fake::Reset();
    fake::files["in.obj"] = BuildObject(refused);
    const fake::Result result = fake::RunFold("peltrax-fold --format=json in.obj out.obj");
    EXPECT_EQ(result.status, 2u);
    EXPECT_EQ(fake::files.count("out.obj"), 0u);
    EXPECT_EQ(result.output.rfind("{\"schemaVersion\":1,\"program\":\"peltrax-fold\",", 0), 0u)
        << result.output;
    EXPECT_NE(result.output.find(",\"input\":{\"text\":\"in.obj\"},\"output\":{\"text\":"
                                 "\"out.obj\"},\"lines\":[\"in.obj: not folded: 1 of 1 "
                                 "relocations cannot be served by a load-address fix-up; nothing "
                                 "was written\"],\"diagnostics\":[{\"kind\":\"relocation-external-"
                                 "symbol\",\"offset\":4,"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("}],\"status\":2}\n"), std::string::npos) << result.output;

    FixtureObject folded = LabelledObject();
    folded.sections[0].relocations[0].symbolIndex = 1;
    fake::Reset();
    fake::files["in.obj"] = BuildObject(folded);
    const fake::Result written = fake::RunFold("peltrax-fold --format=json in.obj out.obj");
    EXPECT_EQ(written.status, 0u);
    EXPECT_EQ(fake::files.count("out.obj"), 1u);
    EXPECT_NE(written.output.find("\"],\"diagnostics\":[],\"status\":0}\n"), std::string::npos)
        << written.output;
}

// The source line as a record: the folder and the file joined, unless the file's name is
// absolute or the folder is not known; null when the line is not found.
TEST(CheckJson, SourceLineJoinsFolderAndFile) {
    static const char names[] = "/src\0blob.c\0/abs/x.c\0C:\\w.c";
    const NameRange folder{true, 0, 4};
    const NameRange file{true, 5, 6};
    const NameRange absolute{true, 12, 8};
    const NameRange drive{true, 21, 6};
    const struct {
        SourceLine source;
        const char* record;
    } cases[] = {
        {{true, folder, file, 12}, "{\"file\":{\"text\":\"/src/blob.c\"},\"line\":12}"},
        {{true, NoName, file, 1}, "{\"file\":{\"text\":\"blob.c\"},\"line\":1}"},
        {{true, folder, absolute, 7}, "{\"file\":{\"text\":\"/abs/x.c\"},\"line\":7}"},
        {{true, folder, drive, 7}, "{\"file\":{\"text\":\"C:\\\\w.c\"},\"line\":7}"},
        {{false, folder, file, 12}, "null"},
    };
    for (const auto& row : cases) {
        fake::Reset();
        std::memcpy(ObjectImage, names, sizeof names);
        ObjectSize = sizeof names;
        PutSourceRecord(row.source);
        FlushText(TextToOutput);
        EXPECT_EQ(fake::standardOutput, row.record);
    }
}

}  // namespace
