// SPDX-License-Identifier: MIT
// Runs the program as users run it: in a temporary folder of its own, with standard output and
// standard error caught, and the exit status and files there for the test to check.
//
// The suite's own options say what it runs: --program=PATH names the program; --runner=PATH, a
// command put in front of it (the Wine runner for the Windows program); --platform=posix or
// windows, which program it is, so that cases that cannot hold on the other are skipped by name;
// --launcher=PATH, the Windows launcher of the command-line suite; --converter=PATH, the converter
// that the fold's suite hands the folded objects to (after the runner too).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
Bytes ReadAll(const fs::path& path);
void WriteAll(const fs::path& path, const Bytes& bytes);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Where the program's standard output goes: a file the test reads, nowhere (descriptors 0 and 1
// closed), or a pipe whose reading end is already closed.
enum class Stdout { File, Closed, BrokenPipe };

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the command (a program and its arguments) in the test's folder.
    RunResult StartCommand(std::vector<std::string> words, Stdout where = Stdout::File);

    // Runs the program, after the runner, with these arguments.
    RunResult Start(const std::vector<std::string>& arguments, Stdout where = Stdout::File);

    // Checks a result's status, its whole output and that stderr stayed empty.
    static void ExpectResult(const RunResult& run, int status, const std::string& out);

    // Runs the program and checks the result.
    void Expect(const std::vector<std::string>& arguments, int status, const std::string& out);

    void Put(const std::string& name, const Bytes& bytes);
    Bytes Get(const std::string& name);
    bool Exists(const std::string& name);
    std::vector<std::string> Listing();  // the names in the test's folder, sorted

    fs::path dir;      // where the program runs
    fs::path scratch;  // the test's own files, out of the program's sight
    const Bytes minimal = BuildObject(MinimalObject());
};

}  // namespace harness

#define POSIX_ONLY(why)                                                       \
    if (harness::OnWindows()) {                                             \
        GTEST_SKIP() << "cannot hold for the Windows program: " << why;       \
    }
