// The three kinds of queue behind dispatch_queue_t.
#pragma once

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/WorkerPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    const std::string& label() const { return label_; }
    virtual bool isMain() const { return false; }
    virtual void async(dispatch_block_t block) = 0;
    virtual void sync(const dispatch_block_t& block) = 0;

protected:
    explicit DispatchQueue(std::string label) : label_(std::move(label)) {}

private:
    std::string label_;
};

namespace dispatch_internal {

class MainQueue final : public DispatchQueue {
public:
    MainQueue() : DispatchQueue("velora.main") {}
    bool isMain() const override { return true; }
    void async(dispatch_block_t block) override;
    void sync(const dispatch_block_t& block) override;
};

class GlobalQueue final : public DispatchQueue {
public:
    GlobalQueue(std::string label, PoolPriority priority) : DispatchQueue(std::move(label)), priority_(priority) {}
    void async(dispatch_block_t block) override;
    void sync(const dispatch_block_t& block) override;

private:
    PoolPriority priority_;
};

class SerialQueue final : public DispatchQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;
    void async(dispatch_block_t block) override;
    void sync(const dispatch_block_t& block) override;

private:
    // A dispatch_sync waiting in line: the worker grants the turn and waits
    // until the caller has run its block on its own thread.
    struct SyncTurn {
        bool granted = false;
        bool done = false;
    };
    struct Item {
        dispatch_block_t block;
        std::shared_ptr<SyncTurn> turn;
    };
    // Shared with the worker thread, which may outlive the queue handle
    // while it finishes the queued work.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Item> items;
        bool quit = false;
        std::thread worker;
        std::string label;
    };

    void pushLocked(Item item);
    static void workerMain(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}  // namespace dispatch_internal
