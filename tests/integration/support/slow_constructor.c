// SPDX-License-Identifier: GPL-2.0-or-later
/* A library whose constructor takes its time: while it runs, the thread that
   loads it holds the loader's lock. */
#include <unistd.h>

__attribute__((constructor)) static void takeYourTime(void) {
    sleep(600);
}
