// AVURLAsset: the media at a URL (a file, or http and https), its tracks
// and duration, loaded once: asynchronously with
// loadValuesAsynchronouslyForKeysCompletionHandler (the probe runs on a
// global queue and the completion is called there, as on the device), or on
// the first synchronous read of a property.
#pragma once

#include "platform/foundation/AVMediaTypes.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/Value.h"
#include "platform/media/CMTime.h"
#include "platform/media/MediaDecoding.h"
#include "platform/media/PreferredTransform.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

enum AVKeyValueStatus : long {
    AVKeyValueStatusUnknown = 0,
    AVKeyValueStatusLoading = 1,
    AVKeyValueStatusLoaded = 2,
    AVKeyValueStatusFailed = 3,
    AVKeyValueStatusCancelled = 4,
};

// AVFoundation's error domain and the codes this layer gives.
inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
inline constexpr long AVErrorFileFormatNotRecognized = -11828;
inline constexpr long AVErrorDecodeFailed = -11821;
inline constexpr long AVErrorOperationNotAllowed = -11862;

struct CGSizeValue {
    double width = 0;
    double height = 0;
};

class AVAsset;

class AVAssetTrack {
public:
    AVAssetTrack(std::weak_ptr<AVAsset> asset, media_internal::TrackInfo info)
        : asset_(std::move(asset)), info_(info) {}
    int trackID() const { return info_.trackID; }
    AVMediaTypeString mediaType() const { return info_.video ? AVMediaTypeVideo : AVMediaTypeAudio; }
    // Pixels of a video track as they are stored (before the preferred
    // transform); zero for audio.
    CGSizeValue naturalSize() const { return {double(info_.width), double(info_.height)}; }
    // The track's display matrix as the file gives it; the identity when
    // it gives none.
    CGAffineTransformValue preferredTransform() const {
        const double* t = info_.transform;
        return {t[0], t[1], t[2], t[3], t[4], t[5]};
    }
    float nominalFrameRate() const { return static_cast<float>(info_.frameRate); }
    std::shared_ptr<AVAsset> asset() const { return asset_.lock(); }

private:
    std::weak_ptr<AVAsset> asset_;
    media_internal::TrackInfo info_;
};

class AVAsset : public std::enable_shared_from_this<AVAsset> {
public:
    using Completion = std::function<void()>;

    // The keys a probe answers: "playable", "tracks", "duration".
    void loadValuesAsynchronouslyForKeysCompletionHandler(const std::vector<std::string>& keys, Completion completion);
    AVKeyValueStatus statusOfValueForKeyError(std::string_view key, std::shared_ptr<NSError>* error) const;

    bool isPlayable();
    // An invalid time until loaded and for media that failed.
    CMTime duration();
    std::vector<std::shared_ptr<AVAssetTrack>> tracks();
    std::vector<std::shared_ptr<AVAssetTrack>> tracksWithMediaType(AVMediaTypeString type);

    const std::shared_ptr<NSURL>& URL() const { return url_; }
    // The error of a failed load; nullptr otherwise.
    std::shared_ptr<NSError> loadError() const;

    explicit AVAsset(std::shared_ptr<NSURL> url) : url_(std::move(url)) {}
    virtual ~AVAsset() = default;

private:
    void loadNow();
    void store(bool ok, const media_internal::MediaInfo& info, const std::string& error);

    const std::shared_ptr<NSURL> url_;
    mutable std::mutex mutex_;
    AVKeyValueStatus status_ = AVKeyValueStatusUnknown;
    media_internal::MediaInfo info_;
    std::shared_ptr<NSError> error_;
    std::vector<std::shared_ptr<AVAssetTrack>> tracks_;
};

class AVURLAsset final : public AVAsset {
public:
    // nullptr for a URL that is null or not file, http or https; options
    // are not used.
    static std::shared_ptr<AVURLAsset> URLAssetWithURLOptions(const std::shared_ptr<NSURL>& url,
                                                              const Value& options = Value());
    using AVAsset::AVAsset;
};
