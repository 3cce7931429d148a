// SPDX-License-Identifier: MIT
// On Windows the services are kernel32's: imported from kernel32.dll, with its stdcall convention.
#pragma once
#define PLATFORM_API extern "C" __declspec(dllimport)
#define PLATFORM_CALL __stdcall

// Large static areas need no particular alignment.
#define PLATFORM_AREA_ALIGNMENT 16

// A backslash separates folders, as a slash does.
#define PLATFORM_BACKSLASH_SEPARATES 1
