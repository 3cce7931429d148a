// The code image: the section's raw data up to the first aligned cut marker.
#pragma once

#include "extract/flat_section.h"
#include "kernel.h"

// 1 when the last ExtractCodeImage found no cut marker and wrote the whole section, else 0.
extern unsigned char MarkerMissing;

// Writes the section's raw data, cut at the first cut marker found at a multiple of 4 from its
// start, to codeFile in one write, and sets MarkerMissing. Ends the run with MessageDamaged when
// the raw data lies outside the bytes read.
void ExtractCodeImage(FlatSection flat, HANDLE codeFile);
