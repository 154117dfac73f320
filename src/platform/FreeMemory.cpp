// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/FreeMemory.h"

#include <cstdlib> // says whether this is the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tallux {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace tallux
