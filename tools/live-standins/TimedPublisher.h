// Publishes a live stream's segments on a timer, as a broadcast goes out:
// one more every period until all are out (then the stream is finished,
// and its playlists show the end tag) or stop() is called.
#pragma once

#include "tools/live-standins/LiveStream.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class TimedPublisher
{
public:
    TimedPublisher(LiveStream& stream, std::chrono::milliseconds period);
    ~TimedPublisher();
    TimedPublisher(const TimedPublisher&) = delete;
    TimedPublisher& operator=(const TimedPublisher&) = delete;

    // Ends the publishing (the stream is finished) and waits for it.
    void stop();

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::thread thread_; // last: it uses the members above
};
