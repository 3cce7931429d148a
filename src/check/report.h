// SPDX-License-Identifier: MIT
// src/check/: peltrax-check; includes diagnose/ and below, no other program.
// The checker's report of one object, from the analysis of the object in ObjectImage.
#pragma once

#include <stdint.h>

#include "common/status.h"

// The verdict line for an object the converter cannot even read: its message, status 2; and
// for a folder, that it is one.
ExitStatus ReportUnreadable(const char* file, const char* message);

// The whole report of the object read into ObjectImage: the verdict, the section, every
// relocation the converter refuses, the fields a placer refuses, damage, and with `symbols` the
// symbols of .flat.
ExitStatus ReportObject(const char* file, bool symbols);
