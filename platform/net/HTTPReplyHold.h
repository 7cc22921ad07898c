// A test's hold on replies, for the faults of replies that come late (after
// the screen that asked has gone). While a hold is set, a request whose
// address contains the given text finishes its transfer but does not answer:
// its reply waits outside the background work the virtual clock waits for,
// so time moves on without it, until the test releases it. Nothing holds
// anything unless a test asks.
//
//   HTTPReplyHold::holdRepliesTo("GetStartAdvs");
//   ... boot, clock.advance(5): the screen is gone ...
//   HTTPReplyHold::releaseHeldReplies();   // the reply answers now
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace HTTPReplyHold {

// Replaces any earlier hold (what it held stays held).
void holdRepliesTo(std::string addressPart);
// Replies waiting now.
std::size_t heldCount();
// Each held reply answers on the main queue, in the order they finished;
// the hold itself stays.
void releaseHeldReplies();
// No hold, and whatever waits is released.
void clear();

}  // namespace HTTPReplyHold

namespace net_internal {

// The transport's side: true when the reply of a request to this address
// is held, `answer` then running at its release.
bool holdReply(const std::string& address, std::function<void()>& answer);

}  // namespace net_internal
