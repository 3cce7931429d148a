// SPDX-License-Identifier: MIT
// The input object: opened and read whole into ObjectImage, the same way by every program.
#pragma once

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
