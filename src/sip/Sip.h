#pragma once
// SIP engine control: addresses and numbers, starting and stopping the stack,
// transports, the two accounts and registration, the status line, and the
// typed events that stack threads post to the window thread; event actions
// (programs and URLs with placeholders, run on call events and by shortcuts)
// and the background HTTP client that they, the update check and the
// directory use.
#include "app/HttpRequest.h"
#include "sip/Accounts.h"
#include "sip/ActionShell.h"
#include "sip/Address.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/EventActions.h"
#include "sip/Network.h"
#include "sip/Placeholders.h"
