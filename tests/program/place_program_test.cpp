// SPDX-License-Identifier: MIT
// peltrax-place as users run it: the image written as it must lie at an address, OUTPUT replaced
// only whole; the placer's refusals, each naming its file and cause, with OUTPUT left as it was;
// the addresses it takes and refuses; the note of fields that pass the top; the arguments.
#include <filesystem>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "peltrax_version.h"
#include "program_harness.h"

namespace {

using namespace harness;

// A 16-byte image: a field at 0 that holds 0x8 (an offset into the image), a field at 8 that
// holds 0x1028, and bytes that no table lists.
Bytes SmallImage() {
    return Concat({Le32(8), Le32(0x11111111), Le32(0x1028), Le32(0x22222222)});
}
Bytes SmallTable() {
    return Concat({Le32(0), Le32(8), Le32(0xFFFFFFFF)});
}

class PlaceProgram : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        Put("blob.bin", SmallImage());
        Put("blob.rel", SmallTable());
    }
};

TEST_F(PlaceProgram, PlacesIntoANewFileAndLeavesNothingElse) {
    Expect({"blob.bin", "blob.rel", "0x00100000", "placed.bin"}, 0, "");
    EXPECT_EQ(Get("placed.bin"),
              Concat({Le32(0x100008), Le32(0x11111111), Le32(0x101028), Le32(0x22222222)}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"blob.bin", "blob.rel", "placed.bin"}));
    EXPECT_EQ(Get("blob.bin"), SmallImage());
}

// An earlier OUTPUT is replaced whole, the image itself too: both inputs are read first.
TEST_F(PlaceProgram, ReplacesAnEarlierOutputAndMayReplaceItsImage) {
    Put("placed.bin", Bytes(5000, 7));
    Expect({"blob.bin", "blob.rel", "16", "placed.bin"}, 0, "");
    EXPECT_EQ(Get("placed.bin"),
              Concat({Le32(0x18), Le32(0x11111111), Le32(0x1038), Le32(0x22222222)}));
    Expect({"blob.bin", "blob.rel", "16", "blob.bin"}, 0, "");
    EXPECT_EQ(Get("blob.bin"), Get("placed.bin"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"blob.bin", "blob.rel", "placed.bin"}));
}

// An empty table, as peltrax writes for a section without relocations, places nothing; so does
// a table of the end value alone.
TEST_F(PlaceProgram, EmptyTablePlacesNothing) {
    for (const Bytes& table : {Bytes{}, Le32(0xFFFFFFFF)}) {
        Put("empty.rel", table);
        Expect({"blob.bin", "empty.rel", "0x400000", "placed.bin"}, 0, "");
        EXPECT_EQ(Get("placed.bin"), SmallImage());
    }
}

// Every refusal of the placer's check, of a table beside a 16-byte image: the line names the
// table and the cause, nothing is placed, and an earlier OUTPUT is left as it was (without one,
// none is made). The last field that fits wholly passes; one byte further is refused, for 4-byte
// fields and for the 8-byte ones of --64.
TEST_F(PlaceProgram, TableRefusalsNameTheTableAndKeepTheOutput) {
    struct Case {
        Bytes table;
        bool wide;
        std::string cause;  // empty: placed
    };
    const std::vector<Case> cases = {
        {Bytes{0, 0, 0, 0, 0xFF}, false,
         "its 5 bytes are not a whole number of 4-byte values: the table is not whole"},
        {Concat({Le32(0), Le32(8)}), false,
         "it does not end with the end value 0xffffffff: its last value, at offset 0x4, is 0x8"},
        {Concat({Le32(0), Le32(0xFFFFFFFF), Le32(8), Le32(0xFFFFFFFF)}), false,
         "the end value 0xffffffff at offset 0x4 is not its last: values follow it"},
        {Concat({Le32(12), Le32(0xFFFFFFFF)}), false, ""},
        {Concat({Le32(0), Le32(13), Le32(0xFFFFFFFF)}), false,
         "the value at offset 0x4 lists a field of 4 bytes at 0xd, which blob.bin of 16 bytes "
         "does not hold whole"},
        {Concat({Le32(0xFFFFFFFE), Le32(0xFFFFFFFF)}), false,
         "the value at offset 0x0 lists a field of 4 bytes at 0xfffffffe, which blob.bin of 16 "
         "bytes does not hold whole"},
        {Concat({Le32(8), Le32(0xFFFFFFFF)}), true, ""},
        {Concat({Le32(9), Le32(0xFFFFFFFF)}), true,
         "the value at offset 0x0 lists a field of 8 bytes at 0x9, which blob.bin of 16 bytes "
         "does not hold whole"},
        {Concat({Le32(12), Le32(0xFFFFFFFF)}), true,
         "the value at offset 0x0 lists a field of 8 bytes at 0xc, which blob.bin of 16 bytes "
         "does not hold whole"},
    };
    for (const Case& c : cases) {
        Put("t.rel", c.table);
        std::vector<std::string> arguments = {"blob.bin", "t.rel", "0x1000", "placed.bin"};
        if (c.wide) {
            arguments.insert(arguments.begin(), "--64");
        }
        std::filesystem::remove(dir / "placed.bin");
        if (c.cause.empty()) {
            Expect(arguments, 0, "");
            EXPECT_TRUE(Exists("placed.bin"));
            continue;
        }
        Expect(arguments, 2, "t.rel: not placed: " + c.cause + "; nothing was written\n");
        EXPECT_FALSE(Exists("placed.bin"));
        Put("placed.bin", Text("earlier"));
        Expect(arguments, 2, "t.rel: not placed: " + c.cause + "; placed.bin is left as it was\n");
        EXPECT_EQ(Get("placed.bin"), Text("earlier"));
        EXPECT_EQ(Listing(),
                  (std::vector<std::string>{"blob.bin", "blob.rel", "placed.bin", "t.rel"}));
    }
}

// The addresses taken, each with what the field at 8 (0x1028) becomes, and those refused before
// any file is read: junk and C's octal, and past 4 GiB without --64 or past 2^64 with it, at
// their boundaries.
TEST_F(PlaceProgram, AddressesTakenAndRefused) {
    const struct {
        std::vector<std::string> arguments;
        std::uint64_t field;
    } taken[] = {
        {{"0"}, 0x1028},
        {{"0x0"}, 0x1028},
        {{"1048576"}, 0x101028},
        {{"0X00100000"}, 0x101028},
        {{"0xffffefd7"}, 0xFFFFFFFF},
        {{"4294967295"}, 0x1027},
        {{"--64", "0x100000000"}, 0x100001028},
        {{"--64", "0xFFFFFFFFFFFFEFD7"}, 0xFFFFFFFFFFFFFFFF},
        {{"--64", "18446744073709551615"}, 0x1027},
    };
    for (const auto& t : taken) {
        std::vector<std::string> arguments = {"blob.bin", "blob.rel", t.arguments.back(),
                                              "placed.bin"};
        const bool wide = t.arguments.size() == 2;
        if (wide) {
            arguments.insert(arguments.begin(), "--64");
            // 8-byte fields: the 16-byte image's field at 8 is 0x1028 and 0x22222222's bytes.
            Put("wide.bin", Concat({Le32(8), Le32(0), Le32(0x1028), Le32(0)}));
            arguments[1] = "wide.bin";
            Put("wide.rel", Concat({Le32(8), Le32(0xFFFFFFFF)}));
            arguments[2] = "wide.rel";
        }
        const RunResult run = Start(arguments);
        EXPECT_EQ(run.status, 0) << arguments[arguments.size() - 2] << run.out << run.err;
        const Bytes placed = Get("placed.bin");
        ASSERT_EQ(placed.size(), 16u);
        std::uint64_t field = 0;
        for (unsigned i = 0; i < (wide ? 8u : 4u); ++i) {
            field |= std::uint64_t(placed[8 + i]) << 8 * i;
        }
        EXPECT_EQ(field, t.field) << arguments[arguments.size() - 2];
    }
    std::filesystem::remove(dir / "placed.bin");
    const std::string notAnAddress =
        "ADDRESS is hexadecimal after 0x or decimal with no leading 0, not";
    const std::string past64 = "ADDRESS is at most 0xffffffffffffffff, not";
    const std::string past32 = "a 32-bit image lies below 4 GiB (--64 places a 64-bit one), not at";
    const struct {
        std::string address;
        bool wide;
        const std::string& why;
    } refused[] = {
        {"junk", false, notAnAddress},
        {"", false, notAnAddress},
        {"0x", false, notAnAddress},
        {"0x10zz", false, notAnAddress},
        {"0x100000 ", false, notAnAddress},
        {" 0x100000", false, notAnAddress},
        {"+16", false, notAnAddress},
        {"010", false, notAnAddress},
        {"12a", false, notAnAddress},
        {"0x100000000", false, past32},
        {"4294967296", false, past32},
        {"0x10000000000000000", true, past64},
        {"18446744073709551616", true, past64},
        {"0x1ffffffffffffffffzz", true, notAnAddress},
    };
    for (const auto& r : refused) {
        std::vector<std::string> arguments = {"blob.bin", "blob.rel", r.address, "placed.bin"};
        if (r.wide) {
            arguments.insert(arguments.begin(), "--64");
        }
        const RunResult run = Start(arguments);
        EXPECT_EQ(run.status, 2) << r.address;
        EXPECT_EQ(run.out, "") << r.address;
        EXPECT_EQ(run.err, "peltrax-place: " + r.why + " '" + r.address +
                               "'\nusage: peltrax-place [--64] IMAGE TABLE ADDRESS OUTPUT\n"
                               "Try 'peltrax-place --help' for more information.\n")
            << r.address;
        EXPECT_FALSE(Exists("placed.bin")) << r.address;
    }
    // A negative number begins as an option does.
    const RunResult negative = Start({"blob.bin", "blob.rel", "-1", "placed.bin"});
    EXPECT_EQ(negative.status, 2);
    EXPECT_EQ(negative.err.rfind("peltrax-place: unknown option '-1'\n", 0), 0u);
}

// A field whose sum passes the top is placed modulo 2^32 (2^64 with --64), as the processor
// adds, and one line says so, with status 0: the sum of exactly 2^32 wraps to 0; one less is the
// top itself, with no note.
TEST_F(PlaceProgram, FieldsThatPassTheTopWrapAndAreTold) {
    Expect({"blob.bin", "blob.rel", "0xffffefd8", "placed.bin"}, 0,
           "blob.bin: note: fields past 4 GiB at 0xffffefd8: 1, placed modulo 2^32 as the "
           "processor adds; the first, at offset 0x8, holds 0x0 (0x1028 + 0xffffefd8)\n");
    EXPECT_EQ(Get("placed.bin"),
              Concat({Le32(0xFFFFEFE0), Le32(0x11111111), Le32(0), Le32(0x22222222)}));
    Expect({"blob.bin", "blob.rel", "0xfffffff8", "placed.bin"}, 0,
           "blob.bin: note: fields past 4 GiB at 0xfffffff8: 2, placed modulo 2^32 as the "
           "processor adds; the first, at offset 0x0, holds 0x0 (0x8 + 0xfffffff8)\n");
    EXPECT_EQ(Get("placed.bin"),
              Concat({Le32(0), Le32(0x11111111), Le32(0x1020), Le32(0x22222222)}));
    Expect({"blob.bin", "blob.rel", "0xffffefd7", "placed.bin"}, 0, "");
    Put("wide.bin", Concat({Le32(0x10), Le32(0), Le32(0), Le32(0)}));
    Put("wide.rel", Concat({Le32(0), Le32(0xFFFFFFFF)}));
    Expect({"--64", "wide.bin", "wide.rel", "0xfffffffffffffff0", "placed.bin"}, 0,
           "wide.bin: note: fields past 2^64 at 0xfffffffffffffff0: 1, placed modulo 2^64 as the "
           "processor adds; the first, at offset 0x0, holds 0x0 (0x10 + 0xfffffffffffffff0)\n");
    EXPECT_EQ(Get("placed.bin"), Bytes(16, 0));
    Expect({"--64", "wide.bin", "wide.rel", "0xffffffffffffffef", "placed.bin"}, 0, "");
}

// The note is part of the result: when it cannot be written the run fails with a status of its
// own, as the image is in place; 2 says the output is as it was.
TEST_F(PlaceProgram, NoteThatCannotBeWrittenIsStatus3OnceTheOutputIsReplaced) {
    const RunResult run =
        Start({"blob.bin", "blob.rel", "0xfffffff8", "placed.bin"}, Stdout::BrokenPipe);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(Get("placed.bin"),
              Concat({Le32(0), Le32(0x11111111), Le32(0x1020), Le32(0x22222222)}));
    EXPECT_EQ(Start({"blob.bin", "missing.rel", "0", "other.bin"}, Stdout::BrokenPipe).status, 2);
    EXPECT_FALSE(Exists("other.bin"));
}

// An image or table that cannot be read is named, with why, and nothing is written.
TEST_F(PlaceProgram, UnreadableInputsAreNamed) {
    std::filesystem::create_directory(dir / "folder");
    Put("placed.bin", Text("earlier"));
    Put("large.rel", Bytes(2000001, 0xFF));
    const struct {
        std::string image, table, line;
    } cases[] = {
        {"missing.bin", "blob.rel",
         "missing.bin: not placed: cannot be opened: it is missing, or may not be read"},
        {"blob.bin", "missing.rel",
         "missing.rel: not placed: cannot be opened: it is missing, or may not be read"},
        {"folder", "blob.rel", "folder: not placed: is a folder, not a file"},
        {"blob.bin", "large.rel",
         "large.rel: not placed: is larger than the 2000000 bytes that peltrax-place holds"},
    };
    for (const auto& c : cases) {
        Expect({c.image, c.table, "0", "placed.bin"}, 2,
               c.line + "; placed.bin is left as it was\n");
        EXPECT_EQ(Get("placed.bin"), Text("earlier"));
    }
}

// An output that is no file, or read-only, is named and left as it is; one in a missing folder
// cannot be created.
TEST_F(PlaceProgram, OutputThatCannotBeReplacedIsNamedAndLeftAsItIs) {
    std::filesystem::create_directory(dir / "out");
    Put("out/inside", Text("kept"));
    Expect({"blob.bin", "blob.rel", "0", "out"}, 2,
           "blob.bin: not placed: out is a folder, not a file: it is left as it was\n");
    EXPECT_EQ(Get("out/inside"), Text("kept"));
    Put("ro.bin", Text("earlier"));
    std::filesystem::permissions(dir / "ro.bin", std::filesystem::perms(0444));
    Expect({"blob.bin", "blob.rel", "0", "ro.bin"}, 2,
           "blob.bin: not placed: ro.bin is read-only: it is left as it was\n");
    EXPECT_EQ(Get("ro.bin"), Text("earlier"));
    Expect({"blob.bin", "blob.rel", "0", "no/such/placed.bin"}, 2,
           "blob.bin: not placed: cannot create a file beside the output to write it to "
           "no/such/placed.bin\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"blob.bin", "blob.rel", "out", "ro.bin"}));
}

TEST_F(PlaceProgram, UsageErrorsGoToStandardErrorAndTouchNothing) {
    const std::string usage =
        "usage: peltrax-place [--64] IMAGE TABLE ADDRESS OUTPUT\n"
        "Try 'peltrax-place --help' for more information.\n";
    const struct {
        std::vector<std::string> arguments;
        std::string first;
    } cases[] = {
        {{}, "peltrax-place: missing IMAGE, TABLE, ADDRESS and OUTPUT\n"},
        {{"blob.bin", "blob.rel", "0"},
         "peltrax-place: missing operands (IMAGE TABLE ADDRESS OUTPUT) after '0'\n"},
        {{"blob.bin", "blob.rel", "0", "placed.bin", "more"},
         "peltrax-place: extra operand 'more'\n"},
        {{"--32", "blob.bin", "blob.rel", "0", "placed.bin"},
         "peltrax-place: unknown option '--32'\n"},
        {{"blob.bin", "blob.rel", "0", std::string(255, 'o')},
         "peltrax-place: command line is too long\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = Start(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.first + usage);
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"blob.bin", "blob.rel"}));
    // Options stand anywhere until --, after which an operand may begin with -.
    Put("-image.bin", Concat({Le32(8), Le32(0), Le32(0x1028), Le32(0)}));
    Expect({"--", "-image.bin", "blob.rel", "0x10", "placed.bin"}, 0, "");
    EXPECT_EQ(Get("placed.bin"), Concat({Le32(0x18), Le32(0), Le32(0x1038), Le32(0)}));
    Expect({"blob.bin", "blob.rel", "0x100000000", "placed.bin", "--64"}, 0, "");
    EXPECT_EQ(Get("placed.bin"),
              Concat({Le32(8), Le32(0x11111112), Le32(0x1028), Le32(0x22222223)}));
}

// A help or version text that cannot be written is no success.
TEST_F(PlaceProgram, HelpAndVersionThatCannotBeWrittenAreStatus2) {
    for (const char* option : {"--help", "--version"}) {
        EXPECT_EQ(Start({option}, Stdout::BrokenPipe).status, 2) << option;
    }
}

TEST_F(PlaceProgram, VersionAndHelp) {
    Expect({"--version"}, 0, "peltrax-place " PELTRAX_VERSION "\n");
    const RunResult help = Start({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: peltrax-place [--64] IMAGE TABLE ADDRESS OUTPUT\n", 0), 0u);
    EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const RunResult windowsHelp = Start({"/?"});
    EXPECT_EQ(windowsHelp.status, 0);
    EXPECT_EQ(windowsHelp.out, help.out);
}

}  // namespace
