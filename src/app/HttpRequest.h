// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The background HTTP client used by event actions, the update check and the
// remote directory. Every request runs on a worker thread of its own, which
// touches only its record and, when a receiver was named, hands the finished
// record over as one posted event (made on the worker, so an answer can be
// read there too). HTTPS verifies the server's certificate against the
// system's CA store; a failed check is a failed request. An answer larger
// than kMaxAnswerBytes fails; abortHttpRequests ends every request at once.
#include "app/Events.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace tallux {

enum class HttpMethod { Get = 0, Post = 1, Put = 2 };

// No answer is read beyond this size: a larger one is a failed request.
inline constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;

// One request and, once finished, its answer.
struct HttpRequest {
    QString url; // http or https
    // Credentials for a server that asks for them (both must be set). When
    // the user name is empty, the user and password of the URL are used.
    QString username;
    QString password;
    HttpMethod method = HttpMethod::Get;
    // Sent as UTF-8. For POST and PUT without a body, the query of the URL
    // becomes the body and leaves the URL.
    QString body;
    // In: request headers, "Name: value" lines separated by CR LF; without
    // any, POST and PUT say "application/x-www-form-urlencoded".
    // Out: the answer's status line and headers as received, each line
    // ending in CR LF, then an empty line.
    QString headers;
    quintptr tag = 0; // opaque, for the receiver
    int status = 0;   // HTTP status of the answer; 0 when no answer came
    QByteArray data;  // the whole answer body
};

// The completion of a request, carrying (and owning) the finished record.
template <EventNumber Number> using HttpResponseEvent = TypedEvent<Number, HttpRequest>;
using UpdateCheckResponseEvent = HttpResponseEvent<UM_UPDATE_CHECK_RESPONSE>;

// The finished record with what the worker read from its answer.
template <typename Result> struct ReadHttpAnswer {
    HttpRequest request;
    Result result;
};
template <EventNumber Number, typename Result>
using ReadHttpResponseEvent = TypedEvent<Number, ReadHttpAnswer<Result>>;

namespace detail {
// Called on the worker thread with the finished record.
using HttpEventFactory = std::function<QEvent*(HttpRequest&& finished)>;
void startHttpWorker(HttpRequest request, QObject* receiver, HttpEventFactory makeEvent);
} // namespace detail

// Fire and forget: the answer is dropped. Any thread.
inline void startHttpRequest(HttpRequest request) {
    detail::startHttpWorker(std::move(request), nullptr, nullptr);
}

// The finished record is posted to `receiver` as HttpResponseEvent<Number>,
// also when the request failed (status 0). The receiver must live on the
// window thread; when it is destroyed first, the answer is dropped and freed.
// Window thread.
template <EventNumber Number> void startHttpRequest(HttpRequest request, QObject* receiver) {
    detail::startHttpWorker(std::move(request), receiver, [](HttpRequest&& finished) -> QEvent* {
        return new HttpResponseEvent<Number>(std::move(finished));
    });
}

// The same, with the answer read on the worker by `read` (a large directory
// is parsed there, not on the window thread); the receiver gets
// ReadHttpResponseEvent<Number, Result>. Window thread.
template <EventNumber Number, typename Result>
void startHttpRequest(HttpRequest request, QObject* receiver,
                      Result (*read)(const HttpRequest& finished)) {
    detail::startHttpWorker(std::move(request), receiver,
                            [read](HttpRequest&& finished) -> QEvent* {
                                Result result = read(finished);
                                return new ReadHttpResponseEvent<Number, Result>(
                                    ReadHttpAnswer<Result>{std::move(finished), std::move(result)});
                            });
}

// Waits until no request runs any more (-1: without limit); true when none
// does. Completion events may still be waiting in the window thread's queue.
bool waitForHttpRequests(int msecs = -1);

// Ends every request in flight (each fails, status 0) and every one started
// from now on, until allowHttpRequests. The exit and the restart call it,
// then wait a moment for the workers: a slow server never holds the program.
// Any thread.
void abortHttpRequests();
void allowHttpRequests();

} // namespace tallux
