// SPDX-License-Identifier: MIT
// peltrax-fold as users run it: the output written aside and moved into place, never partly
// there; refusals and failures that leave an earlier output as it was; the arguments.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "coff_fixture.h"
#include "elf_fixture.h"
#include "peltrax_version.h"
#include "program_harness.h"

namespace {

using namespace harness;

class FoldProgram : public ProgramTest {
protected:
    // The converter takes the folded object (with status 1: it has no cut marker).
    void ExpectConverts(const std::string& object, int status = 0) {
        std::vector<std::string> words;
        if (!options.runner.empty()) {
            words.push_back(options.runner);
        }
        words.insert(words.end(), {options.converter, object, "out.bin", "out.rel"});
        const RunResult run = StartCommand(words);
        EXPECT_EQ(run.status, status) << run.out;
    }
};

// .flat with a label at 8 that a DIR32 record names, as LLVM makes them, and a relative call to
// the section's start, as ld -r leaves them; its own symbol at 0.
FixtureObject LabelObject() {
    FixtureObject object;
    object.sections.push_back(
        FixtureSection{".flat",
                       Concat({Le32(0), Le32(0xFFFFFFFC), Le32(0), Text("2CUT")}),
                       {FixtureRelocation{0, 1, 6}, FixtureRelocation{4, 0, 20}}});
    object.symbols = {FixtureSymbol{".flat"}, FixtureSymbol{"label", 8}};
    return object;
}

const std::string Folded =
    "in.obj: folded 2 relocations into 1 (1 relative one resolved, 1 against labels pointed at "
    "the section's start): out.obj\n";

TEST_F(FoldProgram, FoldsIntoANewFileAndLeavesNothingElse) {
    Put("in.obj", BuildObject(LabelObject()));
    Expect({"in.obj", "out.obj"}, 0, Folded);
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj", "out.obj"}));
    EXPECT_EQ(Get("in.obj"), BuildObject(LabelObject()));
    // The image's field at 0 holds the label's offset, the call at 4 is resolved, and the table
    // lists the one field.
    ExpectConverts("out.obj");
    EXPECT_EQ(Get("out.bin"), Concat({Le32(8), Le32(0xFFFFFFFC + 0 - 8), Le32(0)}));
    EXPECT_EQ(Get("out.rel"), Concat({Le32(0), Le32(0xFFFFFFFF)}));
}

TEST_F(FoldProgram, ReplacesAnEarlierOutputAndMayReplaceItsInput) {
    Put("in.obj", BuildObject(LabelObject()));
    Put("out.obj", Bytes(5000, 7));
    Expect({"in.obj", "out.obj"}, 0, Folded);
    const Bytes folded = Get("out.obj");
    ExpectConverts("out.obj");
    Put("x.obj", BuildObject(LabelObject()));
    Expect({"x.obj", "x.obj"}, 0,
           "x.obj: folded 2 relocations into 1 (1 relative one resolved, 1 against labels "
           "pointed at the section's start): x.obj\n");
    EXPECT_EQ(Get("x.obj"), folded);
}

// A path is printed as it is given: a backslash, the Windows separator, stays itself.
TEST_F(FoldProgram, BackslashesInPathsArePrintedAsTheyStand) {
    POSIX_ONLY("a Windows path's backslash is its separator, which the folder layout here lacks");
    Put("a\\in.obj", BuildObject(LabelObject()));
    Expect({"a\\in.obj", "out.obj"}, 0,
           "a\\in.obj: folded 2 relocations into 1 (1 relative one resolved, 1 against labels "
           "pointed at the section's start): out.obj\n");
}

// The line that says what was folded is part of the result: when it cannot be written the run
// fails, as peltrax-check's does, though the output is in place; a status of its own says so,
// for 2 says that the output is as it was, which a refusal whose line is lost still is.
TEST_F(FoldProgram, ReportThatCannotBeWrittenIsStatus3OnceTheOutputIsReplaced) {
    Put("in.obj", BuildObject(LabelObject()));
    Put("out.obj", Text("earlier"));
    const RunResult run = Start({"in.obj", "out.obj"}, Stdout::BrokenPipe);
    EXPECT_EQ(run.status, 3);
    ExpectConverts("out.obj");
    Put("x.obj", Text("no object"));
    EXPECT_EQ(Start({"x.obj", "out2.obj"}, Stdout::BrokenPipe).status, 2);
    EXPECT_FALSE(Exists("out2.obj"));
}

TEST_F(FoldProgram, RefusalLeavesAnEarlierOutputAsItWas) {
    FixtureObject object = LabelObject();
    object.sections[0].relocations[1].type = 7;  // DIR32NB
    Put("in.obj", BuildObject(object));
    Put("out.obj", Text("earlier"));
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32NB against '.flat' (.flat+0x0): an "
           "image-relative address (unwind tables, exception data) has no meaning in a flat "
           "image; compile with -fno-asynchronous-unwind-tables\n"
           "in.obj: not folded: 1 of 2 relocations cannot be served by a load-address fix-up; "
           "out.obj is left as it was\n");
    EXPECT_EQ(Get("out.obj"), Text("earlier"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj", "out.obj"}));
}

// Without an earlier output the refusal says that nothing was written, and none is made.
// A relative reference whose field lies past the section's 16 bytes is refused as damaged, as
// the checker says (its test of the same object); one whose four bytes end at the section's end
// is resolved.
TEST_F(FoldProgram, FieldPastTheSectionIsRefusedAsTheCheckerSays) {
    for (const std::uint32_t field : {0x100u, 13u, 12u}) {
        FixtureObject object = MinimalObject();
        object.sections[0].data = Bytes(16, 0x90);
        object.sections[0].relocations = {FixtureRelocation{field, 0, 0x14}};
        Put("in.obj", BuildObject(object));
        const RunResult run = Start({"in.obj", "out.obj"});
        if (field == 12) {
            EXPECT_EQ(run.status, 0) << run.out;
            ExpectConverts("out.obj", 1);
            continue;
        }
        std::string hex = field == 13 ? "0xd" : "0x100";
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out,
                  "in.obj: the field of relocation 0 at .flat+" + hex +
                      " is not 4 bytes of the section's data apart from the object's headers, "
                      "relocations and symbols: the object is damaged\n"
                      "in.obj: not folded: 1 of 1 relocations cannot be served by a load-address "
                      "fix-up; nothing was written\n");
    }
}

TEST_F(FoldProgram, RefusalWithoutAnEarlierOutputSaysNothingWasWritten) {
    FixtureObject object = LabelObject();
    object.sections[0].relocations[1].type = 7;  // DIR32NB
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj:(.flat+0x4): IMAGE_REL_I386_DIR32NB against '.flat' (.flat+0x0): an "
           "image-relative address (unwind tables, exception data) has no meaning in a flat "
           "image; compile with -fno-asynchronous-unwind-tables\n"
           "in.obj: not folded: 1 of 2 relocations cannot be served by a load-address fix-up; "
           "nothing was written\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj"}));
}

// A file too large to read is told by its size, the limit and what .flat takes of it, with
// what to do; nothing is written.
TEST_F(FoldProgram, TooLargeObjectIsToldWithItsSizeAndSection) {
    FixtureObject object = MinimalObject();
    object.sections[0].data.resize(2000100, 0);
    const Bytes large = BuildObject(object);
    Put("in.obj", large);
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj: " + std::to_string(large.size()) +
               " bytes (.flat 2000100 of them), more than the 2,000,000 bytes peltrax reads: a "
               "merge with flat.ld or flat-elf.ld makes zeroed data (.bss, COMMON) bytes of the "
               "file, so a large static array makes it too large; take such a buffer from the "
               "loader (a pointer it hands the entry) instead, and leave out what the image does "
               "not need, such as debugging information (strip --strip-debug)\n"
               "in.obj: not folded: Source file is too large.\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj"}));
}

// GCC's LTO bytecode is no code: the object is refused, whatever .flat holds. Constructors that
// nothing runs are told after the object is folded; a call to a fixed address is refused as one.
TEST_F(FoldProgram, SectionsBesideFlatAndFixedAddressesAreTold) {
    FixtureObject object = LabelObject();
    object.sections.push_back(FixtureSection{".gnu.lto_.opts", Bytes(4, 0), {}});
    object.symbols.push_back(FixtureSymbol{"___gnu_lto_slim", 1, 0, 2});
    Put("in.obj", BuildObject(object));
    Put("out.obj", Text("earlier"));
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj: not folded: the object holds GCC's LTO bytecode (.gnu.lto_.opts), not machine "
           "code: compile without -flto, or with -ffat-lto-objects, whose objects hold machine "
           "code too\n");
    EXPECT_EQ(Get("out.obj"), Text("earlier"));
    // Without the mark the object is a fat one: its machine code is folded.
    object.symbols.pop_back();
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.obj"}, 0, Folded);

    object.sections[1] = FixtureSection{".ctors", Bytes(4, 0), {}};
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.obj"}, 0,
           Folded +
               "in.obj: the object has constructors or destructors (.ctors, 4 bytes), which no "
               "start code runs in a flat image: call the set-up from the entry\n");
    ExpectConverts("out.obj");

    object.sections.pop_back();
    object.sections[0].relocations.push_back(FixtureRelocation{8, 0xFFFFFFFF, 20});
    Put("in.obj", BuildObject(object));
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj:(.flat+0x8): at 'label'+0x0: IMAGE_REL_I386_REL32 against an absolute address "
           "(symbol index 0xffffffff, as GNU as writes one): a relative call or jump to a fixed "
           "address, which moves with the image and names no symbol to define: reach the address "
           "through a register or a pointer (mov eax, 0x1234; call eax)\n"
           "in.obj: not folded: 1 of 3 relocations cannot be served by a load-address fix-up; "
           "out.obj is left as it was\n");
}

// An ELF object: the COFF object of its .flat, which the converter of the same system takes;
// a refused one names each relocation and leaves an earlier output as it was.
TEST_F(FoldProgram, ElfObjectBecomesTheCoffObjectPeltraxTakes) {
    ElfFixture object = MinimalElf();
    object.symbols.push_back(ElfFixtureSymbol{"label", 12, 1, 0});
    object.relocations.push_back(ElfFixtureRelocation{12, 3, 2});  // R_386_PC32 to itself
    Put("in.o", BuildElf(object));
    Expect({"in.o", "out.obj"}, 0,
           "in.o: folded an ELF32 i386 object into COFF: 2 relocations into 1 (1 relative one "
           "resolved), 3 symbols of .flat: out.obj\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.o", "out.obj"}));
    ExpectConverts("out.obj");
    EXPECT_EQ(Get("out.bin"), Concat({Bytes{0xAA, 0xBB, 0xCC, 0xDD}, Le32(4)}));
    EXPECT_EQ(Get("out.rel"), Concat({Le32(4), Le32(0xFFFFFFFF)}));

    object.relocations.push_back(ElfFixtureRelocation{0, 0, 2});  // R_386_PC32, undefined
    Put("in.o", BuildElf(object));
    Put("out.obj", Text("earlier"));
    Expect({"in.o", "out.obj"}, 2,
           "in.o:(.flat+0x0): in function 'entry': R_386_PC32 against '' (undefined): a "
           "relative call or jump to a fixed address, which moves with the image and names no "
           "symbol to define: reach the address through a register or a pointer (mov eax, "
           "0x1234; call eax)\n"
           "in.o: not folded: 1 of 3 relocations cannot be served by a load-address fix-up; "
           "out.obj is left as it was\n");
    EXPECT_EQ(Get("out.obj"), Text("earlier"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.o", "out.bin", "out.obj", "out.rel"}));
}

// Only a file is replaced: a folder, a FIFO or a device is named and left as it is, and nothing
// is left beside it.
TEST_F(FoldProgram, OutputThatIsNoFileIsNamedAndLeftAsItIs) {
    Put("in.obj", BuildObject(LabelObject()));
    fs::create_directory(dir / "out.obj");
    Put("out.obj/inside", Text("kept"));
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj: not folded: out.obj is a folder, not a file: it is left as it was\n");
    EXPECT_EQ(Get("out.obj/inside"), Text("kept"));
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    Expect({"in.obj", "fifo"}, 2,
           "in.obj: not folded: fifo is a device, FIFO or socket, not a file: it is left as it "
           "was\n");
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    Expect({"in.obj", "/dev/null"}, 2,
           "in.obj: not folded: /dev/null is a device, FIFO or socket, not a file: it is left as "
           "it was\n");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"fifo", "in.obj", "out.obj"}));
}

TEST_F(FoldProgram, OutputThatIsASocketIsNamedAndLeftAsItIs) {
    POSIX_ONLY("Wine opens no socket as a file");
    Put("in.obj", BuildObject(LabelObject()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir / "socket").string();
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    Expect({"in.obj", "socket"}, 2,
           "in.obj: not folded: socket is a device, FIFO or socket, not a file: it is left as it "
           "was\n");
    close(fd);
    EXPECT_TRUE(fs::is_socket(dir / "socket"));
}

// A symbolic link leads to the file it names, which is replaced; the link stays a link, and
// the file written aside was beside the file, not the link.
TEST_F(FoldProgram, SymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    Put("in.obj", BuildObject(LabelObject()));
    fs::create_directory(dir / "sub");
    Put("sub/real.obj", Text("earlier"));
    fs::create_symlink("sub/real.obj", dir / "link.obj");
    Expect({"in.obj", "link.obj"}, 0,
           "in.obj: folded 2 relocations into 1 (1 relative one resolved, 1 against labels "
           "pointed at the section's start): link.obj\n");
    EXPECT_TRUE(fs::is_symlink(dir / "link.obj"));
    EXPECT_EQ(fs::read_symlink(dir / "link.obj"), fs::path("sub/real.obj"));
    ExpectConverts("sub/real.obj");
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"in.obj", "link.obj", "out.bin", "out.rel", "sub"}));
    EXPECT_EQ(fs::directory_iterator(dir / "sub")->path().filename(), "real.obj");
}

// A link that names no file is never renamed over: it stays the link it was.
TEST_F(FoldProgram, LinkThatNamesNoFileStays) {
    POSIX_ONLY("Wine shows a link that names no file as no file at all, and renames over it");
    Put("in.obj", BuildObject(LabelObject()));
    fs::create_symlink("missing.obj", dir / "link.obj");
    Expect({"in.obj", "link.obj"}, 2,
           "in.obj: not folded: cannot move the output into place as link.obj\n");
    EXPECT_EQ(fs::read_symlink(dir / "link.obj"), fs::path("missing.obj"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj", "link.obj"}));
}

// The file replaced keeps its mode, as an editor's replace keeps it.
TEST_F(FoldProgram, ReplacedFileKeepsItsMode) {
    POSIX_ONLY("a Windows file takes the folder's permissions, which Wine shows as 0644");
    Put("in.obj", BuildObject(LabelObject()));
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0750), fs::perms(0640)}) {
        Put("out.obj", Text("earlier"));
        fs::permissions(dir / "out.obj", mode);
        Expect({"in.obj", "out.obj"}, 0, Folded);
        EXPECT_EQ(fs::status(dir / "out.obj").permissions(), mode);
    }
}

// A read-only file is not replaced, on either system, even by a user who may write the folder.
TEST_F(FoldProgram, ReadOnlyOutputIsRefused) {
    Put("in.obj", BuildObject(LabelObject()));
    Put("out.obj", Text("earlier"));
    fs::permissions(dir / "out.obj", fs::perms(0444));
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj: not folded: out.obj is read-only: it is left as it was\n");
    EXPECT_EQ(Get("out.obj"), Text("earlier"));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj", "out.obj"}));
}

// The file written aside has a short name of its own: an output of the longest name a folder
// holds is written too. At 249 bytes the output's name with a suffix no longer fit.
TEST_F(FoldProgram, OutputsOfTheLongestNamesAreWritten) {
    Put("in.obj", BuildObject(LabelObject()));
    for (const std::size_t length : {249u, 254u}) {
        const std::string name(length, 'o');
        Expect({"in.obj", name}, 0,
               "in.obj: folded 2 relocations into 1 (1 relative one resolved, 1 against labels "
               "pointed at the section's start): " +
                   name + "\n");
        ExpectConverts(name);
        fs::remove(dir / name);
    }
}

// A link to a file whose path is one byte longer than the fold takes is refused as a path that
// cannot be told, not followed to a path cut short. The folders are made one below the other by
// descriptor, as the whole path is longer than the system takes in one call.
TEST_F(FoldProgram, LinkToAPathLongerThanTheFoldTakesIsRefused) {
    if (OnWindows()) {
        GTEST_SKIP() << "a path of 4,097 bytes is made through the system's own calls";
    }
    Put("in.obj", BuildObject(LabelObject()));
    const std::string top = fs::canonical(dir).string();
    const std::size_t length = 4097;
    std::vector<std::string> folders;
    std::size_t at = top.size();
    while (length - at - 1 > 2 + 200) {
        folders.push_back(std::string(std::min<std::size_t>(200, length - at - 1 - 2 - 1), 'd'));
        at += 1 + folders.back().size();
    }
    folders.push_back(std::string(length - at - 1 - 2, 'd'));
    std::vector<int> fds = {open(top.c_str(), O_DIRECTORY)};
    std::string relative;
    for (const std::string& folder : folders) {
        ASSERT_EQ(mkdirat(fds.back(), folder.c_str(), 0755), 0);
        fds.push_back(openat(fds.back(), folder.c_str(), O_DIRECTORY));
        relative += folder + "/";
    }
    const int file = openat(fds.back(), "o", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "earlier", 7), 7);
    close(file);
    ASSERT_EQ((top + "/" + relative + "o").size(), length);
    fs::create_symlink(relative + "o", dir / "out.obj");
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj: not folded: out.obj cannot be told where it lies (its path is too long): it "
           "is left as it was\n");
    char kept[8] = {};
    const int again = openat(fds.back(), "o", O_RDONLY);
    EXPECT_EQ(read(again, kept, 7), 7);
    close(again);
    EXPECT_EQ(std::string(kept), "earlier");
    // Nothing is left in the deepest folder but the file, which goes with the folders.
    EXPECT_EQ(unlinkat(fds.back(), "o", 0), 0);
    for (std::size_t i = folders.size(); i > 0; --i) {
        close(fds[i]);
        EXPECT_EQ(unlinkat(fds[i - 1], folders[i - 1].c_str(), AT_REMOVEDIR), 0);
    }
    close(fds[0]);
}

// The hundred names that runs ended before they were done may have left are named as in the way.
TEST_F(FoldProgram, NamesInTheWayAreNamed) {
    Put("in.obj", BuildObject(LabelObject()));
    for (int i = 0; i < 100; ++i) {
        Put(std::string("peltrax-fold-") + char('0' + i / 10) + char('0' + i % 10) + ".tmp",
            Text("left"));
    }
    Expect({"in.obj", "out.obj"}, 2,
           "in.obj: not folded: the files peltrax-fold-00.tmp to peltrax-fold-99.tmp, left by "
           "runs that were ended, are in the way in the folder of out.obj\n");
    EXPECT_FALSE(Exists("out.obj"));
}

// A run ended by a break (Ctrl+C, a terminal closed, a kill) while it writes the file aside
// deletes it: the output stays as it was and nothing is left beside it. The break comes at the
// first write to that file: strace sends the signal there.
TEST_F(FoldProgram, RunEndedByABreakLeavesNothingBeside) {
    if (system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    Put("in.obj", BuildObject(LabelObject()));
    for (const std::string signal : {"SIGINT", "SIGTERM", "SIGHUP"}) {
        if (OnWindows() && signal != "SIGINT") {
            continue;  // Wine gives the console's routines SIGINT alone, as Ctrl+C
        }
        Put("out.obj", Text("earlier"));
        std::vector<std::string> words = {
            "strace", "-f",
            "-o",     "/dev/null",
            "-P",     (dir / "peltrax-fold-00.tmp").string(),
            "-e",     "trace=write,pwrite64,writev",
            "-e",     "inject=write,pwrite64,writev:error=EINTR:signal=" + signal};
        if (!options.runner.empty()) {
            words.push_back(options.runner);
        }
        words.insert(words.end(), {options.program, "in.obj", "out.obj"});
        const RunResult run = StartCommand(words);
        if (!OnWindows()) {
            // The signal ends the run as it would have ended it.
            EXPECT_GE(run.status, 128) << signal;
        }
        EXPECT_EQ(run.out, "") << signal;
        EXPECT_EQ(Get("out.obj"), Text("earlier")) << signal;
        EXPECT_EQ(Listing(), (std::vector<std::string>{"in.obj", "out.obj"})) << signal;
    }
}

TEST_F(FoldProgram, OutputInAMissingFolderCannotBeCreated) {
    Put("in.obj", BuildObject(LabelObject()));
    Expect({"in.obj", "no/such/out.obj"}, 2,
           "in.obj: not folded: cannot create a file beside the output to write it to "
           "no/such/out.obj\n");
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
}

TEST_F(FoldProgram, MissingInputAndFolderAsInput) {
    Expect({"missing.obj", "out.obj"}, 2, "missing.obj: not folded: source file not found\n");
    fs::create_directory(dir / "folder");
    Expect({"folder", "out.obj"}, 2,
           "folder: a folder, not a file: name the object in it\n"
           "folder: not folded: source file not found\n");
    EXPECT_FALSE(Exists("out.obj"));
}

TEST_F(FoldProgram, UsageErrorsGoToStandardErrorAndTouchNothing) {
    Put("in.obj", BuildObject(LabelObject()));
    const RunResult run = Start({"in.obj"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "peltrax-fold: missing OUTPUT after 'in.obj'\nusage: peltrax-fold "
              "[--format=text|json] INPUT OUTPUT\n"
              "Try 'peltrax-fold --help' for more information.\n");
    const RunResult unknown = Start({"--frobnicate", "in.obj", "out.obj"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err.rfind("peltrax-fold: unknown option '--frobnicate'\n", 0), 0u);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
}

// Refusals of the command line itself are usage errors too, in the fold's own convention.
TEST_F(FoldProgram, CommandLineTooLongOrUncarriableIsAUsageErrorOnStandardError) {
    Put("in.obj", BuildObject(LabelObject()));
    const RunResult tooLong = Start({"in.obj", std::string(255, 'o')});
    EXPECT_EQ(tooLong.status, 2);
    EXPECT_EQ(tooLong.out, "");
    EXPECT_EQ(tooLong.err,
              "peltrax-fold: command line is too long\nusage: peltrax-fold [--format=text|json] "
              "INPUT OUTPUT\n"
              "Try 'peltrax-fold --help' for more information.\n");
    if (!OnWindows()) {
        const RunResult uncarried = Start({"in.obj", "\"quoted name\""});
        EXPECT_EQ(uncarried.status, 2);
        EXPECT_EQ(uncarried.out, "");
        EXPECT_EQ(uncarried.err,
                  "peltrax-fold: an argument holds a quotation mark and needs quoting, which the "
                  "command line cannot carry\n");
    }
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
}

// A help or version text that cannot be written is no success.
TEST_F(FoldProgram, HelpAndVersionThatCannotBeWrittenAreStatus2) {
    for (const char* option : {"--help", "--version"}) {
        EXPECT_EQ(Start({option}, Stdout::BrokenPipe).status, 2) << option;
        // Wine gives a closed standard output a handle that takes every write.
        if (!OnWindows()) {
            EXPECT_EQ(Start({option}, Stdout::Closed).status, 2) << option;
        }
    }
}

TEST_F(FoldProgram, VersionAndHelp) {
    Expect({"--version"}, 0, "peltrax-fold " PELTRAX_VERSION "\n");
    const RunResult help = Start({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: peltrax-fold [--format=text|json] INPUT OUTPUT\n", 0), 0u);
    EXPECT_NE(help.out.find("Exit status: 0"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // "/?" asks for it too, as Windows programs take it.
    const RunResult windowsHelp = Start({"/?"});
    EXPECT_EQ(windowsHelp.status, 0);
    EXPECT_EQ(windowsHelp.out, help.out);
}

}  // namespace
