// A decoder on a worker thread of its own, running ahead of its reader by a
// few items into a bounded queue. The reader takes items in order and waits
// for the next one with a bound (kPumpWait of real time); at the end, or
// after an error, take() answers nothing and the pump says which.
//
// Destroying the pump stops the worker, including a network read that is
// blocked, and joins it.
#pragma once

#include "platform/media/MediaDecoding.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace media_internal {

inline constexpr std::chrono::seconds kPumpWait{20};

template <typename Item>
class MediaPump {
public:
    // produce(item, error) answers Frame with an item, End or Error.
    template <typename Produce>
    MediaPump(std::size_t capacity, Produce produce);
    ~MediaPump();
    MediaPump(const MediaPump&) = delete;
    MediaPump& operator=(const MediaPump&) = delete;

    // The next item, waiting for it; nothing at the end or on error.
    std::optional<Item> take();
    // The next item without taking it.
    const Item* peek();
    bool failed() const;
    std::string error() const;
    const std::atomic<bool>* stopFlag() const { return &stop_; }

private:
    bool waitForItem(std::unique_lock<std::mutex>& lock);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable itemReady_;  // the reader waits on it
    std::condition_variable spaceFree_;  // the worker waits on it when the queue is full
    std::deque<Item> items_;
    bool finished_ = false;
    bool failed_ = false;
    std::string error_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

using VideoFrame = CMSampleBufferRef;

// A pump of BGRA frames of the URL's first video track from startSeconds.
std::unique_ptr<MediaPump<VideoFrame>> makeVideoPump(const std::string& url, double startSeconds);
// A pump of the first audio track's samples; it ends at once when the
// media has no audio.
std::unique_ptr<MediaPump<AudioChunk>> makeAudioPump(const std::string& url, double startSeconds);

}  // namespace media_internal
