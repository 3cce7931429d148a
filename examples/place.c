/* SPDX-License-Identifier: MIT */
/* Places a code image at an address with its relocation table, the way a loader does, and
 * writes the placed image to a file: for trying an image out, or for a boot stage that wants its
 * image placed at a fixed address ahead of time.
 *
 *   cc -I loader -o place examples/place.c
 *   ./place IMAGE TABLE ADDRESS OUT       (ADDRESS in C notation: 0x100000)
 *
 * An ADDRESS that is not a whole number from 0 to 0xFFFFFFFF in C notation (hexadecimal after
 * 0x, octal after 0, else decimal), with nothing before or after it, is refused: status 2, and
 * no file is read or written.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "peltrax_place.h"

static unsigned char* read_file(const char* path, size_t* size) {
    FILE* file = fopen(path, "rb");
    unsigned char* bytes = NULL;
    long length;
    if (file == NULL || fseek(file, 0, SEEK_END) != 0 || (length = ftell(file)) < 0 ||
        fseek(file, 0, SEEK_SET) != 0) {
        fprintf(stderr, "place: cannot read %s\n", path);
        exit(2);
    }
    bytes = malloc((size_t)length + 1);
    if (bytes == NULL || fread(bytes, 1, (size_t)length, file) != (size_t)length) {
        fprintf(stderr, "place: cannot read %s\n", path);
        exit(2);
    }
    fclose(file);
    *size = (size_t)length;
    return bytes;
}

/* Reads a 32-bit address in C notation. strtoul alone would take "junk" for 0, skip leading
 * spaces, accept a sign (and negate), stop at trailing garbage, and on a 64-bit system take
 * 0x100000000 only to have the cast to 32 bits make it 0; each is refused here instead. */
static int parse_address(const char* text, uint32_t* address) {
    char* end;
    unsigned long value;
    if (text[0] < '0' || text[0] > '9') {
        return 0;
    }
    errno = 0;
    value = strtoul(text, &end, 0);
    if (errno != 0 || *end != 0 || value > 0xFFFFFFFFul) {
        return 0;
    }
    *address = (uint32_t)value;
    return 1;
}

int main(int argc, char** argv) {
    size_t image_size, table_size;
    unsigned char *image, *table;
    FILE* out;
    int result;
    uint32_t address;
    if (argc != 5) {
        fputs("usage: place IMAGE TABLE ADDRESS OUT\n", stderr);
        return 2;
    }
    if (!parse_address(argv[3], &address)) {
        fprintf(stderr, "place: not an address from 0 to 0xFFFFFFFF: \"%s\"\n", argv[3]);
        return 2;
    }
    image = read_file(argv[1], &image_size);
    table = read_file(argv[2], &table_size);
    result = peltrax_place(image, image_size, table, table_size, address);
    if (result != PELTRAX_PLACED) {
        fprintf(stderr, "place: the table does not fit the image (%d)\n", result);
        return 1;
    }
    out = fopen(argv[4], "wb");
    if (out == NULL || fwrite(image, 1, image_size, out) != image_size || fclose(out) != 0) {
        fprintf(stderr, "place: cannot write %s\n", argv[4]);
        return 2;
    }
    free(image);
    free(table);
    return 0;
}
