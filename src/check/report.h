// SPDX-License-Identifier: MIT
// src/check/: peltrax-check; includes diagnose/ and below, no other program.
// The checker's report of one object, from the analysis of the object in ObjectImage.
#pragma once

#include <stdint.h>

#include "common/status.h"
#include "target/target.h"

// How the reports are printed: as text, or as data (--format=).
enum ReportFormat : unsigned char { FormatText, FormatJson, FormatSarif };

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
// or nullptr for each object's own. With `table`, the verdict and every field of the table the
// converter writes, after any fold, in place of the rest.
ExitStatus ReportObject(const char* file, bool symbols, bool table, const Target* converter);

// The printers of the text report, each of findings judged before: for the reports as data,
// which quote it.
struct CheckReport;
void PutUnreadableReport(const char* file, const char* message);
void PutTooLargeReport(const char* file, const CheckReport& report);
void PutObjectReport(const char* file, const CheckReport& report, bool symbols);
void PutTableReport(const char* file, const CheckReport& report);

// The report as a JSON document (check/report_json.cpp): its start, one object a call, and its
// end with the run's status. `table`: each object's table too; `symbols`: the symbols of .flat
// in its text report's lines.
void BeginJsonReport();
ExitStatus JsonUnreadable(const char* file, const char* message);
ExitStatus JsonTooLarge(const char* file, uint64_t fileSize);
ExitStatus JsonObject(const char* file, bool symbols, bool table, const Target* converter);
void EndJsonReport(ExitStatus status);

// The report as a SARIF 2.1.0 log of one run (check/report_sarif.cpp).
void BeginSarifReport();
ExitStatus SarifUnreadable(const char* file, const char* message);
ExitStatus SarifTooLarge(const char* file, uint64_t fileSize);
ExitStatus SarifObject(const char* file, const Target* converter);
void EndSarifReport();
