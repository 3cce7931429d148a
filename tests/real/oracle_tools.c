/* SPDX-License-Identifier: MIT */
/* The oracle tests' own small tools:
 *   oracle_tools cut SECTION OUT         SECTION's bytes up to the first 4-byte-aligned "2CUT"
 *   oracle_tools table TABLE             each 32-bit little-endian value, 8 hex digits a line
 *   oracle_tools place64 IMAGE TABLE BASE OUT   IMAGE placed at BASE by peltrax_place64
 * (Placing a 32-bit image is examples/place.c, the users' own placer.) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "peltrax_place.h"

static unsigned char* read_file(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    unsigned char* bytes = NULL;
    size_t used = 0, room = 0, got;
    if (file == NULL) {
        fprintf(stderr, "cannot open %s\n", path);
        exit(2);
    }
    do {
        if (used == room) {
            room = room * 2 + 65536;
            bytes = realloc(bytes, room);
            if (bytes == NULL) {
                exit(2);
            }
        }
        got = fread(bytes + used, 1, room - used, file);
        used += got;
    } while (got > 0);
    fclose(file);
    *size = used;
    return bytes;
}

static void write_file(const char* path, const unsigned char* bytes, size_t size) {
    FILE* file = fopen(path, "wb");
    if (file == NULL || fwrite(bytes, 1, size, file) != size || fclose(file) != 0) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(2);
    }
}

int main(int argc, char** argv) {
    size_t size, at;
    unsigned char* bytes;
    if (argc == 4 && strcmp(argv[1], "cut") == 0) {
        bytes = read_file(argv[2], &size);
        for (at = 0; at + 4 <= size && memcmp(bytes + at, "2CUT", 4) != 0; at += 4) {
        }
        write_file(argv[3], bytes, at + 4 <= size ? at : size);
        free(bytes);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "table") == 0) {
        bytes = read_file(argv[2], &size);
        for (at = 0; at + 4 <= size; at += 4) {
            printf("%08lx\n", (unsigned long)peltrax_read32(bytes + at));
        }
        free(bytes);
        return size % 4 == 0 ? 0 : 1;
    }
    if (argc == 6 && strcmp(argv[1], "place64") == 0) {
        size_t table_size;
        unsigned char* table = read_file(argv[3], &table_size);
        int result;
        bytes = read_file(argv[2], &size);
        result =
            peltrax_place64(bytes, size, table, table_size, (uint64_t)strtoull(argv[4], NULL, 0));
        if (result != PELTRAX_PLACED) {
            fprintf(stderr, "peltrax_place64: %d\n", result);
            return 1;
        }
        write_file(argv[5], bytes, size);
        free(bytes);
        free(table);
        return 0;
    }
    fputs("usage: oracle_tools cut|table|place64 ...\n", stderr);
    return 2;
}
