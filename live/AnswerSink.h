// The hand-over between a worker that fetches an answer and the server's
// loop that sends it: the worker appends pieces (waiting while too much is
// unsent), the loop takes them as the player's socket accepts them. Either
// side can give up: the loop cancels when the player is gone or too slow,
// the worker finishes (with or without success) when the upstream ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

class AnswerSink {
public:
    static constexpr size_t kUnsentLimit = 512 * 1024;

    // notify: called (from the worker) when there is something new to send.
    explicit AnswerSink(std::function<void()> notify) : notify_(std::move(notify)) {}

    // Appends a piece; waits while kUnsentLimit bytes are unsent. False once
    // cancelled or when the player took nothing before the deadline.
    bool push(std::string piece, std::chrono::steady_clock::time_point deadline);
    // No more pieces follow.
    void finish();
    void cancel();
    bool cancelled();

    // Loop side: moves the unsent pieces into out; true when the worker has
    // finished and nothing is left after them.
    bool take(std::deque<std::string>& out);

private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> pieces_;
    size_t unsent_ = 0;
    bool finished_ = false;
    bool cancelled_ = false;
    std::function<void()> notify_;
};
