// SPDX-License-Identifier: MIT
// Runs the program as users run it: in a temporary folder of its own, with standard output and
// standard error caught, and the exit status and files there for the test to check.
//
// The suite's own options say what it runs: --program=PATH names the program; --runner=PATH, a
// command put in front of it (the Wine runner for the Windows program); --platform=posix or
// windows, which program it is, so that cases that cannot hold on the other are skipped by name;
// --launcher=PATH, the Windows launcher (the command-line suite's, which also holds files open for
// the program suite); --converter=PATH, the converter that the fold's suite hands the folded
// objects to (after the runner too).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "coff_fixture.h"
#include "expected_messages.h"

namespace harness {

namespace fs = std::filesystem;

using namespace expected;

struct Options {
    std::string program;
    std::string runner;
    std::string platform = "posix";
    std::string launcher;
    std::string converter;
};

extern Options options;

bool OnWindows();
// A Unix path as the Windows program sees it, through the drive that Wine maps to the root.
std::string WindowsPath(const fs::path& path);
Bytes ReadAll(const fs::path& path);
void WriteAll(const fs::path& path, const Bytes& bytes);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Where the program's standard output goes: a file the test reads; nowhere (descriptors 0 and 1
// closed, or 0, 1 and 2); a pipe whose reading end is already closed; or a pipe that the harness
// reads to its end into the result.
enum class Stdout { File, Closed, AllClosed, BrokenPipe, Pipe };

// How the program is started, besides its arguments.
struct Conditions {
    Stdout out = Stdout::File;
    // Standard input: /dev/null, or a pipe that a process of the harness writes these bytes into.
    const Bytes* piped = nullptr;
    // The limit on the size of a file the program writes (ulimit -f), in bytes; -1 for none.
    long long fileSizeLimit = -1;
    // /dev an empty folder for the program: it runs in a mount namespace of its own.
    bool withoutDevices = false;
};

// The status a run ends with when the system gives the harness no mount namespace.
inline constexpr int NoMountNamespace = 125;

// How another process holds a file while the program runs: as a run that reads it, or as one
// that writes it.
enum class Hold { Reading, Writing };

// A process that writes bytes into a FIFO (opening it waits for a reader, as any writer's open
// does), and is ended when the object goes, whether or not everything was read.
class FifoWriter {
public:
    FifoWriter(const fs::path& fifo, const Bytes& bytes);
    ~FifoWriter();
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

private:
    int pid_;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the command (a program and its arguments) in the test's folder.
    RunResult StartCommand(std::vector<std::string> words, const Conditions& how = {});
    RunResult StartCommand(std::vector<std::string> words, Stdout where) {
        return StartCommand(std::move(words), Conditions{where});
    }

    // Runs the program, after the runner, with these arguments.
    RunResult Start(const std::vector<std::string>& arguments, const Conditions& how = {});
    RunResult Start(const std::vector<std::string>& arguments, Stdout where) {
        return Start(arguments, Conditions{where});
    }

    // Runs the Windows program through the launcher with exactly this raw command line, the
    // launcher's further arguments after it.
    RunResult Launch(const std::string& raw, const std::vector<std::string>& extra = {});

    // Runs the program while another process holds the file of the test's folder open, as a
    // run of the same program would: for the native program the test process itself, with the
    // lock that run takes (shared for reading, exclusive for writing); for the Windows program
    // the launcher, with that run's share mode (reading shared with readers; writing shared
    // with none). The arguments are plain names, with no space or quotation mark.
    RunResult StartHolding(const std::string& held, Hold how,
                           const std::vector<std::string>& arguments);

    // Checks a result's status, its whole output and that stderr stayed empty, or held err.
    static void ExpectResult(const RunResult& run, int status, const std::string& out,
                             const std::string& err = "");

    // Runs the program and checks the result.
    void Expect(const std::vector<std::string>& arguments, int status, const std::string& out);

    void Put(const std::string& name, const Bytes& bytes);
    Bytes Get(const std::string& name);
    bool Exists(const std::string& name);
    std::vector<std::string> Listing();  // the names in the test's folder, sorted

    fs::path dir;             // where the program runs
    fs::path scratch;         // the test's own files, out of the program's sight
    fs::path capturedStdout;  // the file in scratch that catches standard output
    const Bytes minimal = BuildObject(MinimalObject());
};

}  // namespace harness

#define POSIX_ONLY(why)                                                 \
    if (harness::OnWindows()) {                                         \
        GTEST_SKIP() << "cannot hold for the Windows program: " << why; \
    }
