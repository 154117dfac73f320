// SPDX-License-Identifier: GPL-2.0-or-later
/* Watches an X display for the first top-level window at least as wide as
 * asked that is mapped, and prints the moment (CLOCK_MONOTONIC, seconds) on
 * standard output. Prints "ready" once it listens, so that the program being
 * timed starts after that.
 *
 *     map_watch MIN_WIDTH
 */
#include <xcb/xcb.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    const int minWidth = argc > 1 ? atoi(argv[1]) : 100;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(NULL, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "map_watch: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, it.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    printf("ready\n");
    fflush(stdout);
    xcb_generic_event_t* event;
    while ((event = xcb_wait_for_event(connection))) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, map->window), NULL);
            const int width = geometry ? geometry->width : 0;
            free(geometry);
            if (width >= minWidth) {
                printf("%ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
                fflush(stdout);
                free(event);
                break;
            }
        }
        free(event);
    }
    xcb_disconnect(connection);
    return 0;
}
