// AVAssetReader: reads an asset's samples in order, from the start of its
// time range to its end, through the outputs added before reading starts.
// The track output of a video track gives 32-bit BGRA frames, decoded on a
// worker ahead of the caller; copyNextSampleBuffer waits for the next one.
// The status moves to completed after the last sample, and to failed, with
// the error, when the media cannot be read or decoded.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/foundation/Value.h"
#include "platform/media/AVAsset.h"
#include "platform/media/CVPixelBuffer.h"

#include <memory>
#include <vector>

enum AVAssetReaderStatus : long {
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading = 1,
    AVAssetReaderStatusCompleted = 2,
    AVAssetReaderStatusFailed = 3,
    AVAssetReaderStatusCancelled = 4,
};

// The output-settings key of the pixel format.
inline constexpr const char* kCVPixelBufferPixelFormatTypeKey = "PixelFormatType";

class AVAssetReader;
namespace media_internal {
template <typename Item>
class MediaPump;
}

class AVAssetReaderTrackOutput {
public:
    // Settings: null (BGRA) or a dictionary whose kCVPixelBufferPixelFormatTypeKey
    // is kCVPixelFormatType_32BGRA; a reader refuses other settings.
    static std::shared_ptr<AVAssetReaderTrackOutput>
    assetReaderTrackOutputWithTrackOutputSettings(const std::shared_ptr<AVAssetTrack>& track,
                                                  const Value& outputSettings);

    const std::shared_ptr<AVAssetTrack>& track() const { return track_; }
    const Value& outputSettings() const { return settings_; }
    bool alwaysCopiesSampleData() const { return alwaysCopies_; }
    void setAlwaysCopiesSampleData(bool copies) { alwaysCopies_ = copies; }

    // The next frame, or nullptr at the end, on failure, or when not reading.
    CMSampleBufferRef copyNextSampleBuffer();

    AVAssetReaderTrackOutput(std::shared_ptr<AVAssetTrack> track, Value settings)
        : track_(std::move(track)), settings_(std::move(settings)) {}

private:
    friend class AVAssetReader;
    std::shared_ptr<AVAssetTrack> track_;
    Value settings_;
    bool alwaysCopies_ = true;
    std::weak_ptr<AVAssetReader> reader_;
};

class AVAssetReader : public std::enable_shared_from_this<AVAssetReader> {
public:
    // nullptr, with the error, for a null asset or one that cannot be loaded.
    static std::shared_ptr<AVAssetReader> assetReaderWithAssetError(const std::shared_ptr<AVAsset>& asset,
                                                                    std::shared_ptr<NSError>* error);
    ~AVAssetReader();

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }
    CMTimeRange timeRange() const { return timeRange_; }
    // Only before reading starts.
    void setTimeRange(CMTimeRange range);

    bool canAddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output) const;
    void addOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output);
    const std::vector<std::shared_ptr<AVAssetReaderTrackOutput>>& outputs() const { return outputs_; }

    bool startReading();
    void cancelReading();
    AVAssetReaderStatus status() const { return status_; }
    const std::shared_ptr<NSError>& error() const { return error_; }

    explicit AVAssetReader(std::shared_ptr<AVAsset> asset);

private:
    friend class AVAssetReaderTrackOutput;
    CMSampleBufferRef next();
    void fail(std::string reason);

    std::shared_ptr<AVAsset> asset_;
    CMTimeRange timeRange_;
    std::vector<std::shared_ptr<AVAssetReaderTrackOutput>> outputs_;
    AVAssetReaderStatus status_ = AVAssetReaderStatusUnknown;
    std::shared_ptr<NSError> error_;
    std::unique_ptr<media_internal::MediaPump<CMSampleBufferRef>> pump_;
};
