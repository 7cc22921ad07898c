// Dispatch groups: a count of unfinished work, with blocks to submit and
// threads to wake when it comes back to zero.
#pragma once

#include "platform/dispatch/DispatchQueue.h"

#include <memory>

class DispatchGroup;
using dispatch_group_t = std::shared_ptr<DispatchGroup>;

dispatch_group_t dispatch_group_create();
void dispatch_group_enter(const dispatch_group_t& group);
// A leave without its enter is reported and changes nothing.
void dispatch_group_leave(const dispatch_group_t& group);
void dispatch_group_async(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block);
// Submits the block to the queue once the group is empty (at once if it is).
void dispatch_group_notify(const dispatch_group_t& group, const dispatch_queue_t& queue, dispatch_block_t block);
// 0 when the group became empty, non-zero when the time-out passed first
// (the rule for time-outs: DispatchWaits.h).
long dispatch_group_wait(const dispatch_group_t& group, dispatch_time_t timeout);
