// SPDX-License-Identifier: MIT
// The input object: opened and read whole into ObjectImage, the same way by every program.
#pragma once

#include <stdint.h>

#include "kernel.h"

// Opens the object for reading; INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenInput(const char* path);

// Whether the path names a folder: an input that cannot be opened is told apart by it, which the
// converter's one message for a missing file does not do.
bool NamesFolder(const char* path);

// Reads the whole input into ObjectImage with one read and sets ObjectSize, refusing before the
// read a file that would not fit (4 GiB or more included), and closes the input. Returns nullptr
// when the object was read, else the message that says why not (MessageTooLarge,
// MessageCannotRead); ObjectSize is then 0.
const char* ReadObjectImage(HANDLE input);

// Reads the input as ReadObjectImage does, for the companions, which tell what a file too large
// to read holds: when it is a file (not a stream) of more bytes than ObjectImage holds, as many
// of its first bytes as it holds are read, with ObjectSize set to them (0 when they cannot be
// read), and MessageTooLarge is returned all the same. *fileSize is the file's size, or 0 when
// it is a stream, whose size is not known.
const char* ReadObjectOrItsStart(HANDLE input, uint64_t* fileSize);
