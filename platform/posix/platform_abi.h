// SPDX-License-Identifier: MIT
// On POSIX systems the services are ordinary C functions of the layer in this folder.
#pragma once
#define PLATFORM_API extern "C"
#define PLATFORM_CALL

// Large static areas are aligned to, and sized in whole, 2 MiB pages, so that the layer can ask
// for one large page where the system has them (ReadFile does, for large reads).
#define PLATFORM_AREA_ALIGNMENT 2097152

// The layer's own area for a stream's bytes (a pipe, FIFO or device read as an input), read
// ahead to learn their count (GetFileSize in kernel.h). A caller that takes at most this many
// bytes less one sees every longer stream as too large.
#define PLATFORM_STREAM_AREA 2097152

// A backslash is a byte of a file's name, as any other: only a slash separates folders.
#define PLATFORM_BACKSLASH_SEPARATES 0
