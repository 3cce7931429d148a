// SPDX-License-Identifier: MIT
// The checker's report of one object, from the analysis of the object in ObjectImage.
#pragma once

#include <stdint.h>

// What the checker's exit status says of an object, worst last.
enum CheckStatus : unsigned int {
    CheckConverts = 0,  // the converter takes it with status 0, and a placer takes its table
    CheckWarns = 1,     // converted with the missing-marker warning, or a placer refuses fields
    CheckRefused = 2,   // the converter refuses it, or it cannot be read; also bad arguments
};

// Lines of relocations, or of fields, shown per object before the rest are only counted.
inline constexpr uint32_t ReportLineLimit = 20;

// The verdict line for an object the converter cannot even read: its message, status 2.
CheckStatus ReportUnreadable(const char* file, const char* message);

// The whole report of the object read into ObjectImage: the verdict, the section, every
// relocation the converter refuses, the fields a placer refuses, damage, and with `symbols` the
// symbols of .flat.
CheckStatus ReportObject(const char* file, bool symbols);
