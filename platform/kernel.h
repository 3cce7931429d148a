// SPDX-License-Identifier: MIT
// platform/: the system services in kernel32's shape; includes nothing of src/ (doc/design.md).
// The operating-system services the tool uses, under their Windows names and with the Windows
// contract. On Windows they are kernel32's own functions; on other systems platform/posix/
// provides each one with the same contract, over the system's own calls. The tool's code calls
// nothing else outside itself. Only what the tool uses is declared here.
#pragma once

#include "platform_abi.h"  // PLATFORM_API, PLATFORM_CALL: linkage and calling convention

typedef void* HANDLE;
typedef int BOOL;
typedef unsigned int DWORD;  // 32 bits on every platform, as on Windows
static_assert(sizeof(DWORD) == 4, "DWORD is 32 bits");

#define INVALID_HANDLE_VALUE ((HANDLE)(__INTPTR_TYPE__)-1)
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define FILE_SHARE_READ 0x00000001u
#define MOVEFILE_REPLACE_EXISTING 0x1u
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_DEVICE 0x00000040u
#define FILE_TYPE_UNKNOWN 0u
#define FILE_TYPE_DISK 1u
#define FILE_TYPE_CHAR 2u
#define FILE_TYPE_PIPE 3u
#define CTRL_C_EVENT 0u
#define CTRL_BREAK_EVENT 1u
#define CTRL_CLOSE_EVENT 2u
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

// The process's whole command line as one NUL-terminated 8-bit text, starting with the program's
// own name.
PLATFORM_API char* PLATFORM_CALL GetCommandLineA(void);

// Opens (OPEN_EXISTING), opens or creates without emptying (OPEN_ALWAYS), creates and empties
// (CREATE_ALWAYS) or creates only when no file of the name exists (CREATE_NEW) the named file.
// Share mode 0 means no other open of the same file may exist, in this process or another, while
// this one lasts; FILE_SHARE_READ, given with GENERIC_READ alone, lets other readers that share
// reading have it open too, but no writer. Returns INVALID_HANDLE_VALUE when that cannot be done; a
// file that the sharing refuses is left as it was, never emptied.
PLATFORM_API HANDLE PLATFORM_CALL CreateFileA(const char* name, DWORD access, DWORD shareMode,
                                              void* security, DWORD disposition, DWORD attributes,
                                              HANDLE templateFile);

// Ends the file at its current position (0 for one just opened): what follows is cut off. A
// device or FIFO has no end to set, and is left as it is.
PLATFORM_API BOOL PLATFORM_CALL SetEndOfFile(HANDLE file);

// The file's size: the low 32 bits as the result, the high 32 bits in *high.
//
// On POSIX systems a pipe, FIFO or device has no size until it has been read to its end, yet a
// caller asks for the size first, refuses what its area cannot hold, and then reads exactly that
// many bytes, as on Windows. So the POSIX layer, asked the size of such a stream, reads it ahead
// to its end into an area of its own (PLATFORM_STREAM_AREA bytes, static: no heap) and reports
// how many bytes came; the reads that follow are served from that area first. A stream that fills
// the area reports the area's size, the least it holds, and the rest stays in the stream: a caller
// whose own area is smaller refuses it, so an endless stream is never read further. A read-ahead
// that fails reports what came before the failure, and the next ReadFile fails, so that the caller
// sees a failed read. A regular file reports its size from the file system, and nothing is read
// before the caller's own read.
PLATFORM_API DWORD PLATFORM_CALL GetFileSize(HANDLE file, DWORD* high);

// Reads up to count bytes; *done receives the number read. FALSE on a failed read.
PLATFORM_API BOOL PLATFORM_CALL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done,
                                         void* overlapped);

// Writes count bytes; *done receives the number written. FALSE on a failed write.
PLATFORM_API BOOL PLATFORM_CALL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done,
                                          void* overlapped);

// Releases an open file. FALSE when the release reports a failure (data not stored).
PLATFORM_API BOOL PLATFORM_CALL CloseHandle(HANDLE file);

// The handle of standard output (STD_OUTPUT_HANDLE) or standard error (STD_ERROR_HANDLE).
PLATFORM_API HANDLE PLATFORM_CALL GetStdHandle(DWORD which);

// Gives the file `existing` the name `replacement`, in one step, replacing a file of that name
// (flags: MOVEFILE_REPLACE_EXISTING, the only one taken). FALSE when that cannot be done. The
// POSIX layer, as Windows, replaces no folder, device, FIFO or socket, and never a symbolic link
// (callers name the file it leads to); the file moved takes the mode of the file it replaces,
// and its owner and group where the process may set them, as an editor's replace keeps them.
PLATFORM_API BOOL PLATFORM_CALL MoveFileExA(const char* existing, const char* replacement,
                                            DWORD flags);

// The attributes of the named file, following symbolic links: FILE_ATTRIBUTE_DIRECTORY for a
// folder, FILE_ATTRIBUTE_READONLY for a file that may not be written; INVALID_FILE_ATTRIBUTES
// when there is no such file. The POSIX layer gives a file READONLY when the process may not
// open it for writing or its owner may not write it (the mode Wine shows as read-only), and
// FILE_ATTRIBUTE_DEVICE for a device, FIFO or socket, which it opens for nobody.
PLATFORM_API DWORD PLATFORM_CALL GetFileAttributesA(const char* name);

// What an open file is: FILE_TYPE_DISK (a file), FILE_TYPE_CHAR (a device) or FILE_TYPE_PIPE (a
// pipe, FIFO or socket); FILE_TYPE_UNKNOWN when that cannot be told.
PLATFORM_API DWORD PLATFORM_CALL GetFileType(HANDLE file);

// The path of the open file, its symbolic links followed (flags 0: the normalized name with its
// drive), put into buffer with a NUL. Returns its length without the NUL; when the buffer of
// size bytes is too small, the size that it needs; 0 on a failure.
//
// On POSIX systems an open descriptor's path is named only by /proc, which a sandbox may lack,
// and after a rename or an unlink under it names the file's last name (" (deleted)"). So the
// POSIX layer finds the path by the name the file was opened by (up to 255 bytes), its links
// followed by name as realpath() follows them: the path that name leads to now, which is the
// file's own unless the file was replaced or removed under it since the open.
PLATFORM_API DWORD PLATFORM_CALL GetFinalPathNameByHandleA(HANDLE file, char* buffer, DWORD size,
                                                           DWORD flags);

// A routine that the console's break events call (CTRL_C_EVENT, CTRL_BREAK_EVENT,
// CTRL_CLOSE_EVENT, ...): TRUE when it has handled the event, FALSE to let the next routine, in
// the end the one that ends the process, have it. On Windows it runs in a thread of its own.
typedef BOOL(PLATFORM_CALL* PHANDLER_ROUTINE)(DWORD event);

// Adds the routine (add TRUE) to those the events call. The POSIX layer calls it for SIGINT
// (CTRL_C_EVENT), SIGTERM (CTRL_BREAK_EVENT) and SIGHUP (CTRL_CLOSE_EVENT), on the signal, so the
// routine may do only what a signal handler may; when it returns FALSE, the signal ends the
// process as it would have. Only one routine is taken.
PLATFORM_API BOOL PLATFORM_CALL SetConsoleCtrlHandler(PHANDLER_ROUTINE routine, BOOL add);

// Deletes the named file, which must not be open. FALSE when that cannot be done.
PLATFORM_API BOOL PLATFORM_CALL DeleteFileA(const char* name);

// Ends the process with the given status; open files are released.
PLATFORM_API void PLATFORM_CALL ExitProcess(unsigned int status) __attribute__((noreturn));
