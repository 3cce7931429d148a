/* Starts a program with an exact raw command line and ends with its exit status.
 *
 *   launcher.exe PROGRAM FILE
 *
 * FILE holds the raw command line, byte for byte (no line break is added or taken away), so that
 * nothing between the test and the program quotes or splits it. The program inherits standard
 * output. Status 120 when the program cannot be started. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char **argv) {
    static char line[40000];
    if (argc != 3) {
        fputs("usage: launcher PROGRAM FILE\n", stderr);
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
    return (int)status;
}
