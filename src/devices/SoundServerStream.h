// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// An open sound device of the stack: a playback pump, a capture pump, or
// both, with the volume settings reaching the sink's and source's volume on
// the server.
//
// Threads: the stack's stream operations come from whoever opens, sets up
// and closes its sound device (window thread or a stack thread, one at a
// time); the frame callbacks run on the pumps' threads (ServerPump.h).
// Volumes are read from and written to the server at once, so a setting made
// in the desktop's sound settings is what a read returns.
#include "devices/ServerPump.h"

#include <pjmedia-audiodev/audiodev_imp.h>

#include <memory>

namespace tallux {

class SoundServerFactory;

class SoundServerStream : public pjmedia_aud_stream {
public:
    // param's devices are the factory's local indices, checked by the caller.
    SoundServerStream(SoundServerFactory& factory, const pjmedia_aud_param& param,
                      const ListedDevice* capture, const ListedDevice* playback,
                      pjmedia_aud_rec_cb recordCallback, pjmedia_aud_play_cb playCallback,
                      void* userData);
    ~SoundServerStream();

private:
    static pj_status_t getParam(pjmedia_aud_stream* s, pjmedia_aud_param* param);
    static pj_status_t getCap(pjmedia_aud_stream* s, pjmedia_aud_dev_cap cap, void* value);
    static pj_status_t setCap(pjmedia_aud_stream* s, pjmedia_aud_dev_cap cap, const void* value);
    static pj_status_t start(pjmedia_aud_stream* s);
    static pj_status_t stop(pjmedia_aud_stream* s);
    static pj_status_t destroy(pjmedia_aud_stream* s);

    pj_status_t startPumps();
    void stopPumps();
    void applyRequestedVolumes();

    static pjmedia_aud_stream_op s_operations;
    SoundServerFactory& m_factory;
    pjmedia_aud_param m_param;
    std::unique_ptr<ServerPump> m_capture;
    std::unique_ptr<ServerPump> m_playback;
};

} // namespace tallux
