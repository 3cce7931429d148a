// SPDX-License-Identifier: MIT
#include "common/output.h"

#include "coff/coff.h"
#include "elf/elf.h"
#include "object/object_image.h"
#include "target/target.h"

HANDLE CreateOutput(const char* path) {
    // Share mode 0: the file cannot be opened twice, so naming the input as an output fails here
    // instead of emptying the input before it has been read.
    return CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
}

bool EmptyOutput(HANDLE file) {
    // A device (NUL, /dev/null) has no end to set, and Windows refuses to set one: it serves as
    // it is, as a file created over it would.
    return GetFileType(file) != FILE_TYPE_DISK || SetEndOfFile(file) != 0;
}

bool WriteOutput(HANDLE file, const unsigned char* bytes, DWORD count) {
    DWORD written = 0;
    return count == 0 || (WriteFile(file, bytes, count, &written, nullptr) && written == count);
}

bool CloseOutput(HANDLE file) {
    // A file system may report only at the close that the data could not be stored.
    return CloseHandle(file) != 0;
}

bool RefusedAsOutput(const char* path, uint16_t coffMachine) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return false;
    }
    // Windows creates no file over a hidden or system one (CREATE_ALWAYS fails there); the
    // outputs, opened before either is emptied, are refused so just the same.
    if ((attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
        return true;
    }
    const HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    unsigned char header[IMAGE_SIZEOF_FILE_HEADER];
    DWORD high = 0;
    DWORD read = 0;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    const DWORD size = disk ? GetFileSize(file, &high) : 0;
    const bool whole = disk && size >= sizeof header &&
                       ReadFile(file, header, sizeof header, &read, nullptr) &&
                       read == sizeof header;
    CloseHandle(file);
    if (!whole) {
        return false;
    }
    // An ELF object of a served target, the input of the fold and the checker, whose header the
    // 20 bytes read reach as far as its machine.
    static_assert(ElfHeader::Machine + 2 <= sizeof header);
    if (LoadU32(header) == ElfMagic) {
        const unsigned char elfClass = header[EI_CLASS];
        return header[EI_DATA] == ELFDATA2LSB && LoadU16(header + ElfHeader::Type) == ET_REL &&
               (high != 0 ||
                size >= (elfClass == ELFCLASS64 ? ELF64_SIZEOF_EHDR : ELF32_SIZEOF_EHDR)) &&
               TargetOfElfMachine(elfClass, LoadU16(header + ElfHeader::Machine)) != nullptr;
    }
    const uint32_t sections = LoadU16(header + FileHeader::NumberOfSections);
    const uint64_t tableEnd = IMAGE_SIZEOF_FILE_HEADER +
                              uint64_t(LoadU16(header + FileHeader::SizeOfOptionalHeader)) +
                              uint64_t(sections) * IMAGE_SIZEOF_SECTION_HEADER;
    const uint16_t machine = LoadU16(header + FileHeader::Machine);
    return (machine == IMAGE_FILE_MACHINE_I386 || machine == coffMachine) && sections != 0 &&
           (high != 0 || tableEnd <= size);
}
