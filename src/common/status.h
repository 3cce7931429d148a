// SPDX-License-Identifier: MIT
// src/common/: what the programs share; includes analysis/ and below (doc/design.md).
// The exit statuses of the programs: one set of values, which each program's manual page gives
// its meaning. peltrax64 is peltrax's, and peltrax-place keeps peltrax-fold's: 0 OUTPUT written
// (its note printed), 2 refused, unreadable or not written, or bad arguments, with OUTPUT as it
// was, 3 OUTPUT written but its note lost.
//
//   status   peltrax                      peltrax-check                 peltrax-fold
//   0        both files written           every object converts        OUTPUT written
//   1        the usage text, or no        an object converts with a    -
//            cut marker found             warning, or a placer refuses
//                                         some of its fields
//   2        a fatal error                an object is refused or      refused, unreadable or
//                                         unreadable, or bad arguments not written, or bad
//                                                                       arguments: OUTPUT as
//                                                                       it was
//   3        -                            -                            OUTPUT written, but its
//                                                                       report could not be
#pragma once

enum ExitStatus : unsigned int {
    ExitSuccess = 0,
    ExitNotice = 1,
    ExitFatal = 2,
    ExitWrittenUnreported = 3,
};
