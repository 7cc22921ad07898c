/*
 * Hands out decoded video frames one at a time and turns the pump's end or error into the reader's
 * status. An output merely forwards to its reader, where next does the work. The time range and
 * the output must be set before startReading creates the pump; finishing, failing or cancelling
 * drops the pump, and the reader cannot be started again. No lock protects this state, so callers
 * must not use one reader from several threads at once.
 */
#include "platform/media/AVAssetReader.h"

#include "platform/media/MediaPump.h"

#include <algorithm>

std::shared_ptr<AVAssetReaderTrackOutput>
AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(const std::shared_ptr<AVAssetTrack>& track,
                                                                        const Value& outputSettings) {
    if (!track) return nullptr;
    return std::make_shared<AVAssetReaderTrackOutput>(track, outputSettings);
}

CMSampleBufferRef AVAssetReaderTrackOutput::copyNextSampleBuffer() {
    // Holding the reader for the call keeps it alive until next returns.
    auto reader = reader_.lock();
    return reader ? reader->next() : nullptr;
}

std::shared_ptr<AVAssetReader> AVAssetReader::assetReaderWithAssetError(const std::shared_ptr<AVAsset>& asset,
                                                                        std::shared_ptr<NSError>* error) {
    if (error) *error = nullptr;
    if (!asset) {
        if (error) *error = NSError::make(AVFoundationErrorDomain, AVErrorOperationNotAllowed, "No asset to read");
        return nullptr;
    }
    // This loads the asset if needed and so may block for the probe; loadError is meaningful only
    // afterwards.
    if (!asset->isPlayable()) {
        // Media that loaded but is not playable has no load error, hence the decode error as a
        // fallback.
        if (error)
            *error = asset->loadError() ? asset->loadError()
                                        : NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, "Cannot Decode");
        return nullptr;
    }
    return std::make_shared<AVAssetReader>(asset);
}

AVAssetReader::AVAssetReader(std::shared_ptr<AVAsset> asset)
    : asset_(std::move(asset)), timeRange_{kCMTimeZero, kCMTimePositiveInfinity} {}

AVAssetReader::~AVAssetReader() = default;

void AVAssetReader::setTimeRange(CMTimeRange range) {
    if (status_ != AVAssetReaderStatusUnknown || !CMTIME_IS_VALID(range.start)) return;
    timeRange_ = range;
}

bool AVAssetReader::canAddOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output) const {
    // A reader takes a single output, so a second one is refused.
    if (!output || status_ != AVAssetReaderStatusUnknown || !outputs_.empty()) return false;
    // An output serves one living reader at a time. Assets are compared by pointer, so a track
    // from another AVURLAsset of the same URL is refused.
    if (!output->reader_.expired() || output->track()->asset() != asset_) return false;
    if (std::string_view(output->track()->mediaType()) != AVMediaTypeVideo) return false;
    const Value& settings = output->outputSettings();
    if (settings.isNull()) return true;
    const Value& format = settings[kCVPixelBufferPixelFormatTypeKey];
    return format.isNull() || format.longLongValue() == kCVPixelFormatType_32BGRA;
}

void AVAssetReader::addOutput(const std::shared_ptr<AVAssetReaderTrackOutput>& output) {
    if (!canAddOutput(output)) return;
    // The reader owns its outputs, so the way back is weak to avoid a cycle.
    output->reader_ = weak_from_this();
    outputs_.push_back(output);
}

bool AVAssetReader::startReading() {
    if (status_ != AVAssetReaderStatusUnknown) return false;
    if (outputs_.empty()) {
        // This failure is final: adding an output afterwards is refused, because the status is no
        // longer unknown.
        fail("The reader has no output");
        return false;
    }
    status_ = AVAssetReaderStatusReading;
    // The pump learns only where to start; next applies the end of the range.
    pump_ = media_internal::makeVideoPump(asset_->URL()->absoluteString(), CMTimeGetSeconds(timeRange_.start));
    return true;
}

void AVAssetReader::cancelReading() {
    pump_.reset();
    // A reader that has completed or failed keeps that status.
    if (status_ == AVAssetReaderStatusReading || status_ == AVAssetReaderStatusUnknown)
        status_ = AVAssetReaderStatusCancelled;
}

// The reason is taken by value because its text comes from the pump, which is destroyed first.
void AVAssetReader::fail(std::string reason) {
    pump_.reset();
    status_ = AVAssetReaderStatusFailed;
    error_ = NSError::make(AVFoundationErrorDomain, AVErrorDecodeFailed, "Cannot Decode", std::move(reason));
}

CMSampleBufferRef AVAssetReader::next() {
    if (status_ != AVAssetReaderStatusReading || !pump_) return nullptr;
    std::optional<CMSampleBufferRef> frame = pump_->take();
    // No frame means the pump is through; failed() tells an error from the normal end.
    if (!frame) {
        if (pump_->failed()) fail(pump_->error());
        else {
            pump_.reset();
            status_ = AVAssetReaderStatusCompleted;
        }
        return nullptr;
    }
    const CMTime end = CMTimeRangeGetEnd(timeRange_);
    // The end is exclusive: for a range from 1 s lasting 2 s, a frame at 2.9 s is returned and one
    // at 3 s completes the reading. An invalid or infinite end sets no limit.
    if (CMTIME_IS_VALID(end) && !CMTIME_IS_POSITIVE_INFINITY(end) && (*frame)->presentationTimeStamp >= end) {
        pump_.reset();
        status_ = AVAssetReaderStatusCompleted;
        return nullptr;
    }
    return *frame;
}
