/*
 * Parks finished replies as closures in one process-wide list, guarded by a mutex, until they are
 * released. A parked reply leaves the main loop's count of background work and is counted again
 * just before it runs, so the began and ended calls stay paired.
 */
#include "platform/net/HTTPReplyHold.h"

#include "platform/dispatch/MainLoop.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct Hold {
    std::mutex mutex;
    std::optional<std::string> addressPart;
    std::vector<std::function<void()>> held;
};

// Never destroyed: the transport thread may ask while the process exits.
Hold& hold() {
    static auto* h = new Hold;
    return *h;
}

}  // namespace

namespace HTTPReplyHold {

void holdRepliesTo(std::string addressPart) {
    std::lock_guard lock(hold().mutex);
    hold().addressPart = std::move(addressPart);
}

std::size_t heldCount() {
    std::lock_guard lock(hold().mutex);
    return hold().held.size();
}

void releaseHeldReplies() {
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(hold().mutex);
        // Swapped out so that the answers run without the lock; one that called back into this
        // code would otherwise deadlock.
        answers.swap(hold().held);
    }
    for (auto& answer : answers) {
        // Background work again until its end is queued, as when not held.
        dispatch_internal::MainLoop::shared().backgroundWorkBegan();
        answer();
    }
}

void clear() {
    {
        std::lock_guard lock(hold().mutex);
        // Reset before the release, so that a reply finishing meanwhile is not parked again.
        hold().addressPart.reset();
    }
    releaseHeldReplies();
}

}  // namespace HTTPReplyHold

namespace net_internal {

bool holdReply(const std::string& address, std::function<void()>& answer) {
    {
        std::lock_guard lock(hold().mutex);
        // On false the answer has not been moved from, and the caller can still run it.
        if (!hold().addressPart || address.find(*hold().addressPart) == std::string::npos) return false;
        hold().held.push_back(std::move(answer));
    }
    dispatch_internal::MainLoop::shared().backgroundWorkEnded();
    return true;
}

}  // namespace net_internal
