/*
 * Runs a decoder on a worker thread that fills a bounded queue, from which one reader takes items
 * in order. The queue, the end and error state and both condition variables work under one mutex;
 * the stop flag is also read by the decoder outside it. The two factories wrap a video or an audio
 * decoder in the callable that the worker repeats until it ends, fails or is stopped.
 */
#include "platform/media/MediaPump.h"

#include "platform/system/ThreadName.h"

namespace media_internal {

template <typename Item>
template <typename Produce>
MediaPump<Item>::MediaPump(std::size_t capacity, Produce produce) : capacity_(capacity < 1 ? 1 : capacity) {
    // The thread starts in the constructor's body, when the members it uses are already
    // initialised. The lambda is mutable because produce changes its own captured state between
    // calls.
    worker_ = std::thread([this, produce = std::move(produce)]() mutable {
        SetCurrentThreadName("MediaDecode");
        for (;;) {
            Item item{};
            std::string error;
            // Decoding happens without the lock, so the reader can take queued items meanwhile.
            // The stop flag goes along so that a long open can be given up.
            const DecodeResult result = produce(item, error, &stop_);
            std::unique_lock lock(mutex_);
            // An item finished after the stop is dropped, and an error that comes with the stop is
            // not counted as a failure.
            if (result != DecodeResult::Frame || stop_) {
                finished_ = true;
                failed_ = result == DecodeResult::Error && !stop_;
                error_ = std::move(error);
                lock.unlock();
                itemReady_.notify_all();
                return;
            }
            items_.push_back(std::move(item));
            // The reader is woken once the lock is free, so that it does
            // not wake only to wait for the lock again.
            if (items_.size() < capacity_) {
                lock.unlock();
                itemReady_.notify_all();
                continue;
            }
            // The queue is full here, and the wait below releases the lock. With a capacity of 4,
            // the fourth item puts the worker to sleep until a take() brings the size down to 3.
            itemReady_.notify_all();
            spaceFree_.wait(lock, [this] { return stop_ || items_.size() < capacity_; });
            if (stop_) return;
        }
    });
}

template <typename Item>
MediaPump<Item>::~MediaPump() {
    {
        std::lock_guard lock(mutex_);
        // Although the flag is atomic, it is set under the mutex: otherwise the worker could test
        // its wait condition, miss the notification and sleep on, and the join would never return.
        stop_ = true;
    }
    itemReady_.notify_all();
    spaceFree_.notify_all();
    worker_.join();
}

template <typename Item>
bool MediaPump<Item>::waitForItem(std::unique_lock<std::mutex>& lock) {
    // A wait that runs out is recorded as a failure, so later calls on an empty queue return at
    // once instead of waiting the full time again.
    const bool ready = itemReady_.wait_for(lock, kPumpWait, [this] { return !items_.empty() || finished_; });
    if (!ready && !finished_) {
        finished_ = true;
        failed_ = true;
        error_ = "The media stopped arriving";
    }
    // Queued items outlive the end: with three left when the decoder finishes, three more calls to
    // take() succeed before one answers nothing.
    return !items_.empty();
}

template <typename Item>
std::optional<Item> MediaPump<Item>::take() {
    std::unique_lock lock(mutex_);
    if (!waitForItem(lock)) return std::nullopt;
    Item item = std::move(items_.front());
    items_.pop_front();
    lock.unlock();
    spaceFree_.notify_one();
    return item;
}

template <typename Item>
const Item* MediaPump<Item>::peek() {
    // The pointer is used after the lock is gone. That holds because push_back on a deque leaves
    // references to its elements valid; it ends with the next take(), so only the one reader may
    // call either.
    std::unique_lock lock(mutex_);
    return waitForItem(lock) ? &items_.front() : nullptr;
}

template <typename Item>
bool MediaPump<Item>::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

template <typename Item>
std::string MediaPump<Item>::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::unique_ptr<MediaPump<VideoFrame>> makeVideoPump(const std::string& url, double startSeconds) {
    auto decoder = std::make_shared<VideoDecoder>();
    bool opened = false;
    return std::make_unique<MediaPump<VideoFrame>>(
        4, [decoder, url, startSeconds, opened](VideoFrame& frame, std::string& error,
                                                const std::atomic<bool>* stop) mutable {
            // The media is opened on the worker at the first call, so the factory returns without
            // waiting for the network, and an open that fails shows up as the pump's error.
            if (!opened) {
                if (!decoder->open(url, startSeconds, error, stop)) return DecodeResult::Error;
                opened = true;
            }
            return decoder->next(frame, error);
        });
}

std::unique_ptr<MediaPump<AudioChunk>> makeAudioPump(const std::string& url, double startSeconds) {
    auto decoder = std::make_shared<AudioDecoder>();
    bool opened = false;
    return std::make_unique<MediaPump<AudioChunk>>(
        16, [decoder, url, startSeconds, opened](AudioChunk& chunk, std::string& error,
                                                 const std::atomic<bool>* stop) mutable {
            if (!opened) {
                // No audio track is an empty track, not a failure.
                if (!decoder->open(url, startSeconds, error, stop))
                    return error.empty() ? DecodeResult::End : DecodeResult::Error;
                opened = true;
            }
            return decoder->next(chunk, error);
        });
}

// The member bodies live in this file, so another item type needs its own line here. The
// constructor is a template of its own and is instantiated by the factories above.
template class MediaPump<VideoFrame>;
template class MediaPump<AudioChunk>;

}  // namespace media_internal
