/*
 * Gives the video frame due at an item time by pulling samples from a decoding pump until the next
 * one lies in the future. Both public queries go through advanceTo, which starts the pump when
 * first needed and restarts it when the time jumps. Seeking, attaching and detaching just drop the
 * pump and the current frame.
 */
#include "platform/media/AVPlayerItemVideoOutput.h"

#include "platform/media/AVAssetReader.h"
#include "platform/media/MediaPump.h"

namespace {

// Further ahead than this, starting again at the time beats decoding the way there.
constexpr double kRestartAhead = 2.0;
// In seconds: a frame up to a microsecond after the asked time still counts as due, which absorbs
// rounding in double times.
constexpr double kSlack = 1e-6;

double seconds(const CMSampleBufferRef& sample) { return CMTimeGetSeconds(sample->presentationTimeStamp); }

}  // namespace

std::shared_ptr<AVPlayerItemVideoOutput>
AVPlayerItemVideoOutput::initWithPixelBufferAttributes(const Value& attributes) {
    if (!attributes.isNull()) {
        const Value& format = attributes[kCVPixelBufferPixelFormatTypeKey];
        if (!format.isNull() && format.longLongValue() != kCVPixelFormatType_32BGRA) return nullptr;
    }
    return std::make_shared<AVPlayerItemVideoOutput>();
}

AVPlayerItemVideoOutput::AVPlayerItemVideoOutput() = default;
AVPlayerItemVideoOutput::~AVPlayerItemVideoOutput() = default;

void AVPlayerItemVideoOutput::attachedToItem(const std::shared_ptr<AVPlayerItem>& item) {
    item_ = item;
    itemDidSeek();
}

void AVPlayerItemVideoOutput::detachedFromItem() {
    item_.reset();
    itemDidSeek();
}

// lastGiven_ stays. Frames are told apart by pointer, and holding the old sample keeps its address
// from being reused by a new one.
void AVPlayerItemVideoOutput::itemDidSeek() {
    pump_.reset();
    latest_ = nullptr;
}

void AVPlayerItemVideoOutput::advanceTo(double time) {
    auto item = item_.lock();
    if (!item) return;
    const bool behind = latest_ && time + kSlack < seconds(latest_);
    const bool farAhead = latest_ && time - seconds(latest_) > kRestartAhead;
    // With the latest frame at 5.0 s, asking for 4.9 or 7.5 restarts, while 5.5 decodes on. Before
    // any frame has come, the time is compared with where the pump started.
    if (!pump_ || behind || farAhead || (!latest_ && time + kSlack < pumpStart_)) {
        pump_ = media_internal::makeVideoPump(item->asset()->URL()->absoluteString(), time);
        pumpStart_ = time;
        latest_ = nullptr;
    }
    // Frames passed over are dropped: with 1.00, 1.04 and 1.08 waiting and 1.05 asked for, 1.04 is
    // kept and 1.08 stays in the pump.
    while (const CMSampleBufferRef* next = pump_->peek()) {
        if (seconds(*next) > time + kSlack) break;
        latest_ = *pump_->take();
    }
    decodeError_ = pump_->failed() ? pump_->error() : std::string();
}

// Advances the decoding but does not mark the frame as given, so the answer stays true until a
// copy is made.
bool AVPlayerItemVideoOutput::hasNewPixelBufferForItemTime(CMTime itemTime) {
    if (!CMTIME_IS_VALID(itemTime)) return false;
    advanceTo(CMTimeGetSeconds(itemTime));
    return latest_ && latest_ != lastGiven_;
}

CVPixelBufferRef AVPlayerItemVideoOutput::copyPixelBufferForItemTimeItemTimeForDisplay(CMTime itemTime,
                                                                                       CMTime* displayTime) {
    // Set first so that each early return leaves an invalid time.
    if (displayTime) *displayTime = kCMTimeInvalid;
    if (!CMTIME_IS_VALID(itemTime)) return nullptr;
    advanceTo(CMTimeGetSeconds(itemTime));
    if (!latest_) return nullptr;
    lastGiven_ = latest_;
    if (displayTime) *displayTime = latest_->presentationTimeStamp;
    return latest_->imageBuffer;
}
