// The program itself, run as a user runs it: in a temporary folder of its own, with stdout and
// stderr caught, the exit status and both files' bytes checked.
//
// PELTRAX_PROGRAM names the program. PELTRAX_RUNNER, when set, is a command put in front of it
// (wine for the Windows program), and PELTRAX_PLATFORM says which program it is (posix or
// windows), so that cases that cannot hold on the other platform are skipped by name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "coff_fixture.h"

namespace fs = std::filesystem;

namespace {

const char Usage[] =
    "flat COFF extractor\r\nusage: PELTRAX input_coff output_code output_reloc\r\n";
const char NotFound[] = "source file not found\r\n";
const char NotCoff[] = "Source file is not COFF.\r\n";
const char NoMarker[] = "Warning no 2CUT found\r\n";
const char CannotCreate[] = "Cannot create output file.\r\n";
const char CannotWrite[] = "Cannot write output file.\r\n";
const char TooLarge[] = "Source file is too large.\r\n";
const char TooLong[] = "Command line is too long.\r\n";

const Bytes MinimalCode = {0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 0, 0};
const Bytes MinimalTable = {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

bool OnWindows() {
    return Env("PELTRAX_PLATFORM") == "windows";
}

#define POSIX_ONLY(why)                                            \
    if (OnWindows()) {                                             \
        GTEST_SKIP() << "cannot hold for the Windows program: " << why; \
    }

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Where the program's standard output goes: a file the test reads, nowhere (descriptors 0 and 1
// closed), or a pipe whose reading end is already closed.
enum class Stdout { File, Closed, BrokenPipe };

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "peltrax-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // Runs the program with these arguments in the test's folder.
    RunResult Start(const std::vector<std::string>& arguments, Stdout where = Stdout::File) {
        std::vector<std::string> words;
        std::istringstream runner(Env("PELTRAX_RUNNER"));
        for (std::string word; runner >> word;) {
            words.push_back(word);
        }
        words.push_back(Env("PELTRAX_PROGRAM"));
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);

        const fs::path out = dir / ".stdout", err = dir / ".stderr";
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(dir.c_str()) != 0) {
                _exit(127);
            }
            const int input = open("/dev/null", O_RDONLY);
            const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(input, 0);
            dup2(output, 1);
            dup2(error, 2);
            if (where == Stdout::Closed) {
                close(0);
                close(1);
            }
            int pipeEnds[2];
            if (where == Stdout::BrokenPipe && pipe(pipeEnds) == 0) {
                close(pipeEnds[0]);
                dup2(pipeEnds[1], 1);
                close(pipeEnds[1]);
            }
            close(input);
            close(output);
            close(error);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        RunResult run;
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        const Bytes o = ReadAll(out), e = ReadAll(err);
        run.out.assign(o.begin(), o.end());
        run.err.assign(e.begin(), e.end());
        fs::remove(out);
        fs::remove(err);
        return run;
    }

    // Runs the program and checks its status, its whole output and that stderr stayed empty.
    void Expect(const std::vector<std::string>& arguments, int status, const std::string& out) {
        const RunResult run = Start(arguments);
        EXPECT_EQ(run.status, status);
        EXPECT_EQ(run.out, out);
        EXPECT_EQ(run.err, "");
    }

    void Put(const std::string& name, const Bytes& bytes) {
        WriteAll(dir / name, bytes);
    }

    Bytes Get(const std::string& name) {
        EXPECT_TRUE(fs::exists(dir / name)) << name << " does not exist";
        return ReadAll(dir / name);
    }

    bool Exists(const std::string& name) {
        return fs::exists(fs::symlink_status(dir / name));
    }

    // The names in the folder, sorted.
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    const Bytes minimal = BuildObject(MinimalObject());
};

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
    Expect({"in.obj", "out.bin", "out.rel"}, 2, "Source file doesn't contain .flat section.");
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
    Expect({"in.obj", "out.bin", "out.rel"}, 2, "No relocations found.\r\n");
    EXPECT_EQ(Get("out.bin"), MinimalCode);
    EXPECT_EQ(Get("out.rel"), Bytes{});
}

TEST_F(Program, DamagedObjectIsRefused) {
    FixtureLayout layout;
    Bytes object = BuildObject(MinimalObject(), &layout);
    PutU32(object, layout.sectionTable + Fixture::SizeOfRawData, 0x10000000);
    Put("in.obj", object);
    Expect({"in.obj", "out.bin", "out.rel"}, 2, "Source file is damaged.\r\n");
    EXPECT_EQ(Get("out.bin"), Bytes{});
    EXPECT_EQ(Get("in.obj"), object);
}

TEST_F(Program, OutputThatIsTheInputIsRefusedAndTheInputKept) {
    Put("in.obj", minimal);
    Expect({"in.obj", "in.obj", "out.rel"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
    EXPECT_FALSE(Exists("out.rel"));
    Expect({"in.obj", "out.bin", "in.obj"}, 2, CannotCreate);
    EXPECT_EQ(Get("in.obj"), minimal);
    EXPECT_EQ(Get("out.bin"), Bytes{});
}

TEST_F(Program, OutputThatReachesTheInputThroughALinkIsRefused) {
    POSIX_ONLY("links are made with POSIX calls");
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

TEST_F(Program, OutputOnAFullDeviceIsAWriteFailure) {
    POSIX_ONLY("/dev/full is a POSIX device");
    Put("in.obj", minimal);
    Expect({"in.obj", "/dev/full", "out.rel"}, 2, CannotWrite);
    EXPECT_EQ(Get("out.rel"), Bytes{});
    Expect({"in.obj", "out.bin", "/dev/full"}, 2, CannotWrite);
    EXPECT_EQ(Get("out.bin"), MinimalCode);
}

TEST_F(Program, DeviceAsAnOutputIsUsedWithoutTruncation) {
    POSIX_ONLY("/dev/null is a POSIX device");
    Put("in.obj", minimal);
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
    Expect({"in.obj", "a\"b\"c", "rel\"bin"}, 0, "");
    EXPECT_EQ(Get("a\"b\"c"), MinimalCode);
    EXPECT_EQ(Get("rel\"bin"), MinimalTable);
}

TEST_F(Program, ArgumentNoRawTextCanCarryIsRefusedBeforeAnyFile) {
    POSIX_ONLY("on Windows the command line is the raw text itself");
    Put("in.obj", minimal);
    const std::string refused =
        "Argument cannot be passed: it holds a quotation mark and needs quoting.\r\n";
    for (const char* argument : {"out \"code\".bin", "\"out.bin", "\"\""}) {
        Expect({"in.obj", argument, "out.rel"}, 2, refused);
        EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"}) << argument;
    }
    Expect({"in.obj", "out.bin", "out.rel", "extra \"4th\""}, 2, refused);
    EXPECT_EQ(Listing(), std::vector<std::string>{"in.obj"});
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

TEST_F(Program, BrokenPipeAsStandardOutputDoesNotEndTheRun) {
    POSIX_ONLY("signals are POSIX");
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

}  // namespace
