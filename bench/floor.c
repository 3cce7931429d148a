// SPDX-License-Identifier: MIT
// The benchmark's floor: the converter's work on a taken object and nothing else, as the fewest
// instructions and system calls Linux on x86-64 allows. No C library: its own _start and raw
// system calls. It reads the object, finds ".flat", scans for the cut marker at multiples of 4,
// checks that every relocation is DIR32 against a symbol of .flat with value 0, and writes the
// code image and the relocation table byte for byte as peltrax does (bench/run.sh compares them).
// It prints nothing: any object it does not take ends it with status 2, and an object without a
// marker with status 1, as peltrax ends.
//
// Built with FLOOR_CALLS (bench_floor_calls), it also makes every other system call of a
// converter's run on an object it takes, in the run's order, with this code around them: both
// signals ignored, the input locked, each output that exists looked at and its first bytes read
// before either is created, each output opened without emptying it, looked at and locked, both
// then emptied, standard output looked at once, the input and then both outputs closed. The
// converter's time past that program's is its own code and its start.
//   bench_floor OBJECT IMAGE TABLE
#include <emmintrin.h>
#include <stdint.h>

enum { AreaSize = 2000000 };

static unsigned char Area[2 * 1024 * 1024] __attribute__((aligned(2 * 1024 * 1024)));

static long Call3(long number, long a, long b, long c) {
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c)
                     : "rcx", "r11", "memory");
    return result;
}

#ifdef FLOOR_CALLS
static long Call4(long number, long a, long b, long c, long d) {
    register long r10 __asm__("r10") = d;
    long result;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return result;
}

// A handler's return, which the kernel requires of every action given; no handler is installed.
extern void Restore(void);
__asm__(
    "Restore:\n"
    "    mov $15, %eax\n"  // rt_sigreturn
    "    syscall\n");

static void Ignore(int signal) {
    // The kernel's sigaction: handler SIG_IGN, flags SA_RESTORER | SA_RESTART, restorer, mask.
    static long action[4];
    action[0] = 1;
    action[1] = 0x04000000 | 0x10000000;
    action[2] = (long)Restore;
    Call4(13, signal, (long)action, 0, 8);  // rt_sigaction
}

// Looks at an output as the converter does before creating either: whether it is a regular file
// the process may write, and its first 20 bytes.
static void LookAt(const char* path) {
    long status[18];
    if (Call4(262, -100, (long)path, (long)status, 0) != 0 ||  // newfstatat, AT_FDCWD
        (status[3] & 0170000) != 0100000) {                    // st_mode: S_IFREG
        return;
    }
    Call3(21, (long)path, 2, 0);                                       // access, W_OK
    const long fd = Call4(257, -100, (long)path, 0400 | 02000000, 0);  // openat, O_NOCTTY
    if (fd < 0) {
        return;
    }
    unsigned char header[20];
    Call3(5, fd, (long)status, 0);  // fstat
    Call3(73, fd, 1 | 4, 0);        // flock, LOCK_SH | LOCK_NB
    Call3(0, fd, (long)header, sizeof header);
    Call3(3, fd, 0, 0);  // close
}
#endif

__attribute__((noreturn)) static void Exit(int status) {
    Call3(231, status, 0, 0);  // exit_group
    __builtin_unreachable();
}

static uint32_t Load32(const unsigned char* at) {
    uint32_t value;
    __builtin_memcpy(&value, at, 4);
    return value;
}

static uint64_t Load64(const unsigned char* at) {
    uint64_t value;
    __builtin_memcpy(&value, at, 8);
    return value;
}

static uint16_t Load16(const unsigned char* at) {
    uint16_t value;
    __builtin_memcpy(&value, at, 2);
    return value;
}

static void Store32(unsigned char* at, uint32_t value) {
    __builtin_memcpy(at, &value, 4);
}

// Whether [offset, offset + size) lies within the size bytes read.
static int Within(uint32_t offset, uint32_t size, uint32_t total) {
    return size <= total && offset <= total - size;
}

static void WriteAll(int fd, const unsigned char* bytes, uint32_t count) {
    while (count != 0) {
        const long put = Call3(1, fd, (long)bytes, count);  // write
        if (put <= 0) {
            Exit(2);
        }
        bytes += put;
        count -= (uint32_t)put;
    }
}

#ifdef FLOOR_CALLS
// Empties an output once both are held, at the position its open left: lseek to learn it, then
// ftruncate.
static void Empty(int fd) {
    Call3(8, fd, 0, 1);   // lseek, SEEK_CUR
    Call3(77, fd, 0, 0);  // ftruncate
}
#endif

static int Create(const char* path) {
#ifdef FLOOR_CALLS
    // O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC: emptied only once locked.
    const long fd = Call4(257, -100, (long)path, 01 | 0100 | 0400 | 02000000, 0666);
    if (fd < 0) {
        Exit(2);
    }
    static int outputLooked;
    long status[18];
    Call3(5, fd, (long)status, 0);  // fstat
    if (!outputLooked) {
        outputLooked = 1;
        Call3(5, 1, (long)status, 0);  // fstat of standard output
    }
    Call3(73, fd, 2 | 4, 0);  // flock, LOCK_EX | LOCK_NB
#else
    // O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC
    const long fd = Call3(2, (long)path, 01 | 0100 | 01000 | 02000000, 0666);
    if (fd < 0) {
        Exit(2);
    }
#endif
    return (int)fd;
}

__attribute__((used)) static void Start(long* stack) {
    if (stack[0] < 4) {
        Exit(2);
    }
    char** argv = (char**)(stack + 1);
#ifdef FLOOR_CALLS
    Ignore(13);  // SIGPIPE
    Ignore(25);  // SIGXFSZ
#endif
    const long input = Call3(2, (long)argv[1], 02000000, 0);  // open, O_RDONLY | O_CLOEXEC
    if (input < 0) {
        Exit(2);
    }
#ifdef FLOOR_CALLS
    Call3(73, input, 1 | 4, 0);  // flock, LOCK_SH | LOCK_NB
    LookAt(argv[2]);
    LookAt(argv[3]);
    const int image = Create(argv[2]);
    const int table = Create(argv[3]);
    Empty(image);
    Empty(table);
#endif
    // A large input is read into large pages, as peltrax reads it: filling fresh memory one
    // small page at a time costs more than the read itself.
    long status[18];  // struct stat: st_size is its seventh 8-byte field
    if (Call3(5, input, (long)status, 0) != 0) {  // fstat
        Exit(2);
    }
    if (status[6] >= (1 << 20)) {
        Call3(28, (long)Area, sizeof Area, 14);  // madvise, MADV_HUGEPAGE
    }
    // Read to the end: a file of up to AreaSize bytes; one more byte would be too large.
    uint32_t size = 0;
    for (;;) {
        const long got = Call3(0, input, (long)(Area + size), AreaSize + 1 - size);  // read
        if (got < 0) {
            Exit(2);
        }
        if (got == 0) {
            break;
        }
        size += (uint32_t)got;
        if (size > AreaSize) {
            Exit(2);
        }
    }
#ifdef FLOOR_CALLS
    Call3(3, input, 0, 0);  // close
#else
    const int image = Create(argv[2]);
    const int table = Create(argv[3]);
#endif

    if (size < 20 || Load16(Area) != 0x014C) {
        Exit(2);
    }
    const uint32_t sections = Load16(Area + 2);
    const uint32_t headers = 20 + Load16(Area + 16);
    const uint32_t symbols = Load32(Area + 8);
    const uint32_t symbolCount = Load32(Area + 12);
    uint32_t header = 0;
    uint32_t number = 1;
    for (; number <= sections; ++number) {
        header = headers + (number - 1) * 40;
        if (!Within(header, 40, size)) {
            Exit(2);
        }
        if (Load32(Area + header) == 0x616C662E && Load32(Area + header + 4) == 't') {
            break;
        }
    }
    if (number > sections) {
        Exit(2);
    }
    const uint32_t rawSize = Load32(Area + header + 16);
    const uint32_t data = Load32(Area + header + 20);
    if ((rawSize != 0 && data == 0) || !Within(data, rawSize, size)) {
        Exit(2);
    }

    // The marker, thirty-two words a step, one byte mask for all of them.
    const unsigned char* const words = Area + data;
    const uint32_t end = rawSize & ~3u;
    const __m128i marker = _mm_set1_epi32(0x54554332);
    uint32_t at = 0;
    for (; end - at >= 128; at += 128) {
        const __m128i* w = (const __m128i*)(words + at);
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(_mm_loadu_si128(w), marker),
                                      _mm_cmpeq_epi32(_mm_loadu_si128(w + 1), marker)),
                         _mm_or_si128(_mm_cmpeq_epi32(_mm_loadu_si128(w + 2), marker),
                                      _mm_cmpeq_epi32(_mm_loadu_si128(w + 3), marker))),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(_mm_loadu_si128(w + 4), marker),
                                      _mm_cmpeq_epi32(_mm_loadu_si128(w + 5), marker)),
                         _mm_or_si128(_mm_cmpeq_epi32(_mm_loadu_si128(w + 6), marker),
                                      _mm_cmpeq_epi32(_mm_loadu_si128(w + 7), marker))));
        if (_mm_movemask_epi8(any) != 0) {
            break;
        }
    }
    while (at < end && Load32(words + at) != 0x54554332) {
        at += 4;
    }
    const int markerFound = at != end;
    const uint32_t length = markerFound ? at : rawSize;

    // One pass: each record checked and its field offset put in the table, in place.
    const uint32_t count = Load16(Area + header + 32);
    const uint32_t records = Load32(Area + header + 24);
    if (count != 0 && !Within(records, count * 10, size)) {
        Exit(2);
    }
    unsigned char* from = Area + records;
    unsigned char* to = from;
    unsigned char* const last = from + count * 10;
    uint64_t taken = ~0ull;  // the index and type of the last record taken, for the fast test
    while (from != last) {
        // Four records a step while they name the last symbol taken, with DIR32: their index
        // and type read with one 8-byte load each, the next record's first bytes masked off.
        for (; last - from > 40; from += 40, to += 16) {
            const uint64_t any = (Load64(from + 4) ^ taken) | (Load64(from + 14) ^ taken) |
                                 (Load64(from + 24) ^ taken) | (Load64(from + 34) ^ taken);
            if ((any & 0xFFFFFFFFFFFFull) != 0) {
                break;
            }
            Store32(to, Load32(from));
            Store32(to + 4, Load32(from + 10));
            Store32(to + 8, Load32(from + 20));
            Store32(to + 12, Load32(from + 30));
        }
        const uint32_t index = Load32(from + 4);
        if (Load16(from + 8) != 6) {
            Exit(2);
        }
        if (index != (uint32_t)taken) {
            const uint64_t symbol = (uint64_t)symbols + (uint64_t)index * 18;
            if (index >= symbolCount || symbol + 18 > size ||
                (int16_t)Load16(Area + symbol + 12) != (int16_t)number ||
                Load32(Area + symbol + 8) != 0) {
                Exit(2);
            }
            taken = index | 6ull << 32;
        }
        Store32(to, Load32(from));
        from += 10;
        to += 4;
    }

    if (length != 0) {
        WriteAll(image, words, length);
    }
    if (count != 0) {
        Store32(to, 0xFFFFFFFF);
        WriteAll(table, Area + records, 4 * (count + 1));
    }
#ifdef FLOOR_CALLS
    Call3(3, image, 0, 0);  // close
    Call3(3, table, 0, 0);
#endif
    Exit(markerFound ? 0 : 1);
}

// The kernel enters with the argument count at the stack pointer; the stack is aligned for a
// call from here.
__asm__(
    ".globl _start\n"
    "_start:\n"
    "    mov %rsp, %rdi\n"
    "    and $-16, %rsp\n"
    "    call Start\n");
