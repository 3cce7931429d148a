// SPDX-License-Identifier: MIT
// src/check/: peltrax-check; includes diagnose/ and below, no other program.
// The checker's report of one object, from the analysis of the object in ObjectImage.
#pragma once

#include <stdint.h>

#include "common/status.h"
#include "target/target.h"

// The verdict line for an object the converter cannot even read: its message, status 2; and
// for a folder, that it is one.
ExitStatus ReportUnreadable(const char* file, const char* message);

// The report of a file too large to read, of `fileSize` bytes (0: a stream), whose start, if
// any, is read into ObjectImage: the verdict, the size and the limit, the section .flat where
// its headers give it, and what to do.
ExitStatus ReportTooLarge(const char* file, uint64_t fileSize);

// The whole report of the object read into ObjectImage: the verdict, the section, every
// relocation the converter refuses, the fields a placer refuses, damage, and with `symbols` the
// symbols of .flat. `converter`: the target whose converter gives every COFF object its verdict,
// or nullptr for each object's own.
ExitStatus ReportObject(const char* file, bool symbols, const Target* converter);
