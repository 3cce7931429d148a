// SPDX-License-Identifier: MIT
// The version stamp of the in-process programs, which share one: peltrax_program() makes one for
// each program it links. The fold's tests read it through --version.
#include "peltrax_version.h"

extern "C" const char PeltraxVersionStamp[] = "peltrax-fold " PELTRAX_VERSION;
