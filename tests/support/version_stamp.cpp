// SPDX-License-Identifier: MIT
// The version stamp of the in-process programs: peltrax_program() makes one for each program it
// links; the fold's entry prints it for --version.
#include "peltrax_version.h"

extern "C" const char PeltraxVersionStamp[] = "peltrax-fold " PELTRAX_VERSION;
