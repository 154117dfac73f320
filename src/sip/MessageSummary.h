#pragma once
// The body of a message summary NOTIFY, as a peer sent it. No stack calls, so
// it can be read apart from the engine. Any thread.

namespace tallux {

// The value of "Messages-Waiting" in a message summary body: true for "yes".
bool messagesWaiting(const char* body, long length);

} // namespace tallux
