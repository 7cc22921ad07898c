/*
 * Counts unfinished work and, when the count returns to zero, wakes waiting threads and submits
 * the stored notification blocks. Entering raises the count, leaving lowers it, and the async form
 * wraps a block in such a pair. Each group's mutex guards its count and its notification list.
 */
#include "platform/dispatch/DispatchGroup.h"

#include "platform/dispatch/DispatchInternal.h"
#include "platform/dispatch/DispatchWaits.h"

#include <utility>
#include <vector>

using dispatch_internal::reportMisuse;

class DispatchGroup {
public:
    std::mutex mutex;
    std::condition_variable emptied;
    long count = 0;
    std::vector<std::pair<dispatch_queue_t, dispatch_block_t>> notifications;
};

dispatch_group_t dispatch_group_create() { return std::make_shared<DispatchGroup>(); }

void dispatch_group_enter(const dispatch_group_t& group) {
    if (!group) return reportMisuse("dispatch_group_enter on no group");
    std::lock_guard lock(group->mutex);
    ++group->count;
}

void dispatch_group_leave(const dispatch_group_t& group) {
    if (!group) return reportMisuse("dispatch_group_leave on no group");
    std::vector<std::pair<dispatch_queue_t, dispatch_block_t>> ready;
    {
        std::lock_guard lock(group->mutex);
        if (group->count == 0)
            return reportMisuse("dispatch_group_leave without a matching dispatch_group_enter; "
                                "ignored");
        // Only the leave that reaches zero goes on: after two enters the first leave takes the
        // count from 2 to 1 and returns.
        if (--group->count > 0) return;
        // Swapping empties the group's list, so each block is submitted once and the group can be
        // used again.
        ready.swap(group->notifications);
        group->emptied.notify_all();
    }
    for (auto& [queue, block] : ready) dispatch_async(queue, std::move(block));
}

void dispatch_group_async(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!group) return reportMisuse("dispatch_group_async on no group");
    if (!queue) return reportMisuse("dispatch_group_async to no queue; the block was not run");
    // Entered before the block is submitted, so a wait or notify right after this call already
    // counts it.
    dispatch_group_enter(group);
    // The captured group pointer keeps the group alive until the leave, even if the caller drops
    // its own. An empty block still leaves, which keeps the count balanced.
    dispatch_async(queue, [group, block = std::move(block)] {
        if (block) block();
        dispatch_group_leave(group);
    });
}

void dispatch_group_notify(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block) {
    if (!group) return reportMisuse("dispatch_group_notify on no group");
    if (!queue) return reportMisuse("dispatch_group_notify to no queue; the block will not run");
    {
        std::lock_guard lock(group->mutex);
        // Checked and stored under one lock; otherwise the last leave could slip in between and
        // the block would miss it.
        if (group->count > 0) {
            group->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    dispatch_async(queue, std::move(block));
}

long dispatch_group_wait(const dispatch_group_t& group, dispatch_time_t timeout) {
    if (!group) {
        reportMisuse("dispatch_group_wait on no group");
        // No group is answered like an empty one, not like a time-out.
        return 0;
    }
    std::unique_lock lock(group->mutex);
    const bool empty = dispatch_internal::waitUntil(lock, group->emptied, timeout, [&] { return group->count == 0; });
    return empty ? 0 : 1;
}
