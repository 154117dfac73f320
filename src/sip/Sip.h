// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SIP engine control, on pjsua:
//   Engine, EngineConfig, Transports, Codecs, EngineLog, FallbackResponder,
//   CallRequestLimit, AnonymousFrom  starting and stopping the stack and what it runs with
//   EngineState    whether the stack runs (any thread reads `engineStarted`),
//                  its transports and accounts
//   Accounts, Network  the active and the local account, registration, the
//                  status line, presence, address changes
//   StackCallbacks the stack's callbacks: they run on stack threads, do only
//                  what must happen at once and post one event (EngineEvents)
//   StackSettings  the copy of the settings that stack threads read
//   IncomingCall   the refusal, forwarding and auto-answer rules
//   PeerTargets    where a peer's transfer or redirection may send the phone
//   CallStateReports (stack threads), CallStateHandler, CallMedia, CallEnd,
//   Ringback, CallStatusLine, CallQuality  what call reports become
//   CallOperations placing, answering, ending, hold, conference, transfers,
//                  the duration limit (one file each; CallQueries shared)
//   CallSetting    the media of every call: audio, video only when asked
//   CallData       the per-call record shared with stack threads (its own lock,
//                  never held across a stack call)
//   CallTabs       the call window's tabs as data
//   Dtmf, MessageData  digits and the headers of outgoing requests
//   EventActions, Placeholders  programs and URLs run on call events
//   Buddies        SIP presence: one stack buddy per watched address
//   EngineUi, CallUi, ActionShell, PresenceUi  what the engine asks of the
//                  windows
// Window thread only, unless a header says otherwise.
#include "sip/Accounts.h"
#include "sip/ActionShell.h"
#include "sip/Buddies.h"
#include "sip/CallOperations.h"
#include "sip/CallUi.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/EventActions.h"
#include "sip/Network.h"
#include "sip/Placeholders.h"
#include "sip/PresenceUi.h"
