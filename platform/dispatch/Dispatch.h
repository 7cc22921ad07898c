// Everything of the dispatch shapes in one include: queues, dispatch_after,
// once, groups, semaphores and timer sources.
#pragma once

#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchOnce.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/dispatch/DispatchTime.h"
