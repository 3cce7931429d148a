/* SPDX-License-Identifier: MIT */
/* A blob that includes a hosted header: windows.h declares Sleep and GetTickCount as DLL imports,
 * reached through __imp_ pointers that the import table of a linked program would hold. */
#include <windows.h>

__attribute__((section(".flat"))) int entry(void) {
    Sleep(1);
    return (int)GetTickCount();
}
