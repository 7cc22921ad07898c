// Dispatch timer sources: a timer of the seam's clock whose event handler
// runs on the source's queue.
//
// A source starts suspended; dispatch_resume starts it. The main run loop's
// timer list keeps the time and hands each firing to the queue. A source's
// handler never runs twice at once: firings that come while it runs are
// folded into one more run. Once dispatch_source_cancel has returned, no
// firing starts the handler again; a run that had already begun finishes.
#pragma once

#include "platform/dispatch/DispatchQueue.h"

#include <cstdint>
#include <memory>

class DispatchSource;
using dispatch_source_t = std::shared_ptr<DispatchSource>;

// The kinds of source; timers are the only kind made here.
enum class DispatchSourceKind { Timer };
using dispatch_source_type_t = DispatchSourceKind;
inline constexpr dispatch_source_type_t DISPATCH_SOURCE_TYPE_TIMER = DispatchSourceKind::Timer;

// handle and mask must be 0 for a timer.
dispatch_source_t dispatch_source_create(dispatch_source_type_t type, std::uintptr_t handle, unsigned long mask,
                                         const dispatch_queue_t& queue);
// First firing at start (DISPATCH_TIME_NOW: at once; FOREVER: never), then
// every interval nanoseconds; an interval of 0 or DISPATCH_TIME_FOREVER
// fires once. Leeway is accepted and not used: firings are on time.
void dispatch_source_set_timer(const dispatch_source_t& source, dispatch_time_t start, std::uint64_t interval,
                               std::uint64_t leeway);
void dispatch_source_set_event_handler(const dispatch_source_t& source, dispatch_block_t handler);
// Resuming a source that is not suspended is reported and changes nothing.
void dispatch_resume(const dispatch_source_t& source);
void dispatch_source_cancel(const dispatch_source_t& source);
