/*
 * Probes a URL's media and caches the result behind a mutex. The asynchronous loader and the
 * synchronous getters both go through loadNow, which probes without the lock and passes the
 * outcome to store. The first outcome stored is final: from then on the status, info, tracks and
 * error stay as they are.
 */
#include "platform/media/AVAsset.h"

#include "platform/dispatch/DispatchQueue.h"

#include <cmath>

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURLOptions(const std::shared_ptr<NSURL>& url, const Value&) {
    if (!url) return nullptr;
    const std::string& scheme = url->scheme();
    if (scheme != "file" && scheme != "http" && scheme != "https") return nullptr;
    return std::make_shared<AVURLAsset>(url);
}

void AVAsset::store(bool ok, const media_internal::MediaInfo& info, const std::string& error) {
    std::lock_guard lock(mutex_);
    // Two threads can probe at once, because loadNow does not hold the mutex meanwhile. The later
    // result is dropped here, otherwise tracks_ would be filled twice.
    if (status_ == AVKeyValueStatusLoaded || status_ == AVKeyValueStatusFailed) return;
    info_ = info;
    if (ok) {
        status_ = AVKeyValueStatusLoaded;
        // Tracks refer back weakly, since a strong pointer would form a cycle with tracks_. A
        // track that outlives its asset gets nullptr from asset().
        for (const auto& track : info.tracks)
            tracks_.push_back(std::make_shared<AVAssetTrack>(weak_from_this(), track));
    } else {
        status_ = AVKeyValueStatusFailed;
        error_ = NSError::make(AVFoundationErrorDomain, AVErrorFileFormatNotRecognized, "Cannot Open", error);
    }
}

void AVAsset::loadNow() {
    {
        // The lock covers the check alone: status queries need not wait for the probe, and store
        // takes the same non-recursive mutex.
        std::lock_guard lock(mutex_);
        if (status_ == AVKeyValueStatusLoaded || status_ == AVKeyValueStatusFailed) return;
    }
    media_internal::MediaInfo info;
    std::string error;
    const bool ok = media_internal::probeMedia(url_->absoluteString(), info, error);
    store(ok, info, error);
}

void AVAsset::loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>&, Completion completion) {
    {
        std::lock_guard lock(mutex_);
        // Only an unknown status moves to loading, so asking again never takes back a finished
        // load; its completion is still called.
        if (status_ == AVKeyValueStatusUnknown) status_ = AVKeyValueStatusLoading;
    }
    // The block shares ownership of the asset, so the load finishes even if the caller lets go of
    // it.
    auto self = shared_from_this();
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [self, completion = std::move(completion)] {
                       self->loadNow();
                       if (completion) completion();
                   });
}

AVKeyValueStatus AVAsset::statusOfValueForKeyError(std::string_view key, std::shared_ptr<NSError>* error) const {
    std::lock_guard lock(mutex_);
    if (error) *error = nullptr;
    // The three known keys share one status; any other key fails whatever the state of the load.
    if (key != "playable" && key != "tracks" && key != "duration") {
        if (error)
            *error = NSError::make(AVFoundationErrorDomain, AVErrorOperationNotAllowed,
                                   "The key \"" + std::string(key) + "\" is not known");
        return AVKeyValueStatusFailed;
    }
    if (status_ == AVKeyValueStatusFailed && error) *error = error_;
    return status_;
}

bool AVAsset::isPlayable() {
    loadNow();
    std::lock_guard lock(mutex_);
    return status_ == AVKeyValueStatusLoaded && info_.playable;
}

CMTime AVAsset::duration() {
    loadNow();
    std::lock_guard lock(mutex_);
    if (status_ != AVKeyValueStatusLoaded) return kCMTimeInvalid;
    // Seconds become whole microseconds by rounding: 2.5 s is 2500000 / 1000000.
    return CMTimeMake(std::llround(info_.duration * 1e6), 1000000);
}

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracks() {
    loadNow();
    std::lock_guard lock(mutex_);
    return tracks_;
}

std::vector<std::shared_ptr<AVAssetTrack>> AVAsset::tracksWithMediaType(AVMediaTypeString type) {
    std::vector<std::shared_ptr<AVAssetTrack>> found;
    for (auto& track : tracks())
        if (std::string_view(track->mediaType()) == type) found.push_back(track);
    return found;
}

std::shared_ptr<NSError> AVAsset::loadError() const {
    std::lock_guard lock(mutex_);
    return error_;
}
