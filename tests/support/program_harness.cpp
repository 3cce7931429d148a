// SPDX-License-Identifier: MIT
#include "program_harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace harness {

Options options;

bool OnWindows() {
    return options.platform == "windows";
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

namespace {

fs::path MakeTemporaryFolder(const char* kind) {
    std::string pattern = (fs::temp_directory_path() / kind).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    return pattern;
}

}  // namespace

void ProgramTest::SetUp() {
    dir = MakeTemporaryFolder("peltrax-run");
    scratch = MakeTemporaryFolder("peltrax-scratch");
}

void ProgramTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::remove_all(scratch, ignored);
}

RunResult ProgramTest::StartCommand(std::vector<std::string> words, Stdout where) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const fs::path out = scratch / "stdout", err = scratch / "stderr";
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
        close(input);
        close(output);
        close(error);
        if (where == Stdout::Closed) {
            close(0);
            close(1);
        }
        int ends[2];
        if (where == Stdout::BrokenPipe && pipe(ends) == 0) {
            close(ends[0]);
            dup2(ends[1], 1);
            close(ends[1]);
        }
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
    return run;
}

RunResult ProgramTest::Start(const std::vector<std::string>& arguments, Stdout where) {
    std::vector<std::string> words;
    if (!options.runner.empty()) {
        words.push_back(options.runner);
    }
    words.push_back(options.program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return StartCommand(words, where);
}

void ProgramTest::ExpectResult(const RunResult& run, int status, const std::string& out) {
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
}

void ProgramTest::Expect(const std::vector<std::string>& arguments, int status,
                         const std::string& out) {
    ExpectResult(Start(arguments), status, out);
}

void ProgramTest::Put(const std::string& name, const Bytes& bytes) {
    WriteAll(dir / name, bytes);
}

Bytes ProgramTest::Get(const std::string& name) {
    EXPECT_TRUE(fs::exists(dir / name)) << name << " does not exist";
    return ReadAll(dir / name);
}

bool ProgramTest::Exists(const std::string& name) {
    return fs::exists(fs::symlink_status(dir / name));
}

std::vector<std::string> ProgramTest::Listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace harness
