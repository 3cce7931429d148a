// SPDX-License-Identifier: MIT
// Renaming and deleting, for outputs written aside and moved into place, and the console's break
// events, which end a run whose file written aside is to be deleted.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "kernel.h"

namespace {

// A file's POSIX ACL, as the system keeps it: the extended attribute of this name. An ACL of
// more entries than this area holds (eight bytes an entry) is refused rather than dropped.
const char AccessAcl[] = "system.posix_acl_access";
constexpr size_t AclCapacity = 4096;

// Gives the file written aside the replaced file's ACL, as sed -i does: its mode alone would not
// do, as with an ACL the mode's group bits are the ACL's mask, and the owning group would gain the
// mask's access and the ACL's users lose theirs. True when there is none, or it is kept.
bool KeepAcl(const char* existing, const char* replacement) {
    unsigned char acl[AclCapacity];
    const ssize_t size = getxattr(replacement, AccessAcl, acl, sizeof acl);
    if (size < 0 && errno == ERANGE) {
        return false;  // one this area cannot hold
    }
    if (size < 0) {
        // No ACL, or a file system without them: none on the new file either, not even one it
        // took from its folder's default ACL, which would give access the file never gave.
        return removexattr(existing, AccessAcl) == 0 || errno == ENODATA || errno == ENOTSUP ||
               errno == EOPNOTSUPP;
    }
    return size == 0 || setxattr(existing, AccessAcl, acl, static_cast<size_t>(size), 0) == 0;
}

}  // namespace

BOOL MoveFileExA(const char* existing, const char* replacement, DWORD flags) {
    // rename() replaces the new name in one step, which is what MOVEFILE_REPLACE_EXISTING asks
    // for; moving without replacing is not needed, so it is not given. As on Windows, a folder
    // is neither moved nor replaced, and neither is a device or FIFO: rename() would put a file
    // in place of /dev/null.
    struct stat status;
    if (flags != MOVEFILE_REPLACE_EXISTING || lstat(existing, &status) != 0 ||
        !S_ISREG(status.st_mode)) {
        return 0;
    }
    // The name replaced must be a regular file or none: never a link, which rename() would put
    // a file in place of, whatever it leads to.
    if (lstat(replacement, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            return 0;
        }
        // The replaced file's mode and ACL, and its owner and group where the process may set
        // them (the group alone when only that is allowed; neither, and the file is still this
        // process's own). A mode or ACL that cannot be kept is a failure: the file would be
        // readable by others, or executable, as it was not. Other extended attributes go, as
        // with sed -i.
        if (chown(existing, status.st_uid, status.st_gid) != 0) {
            (void)chown(existing, static_cast<uid_t>(-1), status.st_gid);
        }
        if (chmod(existing, status.st_mode & 07777) != 0 || !KeepAcl(existing, replacement)) {
            return 0;
        }
    }
    return rename(existing, replacement) == 0;
}

BOOL DeleteFileA(const char* name) {
    struct stat status;
    if (lstat(name, &status) != 0 || S_ISDIR(status.st_mode)) {
        return 0;
    }
    return unlink(name) == 0;
}

namespace {

PHANDLER_ROUTINE BreakRoutine;
const int BreakSignals[] = {SIGINT, SIGTERM, SIGHUP};

DWORD EventOf(int signal) {
    return signal == SIGINT ? CTRL_C_EVENT : signal == SIGHUP ? CTRL_CLOSE_EVENT : CTRL_BREAK_EVENT;
}

void OnBreak(int signal) {
    const PHANDLER_ROUTINE routine = BreakRoutine;
    if (routine != nullptr && routine(EventOf(signal))) {
        return;
    }
    // Not handled: the signal ends the process as it would have, so that the caller sees it.
    struct sigaction original = {};
    original.sa_handler = SIG_DFL;
    sigaction(signal, &original, nullptr);
    raise(signal);
}

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add) {
    if (!add || routine == nullptr) {
        return 0;
    }
    BreakRoutine = routine;
    struct sigaction action = {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    for (const int signal : BreakSignals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (const int signal : BreakSignals) {
        // A signal the caller's shell ignores (nohup, a background job's SIGINT) stays ignored.
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) {
            continue;
        }
        if (sigaction(signal, &action, nullptr) != 0) {
            return 0;
        }
    }
    return 1;
}
