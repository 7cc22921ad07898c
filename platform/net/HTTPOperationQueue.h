// HTTPOperationQueue: starts operations in priority order, at most so many
// at a time, and cancels them together. The download list runs one file at
// a time; the image cache runs a few downloads, low-priority ones last.
//
// Main thread only. The queue holds its operations until they end; one
// that is cancelled, or still waiting when the queue goes away, never
// starts and calls nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class HTTPOperation;

enum class HTTPQueuePriority { high, normal, low };

class HTTPOperationQueue {
public:
    // No limit.
    static constexpr long kDefaultMaxConcurrentOperationCount = -1;

    HTTPOperationQueue();
    ~HTTPOperationQueue();
    HTTPOperationQueue(const HTTPOperationQueue&) = delete;
    HTTPOperationQueue& operator=(const HTTPOperationQueue&) = delete;

    long maxConcurrentOperationCount() const;
    // Zero or less than -1 counts as 1; -1 is no limit.
    void setMaxConcurrentOperationCount(long count);

    // An operation that has already started is only kept and counted.
    void addOperation(const std::shared_ptr<HTTPOperation>& operation,
                      HTTPQueuePriority priority = HTTPQueuePriority::normal);
    void cancelAllOperations();

    // Running ones first, then the waiting ones in the order they will start.
    std::vector<std::shared_ptr<HTTPOperation>> operations() const;
    std::size_t operationCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
