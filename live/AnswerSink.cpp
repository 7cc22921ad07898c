#include "live/AnswerSink.h"

bool AnswerSink::push(std::string piece, std::chrono::steady_clock::time_point deadline) {
    {
        std::unique_lock lock(mutex_);
        if (!room_.wait_until(lock, deadline, [&] { return cancelled_ || unsent_ < kUnsentLimit; })) return false;
        if (cancelled_) return false;
        unsent_ += piece.size();
        pieces_.push_back(std::move(piece));
    }
    notify_();
    return true;
}

void AnswerSink::finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    notify_();
}

void AnswerSink::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    room_.notify_all();
}

bool AnswerSink::cancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool AnswerSink::take(std::deque<std::string>& out) {
    std::lock_guard lock(mutex_);
    while (!pieces_.empty()) {
        out.push_back(std::move(pieces_.front()));
        pieces_.pop_front();
    }
    // Counted as sent once handed over: the loop's own queue holds them now
    // and is bounded the same way because the loop takes only when it has
    // sent what it held.
    unsent_ = 0;
    room_.notify_all();
    return finished_;
}
