// SPDX-License-Identifier: MIT
#include "object/object_image.h"

alignas(PLATFORM_AREA_ALIGNMENT) unsigned char ObjectImage[ObjectImageStorage];
uint32_t ObjectSize;
