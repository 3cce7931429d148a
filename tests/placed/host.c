/* SPDX-License-Identifier: MIT */
/* Places a code image made by peltrax at each address it is given, runs it there and prints
 * what it did. examples/host/host_api.h says how it calls an image and what an image gets.
 *
 *   host.exe IMAGE TABLE ALIGNMENT ADDRESS...
 *
 * IMAGE and TABLE are peltrax's two outputs. For each ADDRESS the host takes memory that may be
 * read, written and executed (VirtualAlloc with PAGE_EXECUTE_READWRITE), copies the image there,
 * places it with loader/peltrax_place.h at that address, and then calls the image's entry again
 * and again, with the steps 0, 1, 2 and so on, until the entry returns a negative value (at most
 * HOST_STEP_LIMIT calls). Each ADDRESS gets a fresh copy of the image, so its writable data start
 * as the image holds them; from one step to the next they keep what the image wrote.
 *
 * ADDRESS is one of
 *   system           where the system puts a new region (VirtualAlloc picks it; 64 KiB-aligned)
 *   system+OFFSET    OFFSET bytes into a new region the system picks (0x1010: not 64 KiB-aligned)
 *   NUMBER           exactly there (0x20001010), if that memory is free
 * with numbers in C notation. ALIGNMENT is the alignment the image's section asks for, in bytes
 * (a power of two up to 8192): `objdump -h` of the object shows it as the exponent in the Algn
 * column (2**4 is 16). The image and table files do not record it, so the caller passes it, and
 * the host refuses an address that is not a multiple of it rather than run the image there.
 *
 * The transcript, on standard output, holds for each address a line "== ADDRESS at 0xXXXXXXXX"
 * (the address the image was placed at), then "step N" before each call, whatever the image
 * prints during the call, and "returned R" after it. Lines end with a line feed alone. Every
 * address must give the same transcript after its first line: an image that prints nothing
 * that depends on where it lies runs the same wherever it is placed.
 *
 * Exit status: 0 when the image ran to its end at every address; 2 for a wrong argument, a file
 * that cannot be read, an address that is misaligned or cannot be had, or a table that does not
 * fit the image (nothing runs then at that address or any later one); 3 when the image faulted
 * (the transcript's last line is then "fault 0xCODE at 0xADDRESS", with the exception's code)
 * or gave no end within HOST_STEP_LIMIT steps ("no end"). The host's own complaints go to
 * standard error.
 *
 * A test tool for 32-bit Windows (MinGW, built with the launcher), run under Wine by the suite.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "host_api.h"
#include "peltrax_place.h"

enum { RAN = 0, REFUSED = 2, FAULTED = 3 };
enum { FILE_CAPACITY = 1 << 20, LARGEST_ALIGNMENT = 8192 };

static unsigned char image[FILE_CAPACITY];
static unsigned char table[FILE_CAPACITY];

/* Writes the bytes to standard output unchanged: no line ending is translated, nothing is kept
 * in a buffer that a fault could lose. */
static void write_out(const char* text, size_t size) {
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, (DWORD)size, &written, NULL);
}

static void HOST_CALL print(const char* text) {
    write_out(text, strlen(text));
    write_out("\n", 1);
}

static void HOST_CALL print_number(int32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%ld", (long)value);
    print(text);
}

static int32_t HOST_CALL call(int32_t(HOST_CALL* function)(int32_t), int32_t argument) {
    return function(argument);
}

static const struct host_api api = {print, print_number, call};

/* Leaves with the refusal status and the complaint on standard error. */
static void refuse(const char* what, const char* name) {
    fprintf(stderr, "host: %s%s\n", what, name);
    exit(REFUSED);
}

/* A fault in the image ends the run with a line that says so, in place of Wine's debugger. */
static LONG WINAPI report_fault(EXCEPTION_POINTERS* fault) {
    char text[80];
    snprintf(text, sizeof text, "fault 0x%08lx at 0x%08lx",
             (unsigned long)fault->ExceptionRecord->ExceptionCode,
             (unsigned long)(uintptr_t)fault->ExceptionRecord->ExceptionAddress);
    print(text);
    ExitProcess(FAULTED);
    return EXCEPTION_EXECUTE_HANDLER;
}

/* Reads the whole file into the buffer; returns its size. */
static size_t read_file(const char* path, unsigned char* buffer) {
    FILE* file = fopen(path, "rb");
    size_t size;
    if (file == NULL) {
        refuse("cannot read ", path);
    }
    size = fread(buffer, 1, FILE_CAPACITY, file);
    if (ferror(file) || fgetc(file) != EOF) {
        refuse("cannot read, or larger than 1 MiB: ", path);
    }
    fclose(file);
    return size;
}

/* A number in C notation that is the whole text; returns 0 when it is not one. */
static int read_number(const char* text, uint32_t* value) {
    char* end;
    unsigned long number;
    if (*text < '0' || *text > '9') {
        return 0;
    }
    number = strtoul(text, &end, 0);
    if (*end != 0 || number > 0xFFFFFFFFul) {
        return 0;
    }
    *value = (uint32_t)number;
    return 1;
}

/* Takes memory for the image as the address asks: returns the region to free and sets *base to
 * where the image goes. */
static unsigned char* take_memory(const char* address, size_t image_size, unsigned char** base) {
    const DWORD kind = MEM_RESERVE | MEM_COMMIT;
    unsigned char* region;
    uint32_t number = 0, offset = 0;
    if (strcmp(address, "system") == 0 ||
        (strncmp(address, "system+", 7) == 0 && read_number(address + 7, &offset))) {
        if (offset > 0x10000000u) {
            refuse("offset too large: ", address);
        }
        region = VirtualAlloc(NULL, offset + image_size, kind, PAGE_EXECUTE_READWRITE);
        *base = region + offset;
    } else if (read_number(address, &number)) {
        /* The system hands out regions at multiples of 64 KiB: take the one that holds the
         * address, from its start. */
        unsigned char* const start = (unsigned char*)(uintptr_t)(number & ~0xFFFFu);
        region = VirtualAlloc(start, (number & 0xFFFFu) + image_size, kind, PAGE_EXECUTE_READWRITE);
        if (region != NULL && region != start) {
            VirtualFree(region, 0, MEM_RELEASE);
            region = NULL;
        }
        *base = (unsigned char*)(uintptr_t)number;
    } else {
        refuse("not an address: ", address);
        return NULL;
    }
    if (region == NULL) {
        refuse("cannot have memory at ", address);
    }
    return region;
}

/* Places the image at the address and runs it to its end, printing the transcript. */
static void run_at(const char* address, size_t image_size, size_t table_size, uint32_t alignment) {
    unsigned char* base;
    unsigned char* const region = take_memory(address, image_size, &base);
    char line[80];
    int32_t step, returned = 0;
    if ((uintptr_t)base % alignment != 0) {
        refuse("the address is not a multiple of the image's alignment: ", address);
    }
    memcpy(base, image, image_size);
    if (peltrax_place(base, image_size, table, table_size, (uint32_t)(uintptr_t)base) !=
        PELTRAX_PLACED) {
        refuse("the relocation table does not fit the image, at ", address);
    }
    FlushInstructionCache(GetCurrentProcess(), base, image_size);

    snprintf(line, sizeof line, "== %s at 0x%08lx", address, (unsigned long)(uintptr_t)base);
    print(line);
    for (step = 0; step < HOST_STEP_LIMIT && returned >= 0; step++) {
        snprintf(line, sizeof line, "step %ld", (long)step);
        print(line);
        returned = ((host_entry)(uintptr_t)base)(&api, step);
        snprintf(line, sizeof line, "returned %ld", (long)returned);
        print(line);
    }
    if (returned >= 0) {
        print("no end");
        ExitProcess(FAULTED);
    }
    VirtualFree(region, 0, MEM_RELEASE);
}

int main(int argc, char** argv) {
    size_t image_size, table_size;
    uint32_t alignment;
    int at;
    if (argc < 5) {
        fputs("usage: host IMAGE TABLE ALIGNMENT ADDRESS...\n", stderr);
        return REFUSED;
    }
    if (!read_number(argv[3], &alignment) || alignment == 0 || (alignment & (alignment - 1)) != 0 ||
        alignment > LARGEST_ALIGNMENT) {
        refuse("the alignment is not a power of two up to 8192: ", argv[3]);
    }
    image_size = read_file(argv[1], image);
    table_size = read_file(argv[2], table);
    if (image_size == 0) {
        refuse("the image is empty: ", argv[1]);
    }
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(report_fault);
    for (at = 4; at < argc; at++) {
        run_at(argv[at], image_size, table_size, alignment);
    }
    return RAN;
}
