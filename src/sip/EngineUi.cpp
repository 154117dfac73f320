#include "sip/EngineUi.h"

namespace tallux {

namespace {
EngineUi g_silent;
EngineUi* g_ui = &g_silent;
} // namespace

void setEngineUi(EngineUi* ui) {
    g_ui = ui ? ui : &g_silent;
}

EngineUi& engineUi() {
    return *g_ui;
}

} // namespace tallux
