// SPDX-License-Identifier: MIT
// On POSIX systems the services are ordinary C functions of the layer in this folder.
#pragma once
#define PLATFORM_API extern "C"
#define PLATFORM_CALL

// Large static areas are aligned to, and sized in whole, 2 MiB pages, so that the layer can ask
// for one large page where the system has them (ReadFile does, for large reads).
#define PLATFORM_AREA_ALIGNMENT 2097152
