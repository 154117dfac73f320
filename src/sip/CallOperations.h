// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Every operation on a call, one file per action: placing, answering,
// ending, hold, the conference, transfers, the duration limit, and the
// questions about the stack's calls they share.
#include "sip/AnswerCall.h"
#include "sip/CallQueries.h"
#include "sip/Conference.h"
#include "sip/DurationLimit.h"
#include "sip/EndCall.h"
#include "sip/HoldCall.h"
#include "sip/PlaceCall.h"
#include "sip/TransferCall.h"
