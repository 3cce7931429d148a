/* SPDX-License-Identifier: MIT */
/* Starts a program with an exact raw command line and ends with its exit status.
 *
 *   launcher.exe PROGRAM FILE [read|write HELD]
 *
 * FILE holds the raw command line as UTF-8, byte for byte (no line break is added or taken
 * away), so that nothing between the test and the program quotes or splits it. It is handed to
 * CreateProcessW as the same characters in UTF-16, the form in which Windows keeps a command
 * line, so that no code page of the launcher's own changes it on the way: what the program's
 * GetCommandLineA gives depends on the program's code page alone. The program inherits standard
 * output. With HELD, the launcher first opens that file as another run of the program would that
 * reads it (GENERIC_READ, shared with readers) or writes it (GENERIC_WRITE, shared with none),
 * and holds it open until the program has ended. Status 120 when the program cannot be started
 * or the file is not UTF-8, 121 when the file cannot be held. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv) {
    static char line[40000];
    static wchar_t wide_line[40000];
    static wchar_t wide_program[4096];
    if (argc != 3 &&
        !(argc == 5 && (strcmp(argv[3], "read") == 0 || strcmp(argv[3], "write") == 0))) {
        fputs("usage: launcher PROGRAM FILE [read|write HELD]\n", stderr);
        return 120;
    }
    FILE* file = fopen(argv[2], "rb");
    if (file == NULL) {
        fputs("launcher: cannot read the command line file\n", stderr);
        return 120;
    }
    const size_t length = fread(line, 1, sizeof line - 1, file);
    fclose(file);
    line[length] = 0;

    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line, -1, wide_line, 40000) == 0 ||
        MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide_program, 4096) == 0) {
        fputs("launcher: the command line is not UTF-8, or too long\n", stderr);
        return 120;
    }

    /* Not inheritable: the program must meet the file as another process's. */
    HANDLE held = INVALID_HANDLE_VALUE;
    if (argc == 5) {
        const int reading = strcmp(argv[3], "read") == 0;
        held = CreateFileA(argv[4], reading ? GENERIC_READ : GENERIC_WRITE,
                           reading ? FILE_SHARE_READ : 0, NULL, OPEN_EXISTING, 0, NULL);
        if (held == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "launcher: cannot hold %s (error %lu)\n", argv[4], GetLastError());
            return 121;
        }
    }

    STARTUPINFOW startup = {0};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessW(wide_program, wide_line, NULL, NULL, TRUE, 0, NULL, NULL, &startup,
                        &process)) {
        fprintf(stderr, "launcher: cannot start %s (error %lu)\n", argv[1], GetLastError());
        return 120;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 120;
    GetExitCodeProcess(process.hProcess, &status);
    if (held != INVALID_HANDLE_VALUE) {
        CloseHandle(held);
    }
    return (int)status;
}
