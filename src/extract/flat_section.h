// Finding the ".flat" section of the object.
#pragma once

#include <stdint.h>

// The section the tool converts: where its header stands in ObjectImage, and its section number
// (from 1, in section-table order), which its own symbols carry as their SectionNumber.
struct FlatSection {
    uint32_t header;
    uint32_t number;
};

// Checks that ObjectImage holds an i386 object and returns its first section named ".flat".
// Ends the run with MessageNotCoff, MessageDamaged or MessageNoFlatSection otherwise.
FlatSection FindFlatSection();
