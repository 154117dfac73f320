// SPDX-License-Identifier: GPL-2.0-or-later
#include "sip/IncomingCall.h"

#include "app/Address.h"
#include "app/SettingsStore.h"
#include "app/Translate.h"
#include "sip/CallOperations.h"
#include "sip/CallTimers.h"
#include "sip/CallUi.h"
#include "sip/Engine.h"
#include "sip/EngineEvents.h"
#include "sip/EngineState.h"
#include "sip/EngineUi.h"
#include "sip/EventActions.h"
#include "sip/StackSettings.h"

#include <QRegularExpression>

// The SDP negotiator of a new call is reachable only through the call record.
#include <pjsua-lib/pjsua_internal.h>

namespace tallux {

namespace {

// Takes a new incoming call from the stack's callback to the window thread. The callback fills a
// call record, applies the refusal rules, starts the user's program, decides on automatic answer
// or forwarding, then attaches the record, arms the timers and posts a report. onIncomingCall
// checks that the record is still the call's and forwards the call, answers it or lets it ring;
// showIncoming then opens its window. Delayed answers and forwards finish in the two timer
// functions. Once attached, the record is shared between threads, so its fields are read and
// written under its lock.
std::optional<QString> headerValue(pjsip_rx_data* rdata, const char* name) {
    if (!rdata)
        return std::nullopt;
    pj_str_t hname = pj_str(const_cast<char*>(name));
    auto* header = static_cast<pjsip_generic_string_hdr*>(
        pjsip_msg_find_hdr_by_name(rdata->msg_info.msg, &hname, nullptr));
    if (!header)
        return std::nullopt;
    return fromStackString(header->hvalue.ptr, header->hvalue.slen);
}

QString text(const pj_str_t& s) {
    return fromStackString(s.ptr, s.slen);
}

QString userAtDomain(const ParsedUri& uri) {
    return uri.user + u'@' + uri.host;
}

// The refusal ends the call at once, and its state report then frees the
// record: the record is marked and attached first, and not touched after.
void refuse(pjsua_call_id callId, CallData* data, int code, const char* reason) {
    data->rejected = true;
    attachCallData(callId, data);
    pj_str_t phrase = pj_str(const_cast<char*>(reason));
    // 487 goes out as a plain final answer without a phrase of its own; the other refusals carry
    // their reason to the caller.
    if (code == 487)
        pjsua_call_answer(callId, unsigned(code), nullptr, nullptr);
    else
        pjsua_call_hangup(callId, unsigned(code), &phrase, nullptr);
}

// Calls that count against the limits, and whether one is from this caller.
struct OtherCalls {
    int active = 0;
    bool sameCaller = false;
};

OtherCalls otherCalls(pjsua_call_id callId, const ParsedUri& caller) {
    OtherCalls result;
    forEachCall([&](const pjsua_call_info& other) {
        // One record at a time, copied out, never locked across a stack call.
        QString identity;
        bool hungUp = false;
        if (CallData* otherData = callDataOf(other.id)) {
            CallDataLock otherGuard(otherData->lock);
            identity = otherData->assertedIdentity;
            hungUp = otherData->hungUpLocally;
        }
        // Both sides are compared as user@host after the asserted identity has been taken into
        // account, so display names play no part.
        if (other.id != callId &&
            userAtDomain(remoteParty(text(other.remote_info), identity)) == userAtDomain(caller))
            result.sameCaller = true;
        // The new call is counted too, since only the caller test above leaves it out: with one
        // call already up, active becomes 2.
        if (!hungUp && other.state != PJSIP_INV_STATE_DISCONNECTED)
            ++result.active;
    });
    return result;
}

// The deny rule's reason phrase, or null when the call is accepted.
const char* denyReason(const StackSettings& store, const ParsedUri& called,
                       const ParsedUri& caller) {
    const QString& rule = store.denyIncoming;
    const bool hasAccount = store.accountId > 0;
    const QString calledDomain = hostWithoutPort(called.host);
    if (rule == QLatin1String("all"))
        return "Denied";
    if (rule == QLatin1String("button"))
        return store.DND ? "Do Not Disturb" : nullptr;
    if (rule == QLatin1String("user"))
        return called.user != store.accountUsername ? "Denied" : nullptr;
    // The called host may match as it stands or without its port, so "example.org:5070" passes for
    // the account domain "example.org". Without an active account this rule refuses nothing.
    if (rule == QLatin1String("domain"))
        return hasAccount && called.host != store.accountDomain &&
                       calledDomain != store.accountDomain
                   ? "Denied"
                   : nullptr;
    if (rule == QLatin1String("remotedomain"))
        return hasAccount && caller.host != store.accountDomain ? "Denied" : nullptr;
    if (rule == QLatin1String("userdomain")) {
        if (called.user != store.accountUsername)
            return "Denied";
        // Here the user part has matched already; an empty account domain skips the domain test
        // instead of refusing every call.
        if (!store.accountDomain.isEmpty() && called.host != store.accountDomain &&
            calledDomain != store.accountDomain)
            return "Denied";
    }
    // A rule value that matches none of the above, an empty one included, accepts the call.
    return nullptr;
}

} // namespace

// Walks pattern and text together: '*' skips text up to the next matching character, '?' takes any
// one character, '^' makes the character after it optional, and all others must be equal. The
// whole text has to be covered, so "12" does not match "123". "^0123" matches both "0123" and
// "123", and "9*5" matches "9125".
bool matchNumberPattern(const QString& pattern, const QString& text) {
    qsizetype i = 0;
    qsizetype j = 0;
    bool star = false;
    bool optional = false;
    while (j < text.size()) {
        if (i >= pattern.size())
            return false;
        const QChar c = pattern[i];
        if (c == u'*') {
            if (i == pattern.size() - 1)
                return true;
            star = true;
            optional = false;
            ++i;
            continue;
        }
        if (c == u'^') {
            optional = true;
            ++i;
            continue;
        }
        const QChar t = text[j];
        if (c == t) {
            star = optional = false;
            ++i, ++j;
        } else if (c == u'?') {
            optional = false;
            // The optional character is absent from the text: only the pattern moves on, and the
            // same text character is tried against the next one.
            ++i, ++j;
        } else if (optional && !star) {
            optional = false;
            ++i;
        } else if (star) {
            ++j;
        } else {
            return false;
        }
    }
    const auto skipCaret = [&] {
        if (i < pattern.size() && pattern[i] == u'^') {
            optional = true;
            ++i;
        }
    };
    // The text is used up, so the rest of the pattern may hold only stars and optional characters.
    // For the pattern "12^3*" and the text "12" the rest "^3*" passes; the pattern "123" fails
    // here at its "3".
    skipCaret();
    while (true) {
        if (i >= pattern.size())
            return true;
        if (pattern[i] == u'*') {
            optional = false;
        } else if (optional) {
            optional = false;
        } else {
            return false;
        }
        ++i;
        skipCaret();
    }
}

bool autoAnswerChosen(const QString& mode, bool aaButton, const std::optional<QString>& xAutoAnswer,
                      const std::optional<QString>& callInfo, int defaultDelay, int* delay) {
    *delay = defaultDelay;
    if (mode == QLatin1String("all"))
        return true;
    if (mode == QLatin1String("button"))
        return aaButton;
    if (mode != QLatin1String("header"))
        return false;
    // A value other than "true" or "1" does not forbid the answer; Call-Info is still looked at.
    if (xAutoAnswer) {
        const QString value = xAutoAnswer->trimmed().toLower();
        if (value == QLatin1String("true") || value == QLatin1String("1"))
            return true;
    }
    if (callInfo) {
        const QString value = callInfo->toLower();
        // Tested before the delay, so a header with both "auto answer" and "answer-after=" keeps
        // the default delay.
        if (value.contains(QLatin1String("auto answer")))
            return true;
        // "answer-after=5" replaces the default delay with 5 seconds. The value was lowered above,
        // so the case the header uses does not matter.
        static const QRegularExpression after(QStringLiteral("answer-after=([0-9]+)"));
        if (const auto match = after.match(value); match.hasMatch()) {
            *delay = match.captured(1).toInt();
            return true;
        }
    }
    return false;
}

// One matching piece is enough: "100; 2?" accepts the callers "100" and "21". Empty pieces are
// skipped because an empty pattern would match an empty user part.
bool autoAnswerNumberMatches(const QString& filter, const QString& callerUser) {
    static const QRegularExpression separators(QStringLiteral("[;|]"));
    for (const QString& piece : filter.split(separators)) {
        const QString pattern = piece.trimmed();
        if (!pattern.isEmpty() && matchNumberPattern(pattern, callerUser))
            return true;
    }
    return false;
}

namespace {

struct Refusal {
    int code = 486;
    const char* reason = "";
};

// The refusal rules in their order: a second call from the same caller, the
// call limits, an INVITE of a call the user already answered or declined,
// then the deny rules. nullopt: the call may ring.
std::optional<Refusal> refusalOf(pjsua_call_id callId, const pjsua_call_info& info,
                                 const ParsedUri& caller, const StackSettings& store) {
    const OtherCalls others = otherCalls(callId, caller);
    if (others.sameCaller)
        return Refusal{486, "Call already exists"};
    // Both limits count the new call itself. Without call waiting, 2 means one other call is up; a
    // maximum of 3 refuses the fourth call, as 3 < 4. A maximum of 0 sets no limit.
    if ((!store.callWaiting && others.active >= 2) ||
        (store.maxConcurrentCalls > 0 && store.maxConcurrentCalls < others.active))
        return Refusal{486, "Active calls limit"};
    const QString lastAnswered = callTimers().lastAnsweredCallId();
    if (!lastAnswered.isEmpty() && lastAnswered == text(info.call_id))
        return Refusal{487, ""};
    if (const char* reason = denyReason(store, parseUri(text(info.local_info)), caller))
        return Refusal{486, reason};
    return std::nullopt;
}

// When the call is answered or forwarded by itself: at once (0), after a
// delay in milliseconds, or never (-1).
struct AutomaticHandling {
    int answerAfterMs = -1;
    int forwardAfterMs = -1;
};

AutomaticHandling automaticHandlingOf(pjsip_rx_data* rdata, const ParsedUri& caller,
                                      const StackSettings& store) {
    AutomaticHandling handling;
    int delay = 0;
    bool answer = autoAnswerChosen(store.autoAnswer, store.AA, headerValue(rdata, "X-AUTOANSWER"),
                                   headerValue(rdata, "Call-Info"), store.autoAnswerDelay, &delay);
    // The number filter only narrows the choice: it can turn an automatic answer off but never on.
    if (answer && !store.autoAnswerNumber.isEmpty())
        answer = autoAnswerNumberMatches(store.autoAnswerNumber, caller.user);
    if (answer)
        handling.answerAfterMs = delay > 0 ? delay * 1000 : 0;
    const bool forwarding = !store.forwardingNumber.isEmpty() &&
                            (store.forwarding == QLatin1String("all") ||
                             (store.forwarding == QLatin1String("button") && store.FWD));
    if (!forwarding)
        return handling;
    // With an answer due after 5 s and forwarding after 10 s, forwarding stays at -1, provided no
    // other call holds the auto-answer timer. If the answer is due after 15 s instead, forwarding
    // is set to 10000 ms.
    if (store.forwardingDelay <= 0)
        handling.forwardAfterMs = 0;
    else if (!(answer && delay > 0 && callTimers().autoAnswerCallId == -1 &&
               delay < store.forwardingDelay)) // else the auto-answer comes first
        handling.forwardAfterMs = store.forwardingDelay * 1000;
    return handling;
}

// acquire_call returns with the dialog locked, so the lock is given back on the success path only.
// The negotiator then follows the local codec order instead of the one in the caller's offer,
// which has to be settled before the call is answered.
void preferOurCodecOrder(pjsua_call_id callId) {
    pjsip_dialog* dialog = nullptr;
    pjsua_call* call = nullptr;
    if (acquire_call("onIncomingCall", callId, &call, &dialog) == PJ_SUCCESS) {
        if (call->inv && call->inv->neg)
            pjmedia_sdp_neg_set_prefer_remote_codec_order(call->inv->neg, PJ_FALSE);
        pjsip_dlg_dec_lock(dialog);
    }
}

} // namespace

void onIncomingCallCallback(pjsua_acc_id, pjsua_call_id callId, pjsip_rx_data* rdata) {
    pjsua_call_info info;
    if (pjsua_call_get_info(callId, &info) != PJ_SUCCESS)
        return;
    // Holding the shared pointer keeps this copy of the settings alive for the whole callback, so
    // every decision below is made on the same values.
    const std::shared_ptr<const StackSettings> settings = stackSettings();
    const StackSettings& store = *settings;
    if (store.forceCodec)
        preferOurCodecOrder(callId);
    // A new call always gets a new record; one still attached to the slot
    // belongs to an earlier call and may be held by the window thread. The
    // record is filled before it is attached, so no other thread sees it
    // half-made and it needs no lock here.
    auto* data = new CallData;
    data->callId = callId;
    if (const auto diversion = headerValue(rdata, "Diversion")) {
        const ParsedUri uri = parseUri(*diversion);
        data->diversion = uri.user.isEmpty() ? uri.host : uri.user;
    }
    data->assertedIdentity = assertedIdentity(headerValue(rdata, "P-Asserted-Identity"),
                                              headerValue(rdata, "Remote-Party-Id"));
    const ParsedUri caller = remoteParty(text(info.remote_info), data->assertedIdentity);

    if (const std::optional<Refusal> refusal = refusalOf(callId, info, caller, store)) {
        refuse(callId, data, refusal->code, refusal->reason);
        // A refused call arms no timer and sends no incoming report to the window thread.
        return;
    }
    // Only a call that passed the refusal rules starts the user's program, so
    // a flood of refused INVITEs never becomes a flood of processes.
    runIncomingCallCommand(caller.user, store.cmdIncomingCall);

    const AutomaticHandling handling = automaticHandlingOf(rdata, caller, store);
    // Zero is left to onIncomingCall through these two flags, a positive delay goes to the timers
    // below, and -1 sets neither.
    data->answerNow = handling.answerAfterMs == 0;
    data->forwardNow = handling.forwardAfterMs == 0;
    // Attached before the timers are armed and the report is posted, because onIncomingCall looks
    // the record up by call id and drops the report when it finds none.
    attachCallData(callId, data);
    if (handling.forwardAfterMs > 0)
        callTimers().armForward(callId, handling.forwardAfterMs);
    if (handling.answerAfterMs > 0)
        callTimers().armAutoAnswer(callId, handling.answerAfterMs);

    CallReport report;
    report.info = CallInfo::fromStack(info);
    // Passed to be compared, not followed: onIncomingCall works with the record it gets from
    // callDataOf().
    report.data = data;
    postEngineEvent(new IncomingReportEvent(std::move(report)));
}

void onIncomingCall(const CallReport& report) {
    const WakeEngineOnReturn wake;
    const CallInfo& info = report.info;
    CallData* data = callDataOf(info.id);
    // The stack reuses call ids, so the record found here may belong to a later call; comparing
    // the pointers detects that.
    if (!data || data != report.data)
        return; // the call ended meanwhile and took its record
    SettingsStore& store = settingsStore();
    QString identity;
    {
        CallDataLock guard(data->lock);
        identity = data->assertedIdentity;
    }
    const ParsedUri caller = remoteParty(info.remoteInfo, identity);
    QString name;
    if (!store.disableNameLookup)
        name = callUi().contactName(caller.user);
    // A contact's name comes first, then the display name the caller sent, then the user part.
    if (name.isEmpty())
        name = !caller.displayName.isEmpty() ? caller.displayName : caller.user;
    store.lastCallNumber = caller.user;
    store.lastCallHasVideo = false;

    // The lock is not held across the stack calls below (lock order: the
    // stack's lock comes first on its own threads).
    bool answerNow = false;
    bool forwardNow = false;
    {
        CallDataLock guard(data->lock);
        data->displayName = name;
        answerNow = data->answerNow;
        forwardNow = data->forwardNow;
        // Cleared in the same locked step that reads it, so the immediate answer is not taken as
        // still due later.
        data->answerNow = false;
    }
    bool waiting = false;
    bool done = false;
    // Forwarding goes before answering. Each counts as done only when it reports success, so a
    // failed forward falls back to the automatic answer, and a failed answer to ringing.
    if (forwardNow && forwardCall(info.id, {}))
        done = true;
    if (!done && answerNow && autoAnswer(info.id, false))
        done = true;
    if (!done) {
        // The window opens from a posted event; the call may have ended by then, which
        // showIncoming checks.
        postEngineEvent(new ShowIncomingEvent(info.id));
        // 180 is Ringing, a provisional answer: the caller learns that the call rings while it can
        // still be accepted or declined.
        pjsua_call_answer(info.id, 180, nullptr, nullptr);
        // During an active call the ring tone is left out, and the short call-waiting sound at the
        // end may take its place.
        waiting = callWindowHasActiveCall();
        if (!waiting)
            callUi().startRingTone(store.ringingSound);
        if (store.headsetSupport)
            callUi().setHeadsetRing(true); // logs the change itself
        // This can wait up to 10 s for the program, so the 180 and the ring tone come before it.
        runCallRingCommand(caller.user, store);
    }
    if (waiting && store.localDTMF)
        callUi().playSound(kCallWaitingSound, false);
}

void showIncoming(int callId) {
    pjsua_call_info info;
    if (!engineStarted || pjsua_call_get_info(callId, &info) != PJ_SUCCESS) {
        // The call ended before its window opened, so no closing window would stop the tone. It is
        // stopped here, unless another incoming call still has a window.
        if (callUi().incomingWindowCount() == 0)
            callUi().stopRingTone();
        return;
    }
    CallData* data = callDataOf(callId);
    QString name;
    QString identity;
    // Without a record the window still opens, with an empty name and the caller taken from the
    // remote info alone.
    if (data) {
        CallDataLock guard(data->lock);
        name = data->displayName;
        identity = data->assertedIdentity;
    }
    const ParsedUri caller = remoteParty(text(info.remote_info), identity);
    QString number = caller.user.isEmpty() ? caller.host : caller.user;
    // A caller known only as "100" has "100" as its name too; the number is emptied so that it is
    // not shown twice.
    if (number == name)
        number.clear();
    callUi().openIncomingWindow(callId, name, number, info.rem_vid_cnt > 0);
    // The balloon is needed only when the main window is neither set to come to the front nor
    // there already.
    if (!settingsStore().bringToFrontOnIncoming && !callUi().mainWindowIsForeground())
        engineUi().showTrayBalloon(name, translate(QStringLiteral("Incoming Call")), false);
}

void onAutoAnswerTimer() {
    // The id is taken and replaced by -1 in one step, so a second firing finds nothing to answer.
    // The -1 also tells automaticHandlingOf that the timer is free.
    const int callId = callTimers().autoAnswerCallId.exchange(-1);
    if (callId != -1)
        autoAnswer(callId, false);
}

void onForwardTimer() {
    // Taken and reset in one step like the auto-answer id, so one arming forwards at most once.
    const int callId = callTimers().forwardCallId.exchange(-1);
    if (callId != -1)
        forwardCall(callId, {});
}

} // namespace tallux
