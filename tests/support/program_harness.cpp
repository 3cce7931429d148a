// SPDX-License-Identifier: MIT
#include "program_harness.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace harness {

// Gives each test two temporary folders, starts the program in one of them as a child process, and
// collects its exit status and output. Start and Launch build the word list from options, and both
// end in StartCommand, which sets up the descriptors and conditions in the child before exec.
// Standard error, and standard output unless it goes to a pipe, are caught in files of scratch.
// The options have to be filled in before the tests run. A process that feeds a pipe or FIFO is
// killed and collected after use.
Options options;

bool OnWindows() {
    return options.platform == "windows";
}

std::string WindowsPath(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).string();
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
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

// Starts a process that writes the bytes to the descriptor, or to the file it opens (a FIFO's
// open waits for a reader), closes it and ends.
pid_t StartWriter(const char* path, int fd, const Bytes& bytes) {
    const pid_t writer = fork();
    if (writer == 0) {
        if (path != nullptr) {
            fd = open(path, O_WRONLY);
        }
        std::size_t done = 0;
        while (fd != -1 && done < bytes.size()) {
            const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
            if (put <= 0) {
                _exit(1);
            }
            done += static_cast<std::size_t>(put);
        }
        // The child leaves through _exit, because exit would run the test process's exit handlers
        // and flush its buffered output a second time.
        _exit(fd == -1 ? 1 : 0);
    }
    return writer;
}

// Ends a writer, whether or not everything it had was read, and collects it.
void EndWriter(pid_t writer) {
    // -1 stands for no writer or a failed fork, and kill with -1 would signal every process the
    // user may signal.
    if (writer > 0) {
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
    }
}

// Writes the text in one call, as the kernel requires for the ID maps; a failure is not reported.
void WriteText(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd != -1) {
        const ssize_t ignored = write(fd, text.data(), text.size());
        (void)ignored;
        close(fd);
    }
}

// Gives the calling process a mount namespace of its own with an empty /dev. As root the
// namespace alone does; otherwise a user namespace first maps the user to root inside it.
bool HideDevices() {
    if (unshare(CLONE_NEWNS) != 0) {
        // Both IDs are read before the new user namespace exists, since inside it they are
        // unmapped until the maps are written.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        // An unprivileged process may write gid_map only after setgroups is denied. For user 1000
        // the user map is "0 1000 1": one ID, 0 inside and 1000 outside.
        WriteText("/proc/self/setgroups", "deny");
        WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Making the mounts private first keeps the empty /dev from spreading to the mount namespace
    // this one was copied from.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/dev", "tmpfs", 0, nullptr) == 0;
}

}  // namespace

FifoWriter::FifoWriter(const fs::path& fifo, const Bytes& bytes)
    : pid_(StartWriter(fifo.c_str(), -1, bytes)) {}

FifoWriter::~FifoWriter() {
    EndWriter(pid_);
}

void ProgramTest::SetUp() {
    dir = MakeTemporaryFolder("peltrax-run");
    // Kept apart from dir, so that Listing shows no file of the harness.
    scratch = MakeTemporaryFolder("peltrax-scratch");
    capturedStdout = scratch / "stdout";
}

void ProgramTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::remove_all(scratch, ignored);
}

RunResult ProgramTest::StartCommand(std::vector<std::string> words, const Conditions& how) {
    std::vector<char*> argv;
    // execvp wants writable strings, so words is a copy of its own; argv points into it and ends
    // with a null.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // Every pipe end is closed on exec, so that only the descriptors set up below reach the
    // program, and a pipe ends when its writer does. The writer is started before the pipe from
    // the program is made, so that it holds no end of that one.
    int toProgram[2] = {-1, -1}, fromProgram[2] = {-1, -1};
    pid_t writer = -1;
    if (how.piped != nullptr) {
        if (pipe2(toProgram, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make a pipe");
        }
        writer = StartWriter(nullptr, toProgram[1], *how.piped);
        close(toProgram[1]);
    }
    if (how.out == Stdout::Pipe && pipe2(fromProgram, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }

    const fs::path err = scratch / "stderr";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        // Opened before HideDevices runs, which would leave no /dev/null to open.
        const int input = how.piped != nullptr ? toProgram[0] : open("/dev/null", O_RDONLY);
        const int output = how.out == Stdout::Pipe
                               ? fromProgram[1]
                               : open(capturedStdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input, 0);
        dup2(output, 1);
        dup2(error, 2);
        close(input);
        close(output);
        close(error);
        if (how.withoutDevices && !HideDevices()) {
            _exit(NoMountNamespace);
        }
        if (how.out == Stdout::Closed || how.out == Stdout::AllClosed) {
            close(0);
            close(1);
        }
        if (how.out == Stdout::AllClosed) {
            close(2);
        }
        int ends[2];
        if (how.out == Stdout::BrokenPipe && pipe(ends) == 0) {
            // With the reading end gone, a write to standard output raises SIGPIPE or, where that
            // is ignored, fails with EPIPE.
            close(ends[0]);
            dup2(ends[1], 1);
            close(ends[1]);
        }
        // The limit holds for every file the process writes, so it covers the captured output
        // files as well.
        if (how.fileSizeLimit >= 0) {
            const rlimit limit = {static_cast<rlim_t>(how.fileSizeLimit),
                                  static_cast<rlim_t>(how.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    RunResult run;
    if (how.piped != nullptr) {
        close(toProgram[0]);
    }
    if (how.out == Stdout::Pipe) {
        // Unless the harness closes its own copy of the writing end, the read below never meets
        // the end of the pipe.
        close(fromProgram[1]);
        char buffer[4096];
        ssize_t got;
        // Drained before waitpid: a program that fills the pipe would otherwise block while the
        // harness waits for it to end.
        while ((got = read(fromProgram[0], buffer, sizeof buffer)) > 0) {
            run.out.append(buffer, static_cast<std::size_t>(got));
        }
        close(fromProgram[0]);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    // Bytes that the program left unread can keep the writer blocked, as it inherited a reading
    // end of the pipe itself, so it is killed rather than waited for.
    EndWriter(writer);
    // A normal exit gives its own status and a signal 128 plus its number, so SIGKILL (9) gives
    // 137.
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    if (how.out != Stdout::Pipe) {
        const Bytes o = ReadAll(capturedStdout);
        run.out.assign(o.begin(), o.end());
    }
    const Bytes e = ReadAll(err);
    run.err.assign(e.begin(), e.end());
    return run;
}

RunResult ProgramTest::Start(const std::vector<std::string>& arguments, const Conditions& how) {
    std::vector<std::string> words;
    if (!options.runner.empty()) {
        words.push_back(options.runner);
    }
    words.push_back(options.program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return StartCommand(words, how);
}

RunResult ProgramTest::Launch(const std::string& raw, const std::vector<std::string>& extra) {
    // The raw line travels in a file, so no quoting or splitting on the way changes it.
    WriteAll(scratch / "command-line", Text(raw));
    std::vector<std::string> words;
    if (!options.runner.empty()) {
        words.push_back(options.runner);
    }
    words.insert(words.end(), {options.launcher, WindowsPath(options.program),
                               WindowsPath(scratch / "command-line")});
    words.insert(words.end(), extra.begin(), extra.end());
    return StartCommand(words);
}

RunResult ProgramTest::StartHolding(const std::string& held, Hold how,
                                    const std::vector<std::string>& arguments) {
    if (OnWindows()) {
        std::string raw = "peltrax";
        for (const std::string& argument : arguments) {
            raw += " " + argument;
        }
        return Launch(raw, {how == Hold::Reading ? "read" : "write", WindowsPath(dir / held)});
    }
    const int fd =
        open((dir / held).c_str(), (how == Hold::Reading ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
    // LOCK_NB turns a lock that is already taken into a test failure rather than a wait. O_CLOEXEC
    // keeps the descriptor out of the program, and the lock lasts until the close below.
    if (fd == -1 || flock(fd, (how == Hold::Reading ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ADD_FAILURE() << "the test cannot hold " << held;
    }
    RunResult run = Start(arguments);
    if (fd != -1) {
        close(fd);
    }
    return run;
}

void ProgramTest::ExpectResult(const RunResult& run, int status, const std::string& out,
                               const std::string& err) {
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
}

void ProgramTest::Expect(const std::vector<std::string>& arguments, int status,
                         const std::string& out) {
    ExpectResult(Start(arguments), status, out);
}

void ProgramTest::Put(const std::string& name, const Bytes& bytes) {
    WriteAll(dir / name, bytes);
}

Bytes ProgramTest::Get(const std::string& name) {
    // A missing file fails the test but does not stop it; the result is then empty.
    EXPECT_TRUE(fs::exists(dir / name)) << name << " does not exist";
    return ReadAll(dir / name);
}

bool ProgramTest::Exists(const std::string& name) {
    // symlink_status does not follow links, so a link whose target is gone counts as existing.
    return fs::exists(fs::symlink_status(dir / name));
}

std::vector<std::string> ProgramTest::Listing() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace harness
