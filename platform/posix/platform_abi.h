// On POSIX systems the services are ordinary C functions of the layer in this folder.
#pragma once
#define PLATFORM_API extern "C"
#define PLATFORM_CALL
