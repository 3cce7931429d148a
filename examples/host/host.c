/* SPDX-License-Identifier: MIT */
/* A small host for code images: places an image made by peltrax with loader/peltrax_place.h at
 * each address it is given, in memory that may be executed, and calls its entry as host_api.h
 * says, step after step, until the entry returns a negative value. Built for x86-64, it runs the
 * 64-bit images of peltrax64 (placed with peltrax_place64) in the same way.
 *
 *   i686-w64-mingw32-gcc -O2 -I ../../loader -I . -o host.exe host.c
 *   gcc -m32 -O2 -I ../../loader -I . -o host host.c          (32-bit Linux and the like)
 *   x86_64-w64-mingw32-gcc -O2 -I ../../loader -I . -o host64.exe host.c   (64-bit images)
 *   gcc -O2 -I ../../loader -I . -o host64 host.c             (64-bit images, x86-64 Linux)
 *   host.exe IMAGE TABLE ALIGNMENT ADDRESS...
 *
 * ADDRESS is "system" (where VirtualAlloc, or mmap, puts a new region) or a number in C notation
 * (exactly there, when that memory is free; below 64 KiB on Windows, or below the first page
 * elsewhere, no region can start, and the address is refused). ALIGNMENT is the alignment in bytes
 * that the object's .flat section asks for: an address that is not a multiple of it is refused. For
 * each address it prints "== ADDRESS at 0xXXXXXXXX", then "step N" before each call, what the image
 * prints, and "returned R" after it. Exit status: 0 when the image ran to its end everywhere, 2
 * otherwise.
 * A 32-bit Windows program; under Linux, run it with wine, or build it with gcc -m32 (the
 * package gcc-multilib on Debian), which needs no MinGW: the two differ only in how they take
 * memory that may be executed. The 64-bit programs take addresses above 4 GiB too; the Windows
 * one runs under 64-bit Wine (wine64 on Debian).
 */
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "host_api.h"
#include "peltrax_place.h"

enum { FILE_CAPACITY = 1 << 20 };

static unsigned char image[FILE_CAPACITY];
static unsigned char table[FILE_CAPACITY];

static void HOST_CALL print(const char* text) {
    printf("%s\n", text);
    fflush(stdout);
}

static void HOST_CALL print_number(int32_t value) {
    printf("%ld\n", (long)value);
    fflush(stdout);
}

static int32_t HOST_CALL call(int32_t(HOST_CALL* function)(int32_t), int32_t argument) {
    return function(argument);
}

static const struct host_api api = {print, print_number, call};

static void refuse(const char* what, const char* name) {
    fprintf(stderr, "host: %s%s\n", what, name);
    exit(2);
}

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

#ifdef _WIN32
/* Memory that may be read, written and executed, of `size` bytes at `at` (NULL: where the system
 * puts it); NULL when it cannot be had. */
static unsigned char* take_memory(void* at, size_t size) {
    return (unsigned char*)VirtualAlloc(at, size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
}

static void give_back(unsigned char* region, size_t size) {
    (void)size;
    VirtualFree(region, 0, MEM_RELEASE);
}

/* VirtualAlloc reserves regions at multiples of the allocation granularity, 64 KiB. */
static uintptr_t region_granularity(void) {
    return 0x10000;
}
#else
/* mmap maps whole pages. */
static uintptr_t region_granularity(void) {
    return (uintptr_t)sysconf(_SC_PAGESIZE);
}

static unsigned char* take_memory(void* at, size_t size) {
    const int fixed = at != NULL ? MAP_FIXED_NOREPLACE : 0;
    void* region = mmap(at, size, PROT_READ | PROT_WRITE | PROT_EXEC,
                        MAP_PRIVATE | MAP_ANONYMOUS | fixed, -1, 0);
    return region == MAP_FAILED || (at != NULL && region != at) ? NULL : (unsigned char*)region;
}

static void give_back(unsigned char* region, size_t size) {
    munmap(region, size);
}
#endif

/* Places the image where it lies, with the placer of its width: a 64-bit host runs the images of
 * peltrax64, whose table lists 64-bit fields. */
static int place(unsigned char* base, size_t image_size, const unsigned char* table,
                 size_t table_size) {
#if UINTPTR_MAX > 0xFFFFFFFFu
    return peltrax_place64(base, image_size, table, table_size, (uint64_t)(uintptr_t)base);
#else
    return peltrax_place(base, image_size, table, table_size, (uint32_t)(uintptr_t)base);
#endif
}

/* Places the image at the address and calls it until it returns a negative value. */
static void run_at(const char* address, size_t image_size, size_t table_size,
                   unsigned long alignment) {
    unsigned char *region, *base;
    size_t size = image_size;
    int32_t step, returned = 0;
    if (strcmp(address, "system") == 0) {
        region = take_memory(NULL, size);
        base = region;
    } else {
        /* Regions start at multiples of the granularity: take the one that holds the address.
         * Below the first such multiple that region would start at 0, and a request for address
         * 0 asks the system to put the region anywhere: refuse it. */
        const unsigned long long number = strtoull(address, NULL, 0);
        const uintptr_t wanted = (uintptr_t)number;
        const uintptr_t granularity = region_granularity();
        const uintptr_t start = wanted & ~(granularity - 1);
        if (wanted != number) {
            refuse("the address does not fit in a pointer: ", address);
        }
        if (start == 0) {
            fprintf(stderr,
                    "host: cannot have memory at %s: below 0x%lx, the first address a region can "
                    "start at\n",
                    address, (unsigned long)granularity);
            exit(2);
        }
        size = (wanted - start) + image_size;
        region = take_memory((void*)start, size);
        base = (unsigned char*)wanted;
    }
    if (region == NULL) {
        refuse("cannot have memory at ", address);
    }
    if ((uintptr_t)base % alignment != 0) {
        refuse("the address is not a multiple of the image's alignment: ", address);
    }
    memcpy(base, image, image_size);
    if (place(base, image_size, table, table_size) != PELTRAX_PLACED) {
        refuse("the relocation table does not fit the image, at ", address);
    }
#ifdef _WIN32
    FlushInstructionCache(GetCurrentProcess(), base, image_size);
#endif
    printf("== %s at 0x%08" PRIxPTR "\n", address, (uintptr_t)base);
    for (step = 0; step < HOST_STEP_LIMIT && returned >= 0; step++) {
        printf("step %ld\n", (long)step);
        fflush(stdout);
        returned = ((host_entry)(uintptr_t)base)(&api, step);
        printf("returned %ld\n", (long)returned);
    }
    if (returned >= 0) {
        refuse("the image gave no end at ", address);
    }
    give_back(region, size);
}

int main(int argc, char** argv) {
    size_t image_size, table_size;
    unsigned long alignment;
    int at;
    if (argc < 5) {
        fputs("usage: host IMAGE TABLE ALIGNMENT ADDRESS...\n", stderr);
        return 2;
    }
#ifdef _WIN32
    /* Lines end with a line feed alone, as the image's own text does. */
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    alignment = strtoul(argv[3], NULL, 0);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
        refuse("the alignment is not a power of two: ", argv[3]);
    }
    image_size = read_file(argv[1], image);
    table_size = read_file(argv[2], table);
    if (image_size == 0) {
        refuse("the image is empty: ", argv[1]);
    }
    for (at = 4; at < argc; at++) {
        run_at(argv[at], image_size, table_size, alignment);
    }
    return 0;
}
