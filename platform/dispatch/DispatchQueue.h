// Dispatch queues: the main queue (work run by the main run loop, in order),
// the global queues (one shared thread pool, four priorities) and serial
// queues created by name, each with a thread of its own.
//
// dispatch_sync onto the queue the caller is already running on could never
// start; it is reported on standard error and the block is not run, instead
// of hanging the process.
#pragma once

#include "platform/dispatch/DispatchTime.h"

#include <cstdint>
#include <functional>
#include <memory>

class DispatchQueue;
using dispatch_queue_t = std::shared_ptr<DispatchQueue>;
using dispatch_block_t = std::function<void()>;

struct DispatchQueueAttributes;
using dispatch_queue_attr_t = const DispatchQueueAttributes*;
inline constexpr dispatch_queue_attr_t DISPATCH_QUEUE_SERIAL = nullptr;

inline constexpr long DISPATCH_QUEUE_PRIORITY_HIGH = 2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_DEFAULT = 0;
inline constexpr long DISPATCH_QUEUE_PRIORITY_LOW = -2;
inline constexpr long DISPATCH_QUEUE_PRIORITY_BACKGROUND = INT16_MIN;

dispatch_queue_t dispatch_get_main_queue();
// One of the four priorities above (flags: 0); anything else is reported and
// answers nullptr.
dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags);
// A new serial queue; only DISPATCH_QUEUE_SERIAL (nullptr) is known.
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);
const char* dispatch_queue_get_label(const dispatch_queue_t& queue);

void dispatch_async(const dispatch_queue_t& queue, dispatch_block_t block);
// Runs the block on the queue and returns when it has run. On a global queue
// it runs on the caller's thread at once; on a serial queue on the caller's
// thread when the queue's turn comes; on the main queue on the main thread.
void dispatch_sync(const dispatch_queue_t& queue, const dispatch_block_t& block);
// Submits the block to the queue at the given time of the seam's clock. The
// main run loop's timer list keeps the time; for the main queue the block
// runs straight from that timer, in due order with every other timer.
void dispatch_after(dispatch_time_t when, const dispatch_queue_t& queue, dispatch_block_t block);
