// SPDX-License-Identifier: MIT
// The program as users run it, every message and status, and what each run leaves in the files.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "program_harness.h"

namespace {

using namespace harness;
using Program = ProgramTest;

TEST_F(Program, ConvertsAndPrintsNothing) {
    Put("in.obj", minimal);
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), MinimalTable);
    EXPECT_EQ(Get("in.obj"), minimal);
}

TEST_F(Program, ReplacesEarlierOutputs) {
    Put("in.obj", minimal);
    Put("out.bin", Bytes(100, 1));
    Put("out.rel", Bytes(100, 2));
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

TEST_F(Program, FewerThanThreeArgumentsPrintUsageAndTouchNothing) {
    Put("in.obj", minimal);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"in.obj"}, {"in.obj", "out.bin"}}) {
        Expect(arguments, 1, Usage);
        EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
    }
}

TEST_F(Program, ArgumentsAfterTheThirdAreIgnored) {
    Put("in.obj", minimal);
    Expect({"in.obj", "out.bin", "out.rel", "extra", "more"}, 0, "");
    EXPECT_EQ(Get("out.rel"), MinimalTable);
    EXPECT_FALSE(Exists("extra"));
}

TEST_F(Program, MissingInputCreatesNoOutputAndKeepsEarlierOnes) {
    Put("out.bin", Bytes{1, 2, 3});
    Expect({"missing.obj", "out.bin", "out.rel"}, 2, NotFound);
    EXPECT_EQ(Get("out.bin"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(Exists("out.rel"));
}

TEST_F(Program, FolderAsInputIsNotFound) {
    fs::create_directory(dir / "folder");
    Expect({"folder", "out.bin", "out.rel"}, 2, NotFound);
    EXPECT_FALSE(Exists("out.bin"));
}

TEST_F(Program, EmptyArgumentCountsAsAnInputThatIsNotFound) {
    Expect({"", "out.bin", "out.rel"}, 2, NotFound);
    EXPECT_EQ(Listing(), std::vector<std::string>{});
}

TEST_F(Program, NotCoffAndEmptyInputLeaveBothOutputsEmpty) {
    for (const Bytes& input : {Text("MZ, not an object at all"), Bytes{}}) {
        Put("in.obj", input);
        Expect({"in.obj", "out.bin", "out.rel"}, 2, NotCoff);
        EXPECT_EQ(Get("out.bin"), Bytes{});
        EXPECT_EQ(Get("out.rel"), Bytes{});
    }
}

TEST_F(Program, MissingSectionMessageHasNoLineBreak) {
    FixtureObject object = MinimalObject();
    object.sections[0].name = ".text";
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 2, NoFlat);
    EXPECT_EQ(Get("out.bin"), Bytes{});
}

TEST_F(Program, MissingMarkerWarnsAfterWritingBothFilesWhole) {
    FixtureObject object = MinimalObject();
    object.sections[0].data = Bytes(12, 0x90);
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 1, NoMarker);
    EXPECT_EQ(Get("out.bin"), Bytes(12, 0x90));
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

TEST_F(Program, RejectedRelocationKeepsTheCodeImageAndAnEmptyTable) {
    FixtureObject object = MinimalObject();
    object.sections[0].relocations[0].type = 0x14;
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 2, BadRelocation);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

TEST_F(Program, DamagedObjectIsRefused) {
    FixtureLayout layout;
    Bytes object = BuildObject(MinimalObject(), &layout);
    PutU32(object, layout.sectionTable + Fixture::SizeOfRawData, 0x10000000);
    Put("in.obj", object);
    Expect({"in.obj", "out.bin", "out.rel"}, 2, Damaged);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("in.obj"), object);
}

// An uninitialized .flat has a size and no bytes in the file: PointerToRawData 0 would make the
// file's own header the section's data, and an aligned "2CUT" in it (here the time stamp) a cut.
TEST_F(Program, UninitializedSectionHoldsNoDataAndBothOutputsStayEmpty) {
    FixtureLayout layout;
    Bytes object = BuildObject(MinimalObject(), &layout);
    PutU32(object, layout.sectionTable + Fixture::PointerToRawData, 0);
    PutU32(object, 4, 0x54554332);  // TimeDateStamp: "2CUT" at offset 4 of the file
    Put("in.obj", object);
    Put("out.bin", Bytes{1, 2, 3});
    Expect({"in.obj", "out.bin", "out.rel"}, 2, NoData);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

TEST_F(Program, OutputThatIsTheInputIsRefusedAndTheInputKept) {
    Put("in.obj", minimal);
    Expect({"in.obj", "in.obj", "out.rel"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
    EXPECT_FALSE(Exists("out.rel"));
    // An output that names an object is refused before either output is created.
    Expect({"in.obj", "out.bin", "in.obj"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
    EXPECT_FALSE(Exists("out.bin"));
}

// The first `size` bytes of an ELF32 little-endian header for `machine`, of e_type `type`.
Bytes ElfHeader(std::size_t size, std::uint16_t machine, std::uint16_t type = 1) {
    Bytes bytes(52, 0);
    bytes[0] = 0x7F;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    bytes[4] = 1;             // ELFCLASS32
    bytes[5] = 1;             // ELFDATA2LSB
    PutU16(bytes, 16, type);  // ET_REL unless given
    PutU16(bytes, 18, machine);
    bytes.resize(size);
    return bytes;
}

// The first `size` bytes of an ELF64 little-endian relocatable header for `machine`.
Bytes Elf64Header(std::size_t size, std::uint16_t machine) {
    Bytes bytes(64, 0);
    bytes[0] = 0x7F;
    bytes[1] = 'E';
    bytes[2] = 'L';
    bytes[3] = 'F';
    bytes[4] = 2;          // ELFCLASS64
    bytes[5] = 1;          // ELFDATA2LSB
    PutU16(bytes, 16, 1);  // ET_REL
    PutU16(bytes, 18, machine);
    bytes.resize(size);
    return bytes;
}

// The arguments in the wrong order, the object last: the outputs it names are refused before
// either is created, and nothing is touched. An output names an object when the file holds the
// i386 machine value and a section table inside the file, or is an ELF object of a served target
// (ELF32 i386, ELF64 x86-64); anything else is written over.
TEST_F(Program, OutputThatNamesAnObjectIsRefusedBeforeEitherIsCreated) {
    Put("a.obj", minimal);
    Expect({"a.obj", "a.bin", "a.rel"}, 0, "");
    Expect({"a.bin", "a.rel", "a.obj"}, 2, CannotCreate);
    Expect({"a.rel", "a.obj", "a.bin"}, 2, CannotCreate);
    EXPECT_EQ(Get("a.obj"), minimal);
    EXPECT_EQ(Get("a.bin"), MinimalCode);
    EXPECT_EQ(Get("a.rel"), MinimalTable);

    // A file header of one section, and its header: exactly 60 bytes hold the table.
    Bytes header(60, 0);
    PutU16(header, 0, 0x014C);
    PutU16(header, Fixture::NumberOfSections, 1);
    const struct {
        const char* what;
        Bytes bytes;
        bool refused;
    } cases[] = {
        {"the table ends at the file's end", header, true},
        {"the table one byte past it", Bytes(header.begin(), header.end() - 1), false},
        {"no sections",
         [&] {
             Bytes b = header;
             PutU16(b, Fixture::NumberOfSections, 0);
             return b;
         }(),
         false},
        {"the optional header pushes the table out",
         [&] {
             Bytes b = header;
             PutU16(b, Fixture::SizeOfOptionalHeader, 1);
             return b;
         }(),
         false},
        {"another machine",
         [&] {
             Bytes b = header;
             PutU16(b, 0, 0x8664);
             return b;
         }(),
         false},
        // An ELF32 i386 object, the fold's and the checker's input, is an object too: its whole
        // header of 52 bytes; one byte short, or for another machine, it is none.
        {"an ELF32 i386 object", ElfHeader(52, 3), true},
        {"an ELF32 i386 header one byte short", ElfHeader(51, 3), false},
        {"an ELF32 object for another machine", ElfHeader(52, 62), false},
        {"an ELF32 i386 program (ET_EXEC)", ElfHeader(52, 3, 2), false},
        // So is an ELF64 x86-64 object, which the fold makes peltrax64's input of: its whole
        // header of 64 bytes.
        {"an ELF64 x86-64 object", Elf64Header(64, 62), true},
        {"an ELF64 x86-64 header one byte short", Elf64Header(63, 62), false},
        {"an ELF64 object for the i386 machine", Elf64Header(64, 3), false},
    };
    for (const auto& c : cases) {
        Put("earlier.bin", Text("earlier"));
        Put("out.rel", c.bytes);
        const RunResult run = Start({"a.obj", "earlier.bin", "out.rel"});
        EXPECT_EQ(run.status, c.refused ? 2 : 0) << c.what;
        EXPECT_EQ(run.out, c.refused ? CannotCreate : "") << c.what;
        EXPECT_EQ(Get("earlier.bin"), c.refused ? Text("earlier") : MinimalCode) << c.what;
        EXPECT_EQ(Get("out.rel"), c.refused ? c.bytes : MinimalTable) << c.what;
    }
}

// Under Wine the Windows program meets the same links, and Wine's sharing rule sees through them
// as the native layer's does.
TEST_F(Program, OutputThatReachesTheInputThroughALinkIsRefused) {
    Put("in.obj", minimal);
    fs::create_hard_link(dir / "in.obj", dir / "hard.bin");
    fs::create_symlink("in.obj", dir / "soft.rel");
    Expect({"in.obj", "hard.bin", "out.rel"}, 2, CannotCreate);
    Expect({"in.obj", "out.bin", "soft.rel"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
}

TEST_F(Program, BothOutputsOneFileIsRefused) {
    Put("in.obj", minimal);
    Expect({"in.obj", "out.bin", "out.bin"}, 2, CannotCreate);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("in.obj"), minimal);
}

TEST_F(Program, OutputInAMissingFolderCannotBeCreated) {
    Put("in.obj", minimal);
    Expect({"in.obj", "no/such/out.bin", "out.rel"}, 2, CannotCreate);
    EXPECT_FALSE(Exists("out.rel"));
    Expect({"in.obj", "out.bin", "no/such/out.rel"}, 2, CannotCreate);
    EXPECT_EQ(Get("out.bin"), Bytes{});
}

// Wine maps the Windows path /dev/full to the device, so this runs for both programs.
TEST_F(Program, OutputOnAFullDeviceIsAWriteFailure) {
    Put("in.obj", minimal);
    Expect({"in.obj", "/dev/full", "out.rel"}, 2, CannotWrite);
    EXPECT_EQ(Get("out.rel"), Bytes{});
    Expect({"in.obj", "out.bin", "/dev/full"}, 2, CannotWrite);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
}

TEST_F(Program, DeviceAsAnOutputIsUsedWithoutTruncation) {
    Put("in.obj", minimal);
    Expect({"in.obj", "/dev/null", "out.rel"}, 0, "");
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

// A device is no file to protect: both outputs may be the null device, on Windows NUL.
TEST_F(Program, NullDeviceServesAsBothOutputs) {
    Put("in.obj", minimal);
    const std::string null = OnWindows() ? "NUL" : "/dev/null";
    Expect({"in.obj", null, null}, 0, "");
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
}

// Another run that holds an output, reading it as its input or writing it as its output, keeps
// it: this run cannot create it, and leaves it as it was, never emptied; and the other output
// too, held by no one: every output is held before either is emptied, so that a run between
// another's two closes touches nothing.
TEST_F(Program, OutputThatAnotherRunHoldsIsRefusedAndLeftAsItWas) {
    const Bytes earlier(100, 7);
    for (const char* held : {"out.bin", "out.rel"}) {
        for (const Hold how : {Hold::Reading, Hold::Writing}) {
            SCOPED_TRACE(std::string(held) +
                         (how == Hold::Reading ? " held for reading" : " held for writing"));
            Put("in.obj", minimal);
            Put("out.bin", earlier);
            Put("out.rel", earlier);
            ExpectResult(StartHolding(held, how, {"in.obj", "out.bin", "out.rel"}), 2,
                         CannotCreate);
            EXPECT_EQ(Get(held), earlier);
            EXPECT_EQ(Get("out.bin"), earlier);
            EXPECT_EQ(Get("out.rel"), earlier);
            EXPECT_EQ(Get("in.obj"), minimal);
        }
    }
}

// A folder named as either output is refused with the message of an output that cannot be
// created, the other output left as it was: the image of the run before is not lost.
TEST_F(Program, FolderAsAnOutputLeavesTheOtherAsItWas) {
    Put("in.obj", minimal);
    fs::create_directory(dir / "outdir");
    for (const bool second : {true, false}) {
        SCOPED_TRACE(second ? "the table a folder" : "the image a folder");
        Put("keep.bin", MinimalCode);
        const std::vector<std::string> arguments =
            second ? std::vector<std::string>{"in.obj", "keep.bin", "outdir"}
                   : std::vector<std::string>{"in.obj", "outdir", "keep.bin"};
        ExpectResult(Start(arguments), 2, CannotCreate);
        EXPECT_EQ(Get("keep.bin"), MinimalCode);
    }
}

// Readers share the input: a viewer or another run that reads it does not stop this run. A run
// that writes it (as its output) does: the input cannot be opened then.
TEST_F(Program, InputIsSharedWithReadersButNotWithAWriter) {
    Put("in.obj", minimal);
    ExpectResult(StartHolding("in.obj", Hold::Reading, {"in.obj", "out.bin", "out.rel"}), 0, "");
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), MinimalTable);
    ExpectResult(StartHolding("in.obj", Hold::Writing, {"in.obj", "new.bin", "new.rel"}), 2,
                 NotFound);
    EXPECT_FALSE(Exists("new.bin"));
    EXPECT_EQ(Get("in.obj"), minimal);
}

// The messages go to standard output; when that is a regular file, an output that names it (by
// any name) would be written over by them.
TEST_F(Program, OutputThatIsStandardOutputsFileIsRefused) {
    POSIX_ONLY("under Wine standard output is a descriptor that Windows's sharing does not see");
    Put("in.obj", minimal);
    fs::create_symlink(capturedStdout, dir / "link.rel");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"in.obj", "/dev/stdout", "out.rel"},
          {"in.obj", capturedStdout.string(), "out.rel"},
          {"in.obj", "out.bin", "link.rel"}}) {
        SCOPED_TRACE(arguments[1] + " " + arguments[2]);
        Expect(arguments, 2, CannotCreate);
    }
}

TEST_F(Program, PipeAsStandardOutputServesAsAnOutput) {
    POSIX_ONLY("/dev/stdout is a POSIX path");
    Put("in.obj", minimal);
    const RunResult run = Start({"in.obj", "/dev/stdout", "out.rel"}, Stdout::Pipe);
    ExpectResult(run, 0, std::string(MinimalCode.begin(), MinimalCode.end()));
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

TEST_F(Program, PathsWithSpacesPassThrough) {
    Put("in put.obj", minimal);
    Expect({"in put.obj", "out code.bin", "out rel.bin"}, 0, "");
    EXPECT_EQ(Get("out code.bin"), MinimalCode);
    EXPECT_EQ(Get("out rel.bin"), MinimalTable);
}

TEST_F(Program, QuotationMarkInsideAnUnquotedArgumentPassesThrough) {
    POSIX_ONLY("Windows file names hold no quotation mark");
    Put("in.obj", minimal);
    Expect({"in.obj", "a\"b\"c", "rel\"bin"}, 0, "");
    EXPECT_EQ(Get("a\"b\"c"), MinimalCode);
    EXPECT_EQ(Get("rel\"bin"), MinimalTable);
}

TEST_F(Program, ArgumentNoRawTextCanCarryIsRefusedBeforeAnyFile) {
    POSIX_ONLY("on Windows the command line is the raw text itself");
    Put("in.obj", minimal);
    const std::string refused = Unquotable;
    for (const char* argument : {"out \"code\".bin", "\"out.bin", "\"\""}) {
        Expect({"in.obj", argument, "out.rel"}, 2, refused);
        EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"}) << argument;
    }
    Expect({"in \"put\".obj", "out.bin", "out.rel"}, 2, refused);
    Expect({"in.obj", "out.bin", "out \"rel\""}, 2, refused);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
}

// Only a path the run uses may be refused. Wine quotes the arguments for the Windows program in
// its own way, and the splitter ignores whatever it makes of the fourth.
TEST_F(Program, ArgumentAfterTheThirdIsIgnoredEvenWhenNoRawTextCanCarryIt) {
    Put("in.obj", minimal);
    Expect({"in.obj", "out.bin", "out.rel", "extra \"4th\"", "more"}, 0, "");
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), MinimalTable);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj", "out.bin", "out.rel"}));
}

TEST_F(Program, FewerThanThreeArgumentsGiveTheUsageEvenWhenOneCannotBeCarried) {
    POSIX_ONLY("Wine's quoting of the arguments may make more of them on the raw command line");
    Put("in.obj", minimal);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"a \"b\""}, {"in.obj", "out \"x\".bin"}, {"\"\"", "out.bin"}}) {
        Expect(arguments, 1, Usage);
        EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
    }
}

// The program's own name stands first on the raw command line. Started under a name that no
// raw text can carry (a space and a quotation mark), the program still finds its arguments.
TEST_F(Program, ProgramNameThatCannotBeCarriedDoesNotShiftTheArguments) {
    POSIX_ONLY("the program's name is a POSIX path here");
    Put("in.obj", minimal);
    const fs::path odd = scratch / "odd \"name";
    fs::create_symlink(options.program, odd);
    ExpectResult(StartCommand({odd.string(), "in.obj", "out.bin", "out.rel"}), 0, "");
    EXPECT_EQ(Get("out.rel"), MinimalTable);
    const fs::path spaced = scratch / "spaced name";
    fs::create_symlink(options.program, spaced);
    ExpectResult(StartCommand({spaced.string(), "in.obj", "out2.bin", "out2.rel"}), 0, "");
    EXPECT_EQ(Get("out2.rel"), MinimalTable);
}

TEST_F(Program, LeadingCarriageReturnIsKeptInTheName) {
    POSIX_ONLY("Windows file names hold no carriage return");
    Put("in.obj", minimal);
    Expect({"in.obj", "\rout.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("\rout.bin"), MinimalCode);
}

TEST_F(Program, NameOf254CharactersPassesAnd255IsTooLong) {
    Put("in.obj", minimal);
    const std::string longest(254, 'c');
    Expect({"in.obj", longest, "out.rel"}, 0, "");
    EXPECT_EQ(Get(longest), MinimalCode);
    Expect({"in.obj", longest + "c", "out2.rel"}, 2, TooLong);
    EXPECT_FALSE(Exists("out2.rel"));
}

TEST_F(Program, CommandLineBeyondTheArgumentAreaIsTooLong) {
    POSIX_ONLY("longer than a Windows command line may be");
    Put("in.obj", minimal);
    std::vector<std::string> many = {"in.obj", "out.bin", "out.rel"};
    many.resize(3000, "0123456789");
    Expect(many, 2, TooLong);
    Expect({"in.obj", "out.bin", "out.rel", std::string(100000, 'x')}, 2, TooLong);
    Expect({"in.obj", "out.bin", std::string(100000, 'x')}, 2, TooLong);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
}

TEST_F(Program, LargestInputConvertsAndOneByteMoreIsTooLarge) {
    Bytes object = minimal;
    object.resize(2000000, 0);
    Put("in.obj", object);
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("out.rel"), MinimalTable);
    object.push_back(0);
    Put("in.obj", object);
    Expect({"in.obj", "out.bin", "out.rel"}, 2, TooLarge);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

// A file of 4 GiB and 108 bytes, sparse, that starts with the minimal object: a size read in 32
// bits alone would take it for the 108-byte object and convert it.
TEST_F(Program, FileOfFourGibibytesOrMoreIsTooLargeNotAPrefix) {
    Put("in.obj", minimal);
    fs::resize_file(dir / "in.obj", (std::uintmax_t{1} << 32) + minimal.size());
    Expect({"in.obj", "out.bin", "out.rel"}, 2, TooLarge);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

// With descriptors 0 and 1 closed, the files the run opens would take them, and a message
// printed while the outputs are open would be written into the code image.
TEST_F(Program, ClosedStandardOutputLeaksIntoNoFile) {
    POSIX_ONLY("descriptors are POSIX");
    FixtureObject object = MinimalObject();
    object.sections[0].relocations[0].type = 0x14;
    Put("in.obj", BuildObject(object));
    const RunResult run = Start({"in.obj", "out.bin", "out.rel"}, Stdout::Closed);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

// With descriptors 0 to 2 closed and no /dev/null to fill them, a file the run opens must still
// not take one of them.
TEST_F(Program, ClosedStandardDescriptorsWithoutDevNullLeakIntoNoFile) {
    POSIX_ONLY("descriptors are POSIX");
    FixtureObject object = MinimalObject();
    object.sections[0].relocations[0].type = 0x14;
    Put("in.obj", BuildObject(object));
    Conditions how;
    how.out = Stdout::AllClosed;
    how.withoutDevices = true;
    const RunResult run = Start({"in.obj", "out.bin", "out.rel"}, how);
    if (run.status == NoMountNamespace) {
        GTEST_SKIP() << "the system gives this process no mount namespace to hide /dev in";
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), Bytes{});
    EXPECT_EQ(Get("in.obj"), BuildObject(object));
}

// A write that meets the file size limit (ulimit -f) is a failed write, as on a full disk, and
// never a signal. A limit the larger output fits exactly passes; a byte less fails at the table,
// and less than the code image at the image.
TEST_F(Program, FileSizeLimitMakesAWriteFailNotASignal) {
    POSIX_ONLY("a file size limit is a POSIX resource limit");
    FixtureObject object = MinimalObject();
    object.sections[0].data = Concat({Bytes(64, 0x90), Text("2CUT")});
    object.sections[0].relocations.clear();
    for (std::uint32_t offset = 0; offset < 64; offset += 4) {
        object.sections[0].relocations.push_back({offset});
    }
    Put("in.obj", BuildObject(object));  // a code image of 64 bytes, a table of 68
    const struct {
        long long limit;
        int status;
        std::string out;
        std::size_t code, table;
    } cases[] = {{68, 0, "", 64, 68}, {67, 2, CannotWrite, 64, 67}, {63, 2, CannotWrite, 63, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        Conditions how;
        how.fileSizeLimit = c.limit;
        ExpectResult(Start({"in.obj", "out.bin", "out.rel"}, how), c.status, c.out);
        EXPECT_EQ(Get("out.bin").size(), c.code);
        EXPECT_EQ(Get("out.rel").size(), c.table);
    }
}

// A pipe has no size until it has been read to its end: it is read like any stream, up to the
// largest object, and one byte more is too large, as a file's would be.
TEST_F(Program, InputFromAPipeIsReadToItsEnd) {
    POSIX_ONLY("the Windows program takes the size reported for a pipe as it is");
    Bytes largest = minimal;
    largest.resize(2000000, 0);
    Bytes over = largest;
    over.push_back(0);
    const Bytes* const fitting[] = {&minimal, &largest};
    for (const Bytes* piped : fitting) {
        Conditions how;
        how.piped = piped;
        ExpectResult(Start({"/dev/stdin", "out.bin", "out.rel"}, how), 0, "");
        EXPECT_EQ(Get("out.bin"), MinimalCode);
        EXPECT_EQ(Get("out.rel"), MinimalTable);
    }
    Conditions how;
    how.piped = &over;
    ExpectResult(Start({"/dev/stdin", "out.bin", "out.rel"}, how), 2, TooLarge);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

// Opening a FIFO waits for its writer, as any reader's does; then it is read to its end.
TEST_F(Program, InputFromAFifoWaitsForItsWriterAndIsReadToItsEnd) {
    POSIX_ONLY("FIFOs are POSIX");
    ASSERT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
    {
        FifoWriter writer(dir / "in.fifo", minimal);
        Expect({"in.fifo", "out.bin", "out.rel"}, 0, "");
    }
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

// A stream that does not end is refused once more than the largest object has come, rather than
// read forever.
TEST_F(Program, EndlessDeviceAsInputIsTooLarge) {
    POSIX_ONLY("/dev/zero is a POSIX device");
    Expect({"/dev/zero", "out.bin", "out.rel"}, 2, TooLarge);
    EXPECT_EQ(Get("out.bin"), Bytes{});
}

TEST_F(Program, BrokenPipeAsStandardOutputDoesNotEndTheRun) {
    FixtureObject object = MinimalObject();
    object.sections[0].data = Bytes(8, 0);
    Put("in.obj", BuildObject(object));
    const RunResult run = Start({"in.obj", "out.bin", "out.rel"}, Stdout::BrokenPipe);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

TEST_F(Program, NewFilesTakeTheUmask) {
    POSIX_ONLY("modes are POSIX");
    Put("in.obj", minimal);
    const mode_t old = umask(027);
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    umask(old);
    EXPECT_EQ(fs::status(dir / "out.bin").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// What each of the tool's messages ends with; nothing else may ever be printed.
int StatusOfMessage(const std::string& out) {
    if (out.empty()) {
        return 0;
    }
    if (out == NoMarker) {
        return 1;
    }
    for (const char* fatal : {NotFound, NotCoff, NoFlat, BadRelocation, CannotCreate, CannotWrite,
                              CannotRead, TooLarge, Damaged, NoData, TooLong}) {
        if (out == fatal) {
            return 2;
        }
    }
    return -1;
}

// Checks that a run ended in one of the tool's known ways, printing nothing to stderr and leaving
// the input as it was.
void ExpectKnownEnd(const fs::path& input, const RunResult& run, const Bytes& object,
                    const std::string& what) {
    EXPECT_NE(StatusOfMessage(run.out), -1) << what << ": printed " << run.out;
    EXPECT_EQ(run.status, StatusOfMessage(run.out)) << what;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_EQ(ReadAll(input), object) << what << ": the input changed";
}

class Sweep : public Program {
protected:
    void RunOn(const Bytes& object, const std::string& what) {
        Put("in.obj", object);
        ExpectKnownEnd(dir / "in.obj", Start({"in.obj", "out.bin", "out.rel"}), object, what);
    }
};

TEST_F(Sweep, ObjectCutAtEveryLength) {
    const Bytes whole = BuildObject(MinimalObject());
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        RunOn(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
              "cut to " + std::to_string(length) + " bytes");
    }
}

TEST_F(Sweep, EveryHeaderFieldAtEveryBoundaryValue) {
    FixtureLayout layout;
    const Bytes whole = BuildObject(MinimalObject(), &layout);
    const auto size = static_cast<std::uint32_t>(whole.size());
    const std::uint32_t values[] = {0,          1,          0x7F,       0x80, 0xFF,    0xFFFF,
                                    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, size, size + 1};
    struct Field {
        const char* name;
        std::uint32_t offset;
        int width;
    };
    const std::uint32_t s = layout.sectionTable;
    const Field fields[] = {
        {"Machine", 0, 2},
        {"NumberOfSections", 2, 2},
        {"TimeDateStamp", 4, 4},
        {"PointerToSymbolTable", 8, 4},
        {"NumberOfSymbols", 12, 4},
        {"SizeOfOptionalHeader", 16, 2},
        {"Characteristics", 18, 2},
        {"Name (first half)", s + 0, 4},
        {"Name (second half)", s + 4, 4},
        {"VirtualSize", s + 8, 4},
        {"VirtualAddress", s + 12, 4},
        {"SizeOfRawData", s + 16, 4},
        {"PointerToRawData", s + 20, 4},
        {"PointerToRelocations", s + 24, 4},
        {"PointerToLinenumbers", s + 28, 4},
        {"NumberOfRelocations", s + 32, 2},
        {"NumberOfLinenumbers", s + 34, 2},
        {"section Characteristics", s + 36, 4},
    };
    for (const Field& field : fields) {
        for (const std::uint32_t value : values) {
            Bytes object = whole;
            if (field.width == 2) {
                PutU16(object, field.offset, static_cast<std::uint16_t>(value));
            } else {
                PutU32(object, field.offset, value);
            }
            RunOn(object, std::string(field.name) + " = " + std::to_string(value));
        }
    }
}

}  // namespace
