#include "platform/net/HTTPOperationQueue.h"

#include "platform/net/HTTPOperation.h"

#include <algorithm>
#include <deque>

struct HTTPOperationQueue::State {
    long maxConcurrent = kDefaultMaxConcurrentOperationCount;
    std::vector<std::shared_ptr<HTTPOperation>> running;
    std::deque<std::shared_ptr<HTTPOperation>> waiting[3];  // by priority

    bool hasRoom() const { return maxConcurrent < 0 || static_cast<long>(running.size()) < maxConcurrent; }

    // Ends are reported on the main queue after the operation let go.
    static void watch(const std::shared_ptr<State>& state, const std::shared_ptr<HTTPOperation>& operation) {
        std::weak_ptr<State> weakState = state;
        std::weak_ptr<HTTPOperation> weakOperation = operation;
        operation->addEndObserver([weakState, weakOperation] {
            auto state = weakState.lock();
            auto operation = weakOperation.lock();
            if (!state || !operation) return;
            state->forget(operation.get());
            state->startWhatFits();
        });
    }

    void forget(const HTTPOperation* operation) {
        auto same = [operation](const auto& held) { return held.get() == operation; };
        std::erase_if(running, same);
        for (auto& list : waiting) std::erase_if(list, same);
    }

    void startWhatFits() {
        for (auto& list : waiting) {
            while (!list.empty() && hasRoom()) {
                std::shared_ptr<HTTPOperation> next = std::move(list.front());
                list.pop_front();
                if (next->isCancelled()) continue;
                running.push_back(next);
                next->start();
            }
        }
    }
};

HTTPOperationQueue::HTTPOperationQueue() : state_(std::make_shared<State>()) {}

HTTPOperationQueue::~HTTPOperationQueue() {
    // Waiting operations die with the queue; running ones go on.
    for (auto& list : state_->waiting)
        for (auto& operation : list) operation->cancel();
}

long HTTPOperationQueue::maxConcurrentOperationCount() const { return state_->maxConcurrent; }

void HTTPOperationQueue::setMaxConcurrentOperationCount(long count) {
    state_->maxConcurrent = count == -1 ? -1 : std::max(1L, count);
    state_->startWhatFits();
}

void HTTPOperationQueue::addOperation(const std::shared_ptr<HTTPOperation>& operation, HTTPQueuePriority priority) {
    if (!operation || operation->isFinished()) return;
    State::watch(state_, operation);
    if (operation->isStarted()) {
        state_->running.push_back(operation);
        return;
    }
    state_->waiting[static_cast<int>(priority)].push_back(operation);
    state_->startWhatFits();
}

void HTTPOperationQueue::cancelAllOperations() {
    for (const auto& operation : operations()) operation->cancel();
}

std::vector<std::shared_ptr<HTTPOperation>> HTTPOperationQueue::operations() const {
    std::vector<std::shared_ptr<HTTPOperation>> all = state_->running;
    for (const auto& list : state_->waiting) all.insert(all.end(), list.begin(), list.end());
    return all;
}

std::size_t HTTPOperationQueue::operationCount() const { return operations().size(); }
