/* SPDX-License-Identifier: MIT */
/* The placer header, for the loaders that include it from the installed include folder itself
 * (-I /usr/include, or none): it stands in peltrax/, a folder of its own, which a cross build
 * names alone (-I /usr/include/peltrax) so that the system's other headers stay out of its
 * way. */
#include "peltrax/peltrax_place.h"
