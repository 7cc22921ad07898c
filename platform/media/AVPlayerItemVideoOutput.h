// AVPlayerItemVideoOutput: the frames of the item it is added to, sampled
// at an item time: the latest frame whose presentation time is at or before
// it. A worker decodes ahead from the item's position; a seek or a time
// behind the last frame (or far ahead of it) starts decoding afresh there.
// Frames are 32-bit BGRA pixel buffers.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/CVPixelBuffer.h"

#include <memory>

namespace media_internal {
template <typename Item>
class MediaPump;
}

class AVPlayerItemVideoOutput final : public AVPlayerItemOutput {
public:
    // Attributes: null or a dictionary asking kCVPixelBufferPixelFormatTypeKey
    // for BGRA; other formats answer nullptr.
    static std::shared_ptr<AVPlayerItemVideoOutput> initWithPixelBufferAttributes(const Value& attributes);
    ~AVPlayerItemVideoOutput() override;

    // Whether copying at the time would give a frame not given before.
    bool hasNewPixelBufferForItemTime(CMTime itemTime);
    // The latest frame at or before the time, or nullptr when there is none
    // (no item, nothing decoded yet, or the media failed). displayTime gets
    // the frame's presentation time.
    CVPixelBufferRef copyPixelBufferForItemTimeItemTimeForDisplay(CMTime itemTime, CMTime* displayTime);
    // Why the last copy found nothing because decoding failed; empty otherwise.
    const std::string& decodeError() const { return decodeError_; }

    AVPlayerItemVideoOutput();

protected:
    void attachedToItem(const std::shared_ptr<AVPlayerItem>& item) override;
    void detachedFromItem() override;
    void itemDidSeek() override;

private:
    void advanceTo(double seconds);

    std::weak_ptr<AVPlayerItem> item_;
    std::unique_ptr<media_internal::MediaPump<CMSampleBufferRef>> pump_;
    double pumpStart_ = 0;
    CMSampleBufferRef latest_;
    CMSampleBufferRef lastGiven_;
    std::string decodeError_;
};
