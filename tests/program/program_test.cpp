// SPDX-License-Identifier: MIT
// The program as users run it, every message and status, and what each run leaves in the files.
#include <sys/stat.h>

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
    // The empty string is an expectation too: a successful run has to stay silent on standard
    // output.
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), MinimalTable);
    EXPECT_EQ(Get("in.obj"), minimal);
}

TEST_F(Program, ReplacesEarlierOutputs) {
    Put("in.obj", minimal);
    // The fillers are longer than what replaces them: of the 108-byte minimal object, 60 bytes are
    // the COFF file header and one section header, so at most 48 can be code. An output
    // overwritten without being cut would show old bytes at its end.
    Put("out.bin", Bytes(100, 1));
    Put("out.rel", Bytes(100, 2));
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

TEST_F(Program, FewerThanThreeArgumentsPrintUsageAndTouchNothing) {
    Put("in.obj", minimal);
    // No, one and two arguments. The listing after each run shows that arguments are counted
    // before any output is created, so even a named out.bin does not appear.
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
    // The input is opened before the outputs. That is why the three earlier bytes survive here,
    // while an input that opens but is refused for its content leaves the outputs empty.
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
    // The empty word has to keep its place. If it were dropped on the way, out.bin would become
    // the input, two arguments would remain, and the run would end with the usage text and status
    // 1 instead.
    Expect({"", "out.bin", "out.rel"}, 2, NotFound);
    EXPECT_EQ(Listing(), std::vector<std::string>{});
}

TEST_F(Program, NotCoffAndEmptyInputLeaveBothOutputsEmpty) {
    // By the time the content is judged both outputs are already open, so these refusals leave two
    // files of no bytes rather than no files.
    for (const Bytes& input : {Text("MZ, not an object at all"), Bytes{}}) {
        Put("in.obj", input);
        Expect({"in.obj", "out.bin", "out.rel"}, 2, NotCoff);
        EXPECT_EQ(Get("out.bin"), Bytes{});
        EXPECT_EQ(Get("out.rel"), Bytes{});
    }
}

TEST_F(Program, MissingSectionMessageHasNoLineBreak) {
    FixtureObject object = MinimalObject();
    // The converter finds its section by the name .flat alone; with the only name changed, the
    // object is otherwise still well formed.
    object.sections[0].name = ".text";
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 2, NoFlat);
    EXPECT_EQ(Get("out.bin"), Bytes{});
}

TEST_F(Program, MissingMarkerWarnsAfterWritingBothFilesWhole) {
    FixtureObject object = MinimalObject();
    // Twelve bytes of one value hold no marker, yet still have room for the field that the
    // relocation names, so the table comes out the same as for the minimal object. Status 1 means
    // complete outputs here but no outputs for a usage error, so a caller cannot tell the two
    // apart by status alone.
    object.sections[0].data = Bytes(12, 0x90);
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 1, NoMarker);
    EXPECT_EQ(Get("out.bin"), Bytes(12, 0x90));
    EXPECT_EQ(Get("out.rel"), MinimalTable);
}

TEST_F(Program, RejectedRelocationKeepsTheCodeImageAndAnEmptyTable) {
    FixtureObject object = MinimalObject();
    // 0x14 is the relative type, IMAGE_REL_I386_REL32, which the converter does not take. The code
    // image is written before the relocations are gone through, so it is whole when the refusal
    // comes and only the table stays empty.
    object.sections[0].relocations[0].type = 0x14;
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.bin", "out.rel"}, 2, BadRelocation);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

TEST_F(Program, DamagedObjectIsRefused) {
    FixtureLayout layout;
    Bytes object = BuildObject(MinimalObject(), &layout);
    // The size is patched into the finished bytes, since layout is known only once BuildObject has
    // filled it. 0x10000000 is 256 MiB, far past the end of a file of 108 bytes.
    PutU32(object, layout.sectionTable + Fixture::SizeOfRawData, 0x10000000);
    Put("in.obj", object);
    Expect({"in.obj", "out.bin", "out.rel"}, 2, Damaged);
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("in.obj"), object);
}

TEST_F(Program, OutputThatIsTheInputIsRefusedAndTheInputKept) {
    Put("in.obj", minimal);
    // The code image is opened before the table. Refused at the first, the run never creates
    // out.rel; refused at the second, below, it has already created out.bin, which stays behind
    // empty.
    Expect({"in.obj", "in.obj", "out.rel"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
    EXPECT_FALSE(Exists("out.rel"));
    Expect({"in.obj", "out.bin", "in.obj"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
    EXPECT_EQ(Get("out.bin"), Bytes{});
}

// Under Wine the Windows program meets the same links, and Wine's sharing rule sees through them
// as the native layer's does.
TEST_F(Program, OutputThatReachesTheInputThroughALinkIsRefused) {
    Put("in.obj", minimal);
    // Both links have names unlike the input's, so comparing paths as text would miss them. The
    // hard link is a second name of the same file, and the symbolic link leads to it when opened.
    fs::create_hard_link(dir / "in.obj", dir / "hard.bin");
    fs::create_symlink("in.obj", dir / "soft.rel");
    Expect({"in.obj", "hard.bin", "out.rel"}, 2, CannotCreate);
    Expect({"in.obj", "out.bin", "soft.rel"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
}

TEST_F(Program, BothOutputsOneFileIsRefused) {
    Put("in.obj", minimal);
    // The first open creates out.bin and the second is refused because the file is already in use
    // as an output, so an empty file is left.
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
    // /dev/full can be opened but fails every write for lack of space. Failing on the code image
    // leaves the table opened but unwritten; failing on the table, in the second run, comes after
    // the image is complete.
    Expect({"in.obj", "/dev/full", "out.rel"}, 2, CannotWrite);
    EXPECT_EQ(Get("out.rel"), Bytes{});
    Expect({"in.obj", "out.bin", "/dev/full"}, 2, CannotWrite);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
}

TEST_F(Program, DeviceAsAnOutputIsUsedWithoutTruncation) {
    Put("in.obj", minimal);
    // Cutting a character device to a length fails on POSIX systems, so a run that insisted on it
    // for every output would end in an error here.
    Expect({"in.obj", "/dev/null", "out.rel"}, 0, "");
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
    // Without a space, and with the quotation mark not at the start, these words need no quoting,
    // so the marks can travel as they are.
    Expect({"in.obj", "a\"b\"c", "rel\"bin"}, 0, "");
    EXPECT_EQ(Get("a\"b\"c"), MinimalCode);
    EXPECT_EQ(Get("rel\"bin"), MinimalTable);
}

TEST_F(Program, ArgumentNoRawTextCanCarryIsRefusedBeforeAnyFile) {
    POSIX_ONLY("on Windows the command line is the raw text itself");
    Put("in.obj", minimal);
    const std::string refused = Unquotable;
    // Each of these would need quoting, for a space or for a quotation mark at its start, and
    // holds a quotation mark that quoting cannot carry.
    for (const char* argument : {"out \"code\".bin", "\"out.bin", "\"\""}) {
        Expect({"in.obj", argument, "out.rel"}, 2, refused);
        EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"}) << argument;
    }
    // The fourth argument would be ignored by the conversion, but it is still part of the raw
    // command line, which is built whole before the arguments are looked at.
    Expect({"in.obj", "out.bin", "out.rel", "extra \"4th\""}, 2, refused);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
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
    // A name with a space alone can be carried in quotes. Taken unquoted it would be two words,
    // and every argument would move one place along. The outputs have new names so that the files
    // of the first run cannot satisfy this check.
    const fs::path spaced = scratch / "spaced name";
    fs::create_symlink(options.program, spaced);
    ExpectResult(StartCommand({spaced.string(), "in.obj", "out2.bin", "out2.rel"}), 0, "");
    EXPECT_EQ(Get("out2.rel"), MinimalTable);
}

TEST_F(Program, LeadingCarriageReturnIsKeptInTheName) {
    POSIX_ONLY("Windows file names hold no carriage return");
    Put("in.obj", minimal);
    // If the carriage return were skipped as white space between words, the file would be made as
    // out.bin.
    Expect({"in.obj", "\rout.bin", "out.rel"}, 0, "");
    EXPECT_EQ(Get("\rout.bin"), MinimalCode);
}

TEST_F(Program, NameOf254CharactersPassesAnd255IsTooLong) {
    Put("in.obj", minimal);
    const std::string longest(254, 'c');
    Expect({"in.obj", longest, "out.rel"}, 0, "");
    EXPECT_EQ(Get(longest), MinimalCode);
    // A name of 255 bytes is one that common Linux file systems still take, so the refusal comes
    // from the program's own limit and not from a failed open.
    Expect({"in.obj", longest + "c", "out2.rel"}, 2, TooLong);
    EXPECT_FALSE(Exists("out2.rel"));
}

TEST_F(Program, CommandLineBeyondTheArgumentAreaIsTooLong) {
    POSIX_ONLY("longer than a Windows command line may be");
    Put("in.obj", minimal);
    std::vector<std::string> many = {"in.obj", "out.bin", "out.rel"};
    // This adds 2,997 words of ten characters, about 33,000 characters with the spaces between
    // them. None of them is used by the conversion, but all count towards the length.
    many.resize(3000, "0123456789");
    Expect(many, 2, TooLong);
    // 100,000 characters stay below the 128 KiB that Linux allows for one argument, so the program
    // does start and the refusal is its own.
    Expect({"in.obj", "out.bin", "out.rel", std::string(100000, 'x')}, 2, TooLong);
    Expect({"in.obj", "out.bin", std::string(100000, 'x')}, 2, TooLong);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
}

TEST_F(Program, LargestInputConvertsAndOneByteMoreIsTooLarge) {
    Bytes object = minimal;
    // The added zeros lie behind everything the headers point to, so the object means the same and
    // only its size is tested: 2,000,000 bytes pass, 2,000,001 do not. The second run also empties
    // the outputs that the first one filled.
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
    // A refused relocation makes the run print its message after the code image has been written,
    // the moment at which a stray write would show up as extra bytes in out.bin.
    object.sections[0].relocations[0].type = 0x14;
    Put("in.obj", BuildObject(object));
    const RunResult run = Start({"in.obj", "out.bin", "out.rel"}, Stdout::Closed);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

TEST_F(Program, BrokenPipeAsStandardOutputDoesNotEndTheRun) {
    FixtureObject object = MinimalObject();
    // Zeros hold no marker, so the run has a warning to print into the broken pipe. It must
    // neither die of SIGPIPE nor change its status: 1 is what the same warning gives when it can
    // be read.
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
    // The mask belongs to the whole test process and is inherited by the program it starts, so it
    // is put back straight after the run. A new file asked for as 0666 under 027 becomes 0640, as
    // checked below.
    const mode_t old = umask(027);
    Expect({"in.obj", "out.bin", "out.rel"}, 0, "");
    umask(old);
    EXPECT_EQ(fs::status(dir / "out.bin").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// What each of the tool's messages ends with; nothing else may ever be printed.
int StatusOfMessage(const std::string& out) {
    // The text is compared whole, so a message with anything before or after it counts as unknown.
    // The usage and quoting messages are left out, as the sweeps pass three plain arguments; a new
    // message for a damaged object has to be added here or the sweeps fail.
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
    // The status must fit the message that was printed, so a crash, which prints nothing, fails
    // here instead of passing as a silent success.
    EXPECT_EQ(run.status, StatusOfMessage(run.out)) << what;
    EXPECT_EQ(run.err, "") << what;
    EXPECT_EQ(ReadAll(input), object) << what << ": the input changed";
}

class Sweep : public Program {
protected:
    // All runs of one test share a folder, so each starts over the outputs of the one before. Only
    // the way the run ends and the input are checked, not what the outputs hold.
    void RunOn(const Bytes& object, const std::string& what) {
        Put("in.obj", object);
        ExpectKnownEnd(dir / "in.obj", Start({"in.obj", "out.bin", "out.rel"}), object, what);
    }
};

TEST_F(Sweep, ObjectCutAtEveryLength) {
    const Bytes whole = BuildObject(MinimalObject());
    // The bound is inclusive: the cuts go from an empty file to the whole object, which must still
    // end in a known way.
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        RunOn(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
              "cut to " + std::to_string(length) + " bytes");
    }
}

TEST_F(Sweep, EveryHeaderFieldAtEveryBoundaryValue) {
    FixtureLayout layout;
    const Bytes whole = BuildObject(MinimalObject(), &layout);
    const auto size = static_cast<std::uint32_t>(whole.size());
    // The values sit where arithmetic tends to go wrong: the edges of signed and unsigned widths,
    // and the file's own size and one more, so that an offset lands exactly on the end of the file
    // or just past it.
    const std::uint32_t values[] = {0,          1,          0x7F,       0x80, 0xFF, 0xFFFF,
                                    0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, size, size + 1};
    struct Field {
        const char* name;
        std::uint32_t offset;
        int width;
    };
    // The offsets below 20 are in the file header; those from s on cover the 40 bytes of the first
    // section header, with the eight-byte name split into two halves.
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
            // A fresh copy each time keeps the damage to one field per run, 18 fields by 11
            // values, or 198 runs.
            Bytes object = whole;
            if (field.width == 2) {
                // A narrow field keeps only the low 16 bits, so some values repeat: 0x80000000 is
                // stored as 0 and 0x7FFFFFFF as 0xFFFF. The label of a failed run still shows the
                // full 32-bit value.
                PutU16(object, field.offset, static_cast<std::uint16_t>(value));
            } else {
                PutU32(object, field.offset, value);
            }
            RunOn(object, std::string(field.name) + " = " + std::to_string(value));
        }
    }
}

}  // namespace
