/* SPDX-License-Identifier: MIT */
/* Prints a program's file properties as Windows reads them from its version resource (what
 * Explorer's Details tab shows), one "Name: value" line each, then its manifest's active code
 * page setting, if any.
 *
 *   file_properties.exe PROGRAM
 *
 * Status 1 when the program has no version resource. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static const char* const names[] = {"ProductName", "ProductVersion",   "FileDescription",
                                    "FileVersion", "OriginalFilename", "InternalName",
                                    "CompanyName", "LegalCopyright"};

int main(int argc, char** argv) {
    static char data[65536];
    if (argc != 2) {
        fputs("usage: file_properties PROGRAM\n", stderr);
        return 2;
    }
    DWORD ignored;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0 || size > sizeof data || !GetFileVersionInfoA(argv[1], 0, size, data)) {
        printf("no version resource\n");
        return 1;
    }
    VS_FIXEDFILEINFO* fixed;
    UINT length;
    if (VerQueryValueA(data, "\\", (void**)&fixed, &length) && length >= sizeof *fixed) {
        printf("FixedFileVersion: %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS),
               LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
               LOWORD(fixed->dwFileVersionLS));
        printf("FixedProductVersion: %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwProductVersionMS),
               LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
               LOWORD(fixed->dwProductVersionLS));
    }
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        char query[128];
        char* value;
        snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%s", names[i]);
        if (VerQueryValueA(data, query, (void**)&value, &length) && length > 0) {
            printf("%s: %s\n", names[i], value);
        }
    }

    /* The manifest, resource 1 of type RT_MANIFEST, as the loader reads it. */
    HMODULE module = LoadLibraryExA(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = module ? FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) : NULL;
    if (found != NULL) {
        const DWORD bytes = SizeofResource(module, found);
        const char* text = (const char*)LockResource(LoadResource(module, found));
        const char* tag = "<activeCodePage";
        for (DWORD at = 0; text != NULL && at + strlen(tag) < bytes; ++at) {
            if (memcmp(text + at, tag, strlen(tag)) == 0) {
                const char* value = memchr(text + at, '>', bytes - at);
                const char* end = value ? memchr(value, '<', bytes - (value - text)) : NULL;
                if (end != NULL) {
                    printf("activeCodePage: %.*s\n", (int)(end - value - 1), value + 1);
                }
                break;
            }
        }
    }
    return 0;
}
