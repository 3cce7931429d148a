/* Starts a program with an exact raw command line and ends with its exit status.
 *
 *   launcher.exe PROGRAM FILE [read|write HELD]
 *
 * FILE holds the raw command line, byte for byte (no line break is added or taken away), so that
 * nothing between the test and the program quotes or splits it. The program inherits standard
 * output. With HELD, the launcher first opens that file as another run of the program would that
 * reads it (GENERIC_READ, shared with readers) or writes it (GENERIC_WRITE, shared with none),
 * and holds it open until the program has ended. Status 120 when the program cannot be started,
 * 121 when the file cannot be held. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv) {
    static char line[40000];
    if (argc != 3 && !(argc == 5 && (strcmp(argv[3], "read") == 0 || strcmp(argv[3], "write") == 0))) {
        fputs("usage: launcher PROGRAM FILE [read|write HELD]\n", stderr);
        return 120;
    }
    FILE *file = fopen(argv[2], "rb");
    if (file == NULL) {
        fputs("launcher: cannot read the command line file\n", stderr);
        return 120;
    }
    const size_t length = fread(line, 1, sizeof line - 1, file);
    fclose(file);
    line[length] = 0;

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

    STARTUPINFOA startup = {0};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(argv[1], line, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) {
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
