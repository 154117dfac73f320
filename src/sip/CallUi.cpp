#include "sip/CallUi.h"

#include "sip/CallEvents.h"
#include "sip/EngineEvents.h"

namespace tallux {

namespace {
CallUi g_silent;
CallUi* g_ui = &g_silent;
} // namespace

void CallUi::playSound(const QString&, bool once) {
    if (once)
        postEngineEvent(new PlaybackDoneEvent);
}

void setCallUi(CallUi* ui) {
    g_ui = ui ? ui : &g_silent;
}

CallUi& callUi() {
    return *g_ui;
}

} // namespace tallux
