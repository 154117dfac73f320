#pragma once
// SIP engine control: starting and stopping the stack, and the typed events
// that stack threads and other worker threads post to the window thread.
#include "app/Events.h"
#include "sip/Engine.h"
