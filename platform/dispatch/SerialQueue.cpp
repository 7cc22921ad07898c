// A serial queue runs its blocks one at a time, in order, on a thread of its
// own named after the queue (cut to what Linux keeps). A thread per queue
// keeps a block that waits on another queue from starving the shared pool.
#include "platform/dispatch/DispatchInternal.h"
#include "platform/dispatch/DispatchQueueKinds.h"
#include "platform/dispatch/MainLoop.h"
#include "platform/system/ThreadName.h"

namespace dispatch_internal {

SerialQueue::SerialQueue(std::string label) : DispatchQueue(label), state_(std::make_shared<State>()) {
    state_->label = std::move(label);
}

SerialQueue::~SerialQueue() {
    std::lock_guard lock(state_->mutex);
    state_->quit = true;
    state_->changed.notify_all();
    // The worker finishes what is queued, then ends on its own; joining here
    // could hang a caller that is itself awaited by that work.
    if (state_->worker.joinable()) state_->worker.detach();
}

void SerialQueue::pushLocked(Item item) {
    state_->items.push_back(std::move(item));
    if (!state_->worker.joinable()) state_->worker = std::thread(workerMain, state_);
    state_->changed.notify_all();
}

void SerialQueue::async(dispatch_block_t block) {
    MainLoop::shared().backgroundWorkBegan();
    std::lock_guard lock(state_->mutex);
    pushLocked(Item{std::move(block), nullptr});
}

void SerialQueue::sync(const dispatch_block_t& block) {
    if (isHoldingQueue(state_.get())) {
        reportMisuse("dispatch_sync onto the serial queue \"%s\" from a block running on it "
                     "would deadlock; the block was not run",
                     label().c_str());
        return;
    }
    auto turn = std::make_shared<SyncTurn>();
    {
        std::unique_lock lock(state_->mutex);
        pushLocked(Item{nullptr, turn});
        state_->changed.wait(lock, [&] { return turn->granted; });
    }
    enterQueue(state_.get());
    block();
    leaveQueue(state_.get());
    std::lock_guard lock(state_->mutex);
    turn->done = true;
    state_->changed.notify_all();
}

void SerialQueue::workerMain(std::shared_ptr<State> state) {
    SetCurrentThreadName(state->label.empty() ? "velora.serial" : state->label.c_str());
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return !state->items.empty() || state->quit; });
        if (state->items.empty()) return;  // asked to quit, and nothing left
        Item item = std::move(state->items.front());
        state->items.pop_front();
        if (item.turn) {
            item.turn->granted = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return item.turn->done; });
            continue;
        }
        lock.unlock();
        enterQueue(state.get());
        item.block();
        leaveQueue(state.get());
        item.block = nullptr;  // captures die before the work counts as done
        MainLoop::shared().backgroundWorkEnded();
        lock.lock();
    }
}

}  // namespace dispatch_internal
