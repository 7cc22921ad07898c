/*
 * Turns a camera's file or live source into timed sample buffers. An input settles the fallback
 * frame rate once, when it is made; startRunning then picks the frame duration, sets up a Feed if
 * none is left from an earlier run, and starts a timer on the output's queue. The timer's handler
 * takes a frame from the Feed under its mutex, moves the camera's time on and calls the delegate.
 * Stopping drops the timer but keeps the Feed, so a restart carries on from the same camera time;
 * removing the input drops the Feed too.
 */
#include "platform/media/AVCaptureSession.h"

#include "platform/media/AVAsset.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/MediaDecoding.h"
#include "platform/media/MediaLog.h"
#include "platform/media/MediaPump.h"

#include <mutex>

namespace {

const AVCaptureSessionPreset* const kKnownPresets[] = {&AVCaptureSessionPreset352x288, &AVCaptureSessionPreset640x480,
                                                       &AVCaptureSessionPreset1280x720,
                                                       &AVCaptureSessionPreset1920x1080, &AVCaptureSessionPresetHigh};

bool isKnownPreset(const AVCaptureSessionPreset& preset) {
    for (const auto* known : kKnownPresets)
        if (*known == preset) return true;
    return false;
}

constexpr double kDefaultCaptureRate = 30;

}  // namespace

std::shared_ptr<AVCaptureDeviceInput>
AVCaptureDeviceInput::deviceInputWithDeviceError(const std::shared_ptr<AVCaptureDevice>& device,
                                                 std::shared_ptr<NSError>* error) {
    // Cleared first, so that an error left from an earlier call is not taken for this one's.
    if (error) *error = nullptr;
    if (!device) {
        if (error) *error = NSError::make(AVFoundationErrorDomain, AVErrorOperationNotAllowed, "No capture device");
        return nullptr;
    }
    // A live source is never probed, so its videoPath does not matter here. The rate must end up
    // positive because startRunning may divide by it.
    if (device->liveFrames())
        return std::make_shared<AVCaptureDeviceInput>(device, device->liveFrameRate() > 0 ? device->liveFrameRate()
                                                                                          : kDefaultCaptureRate);
    media_internal::MediaInfo info;
    std::string why;
    bool hasVideo = false;
    double rate = 0;
    if (media_internal::probeMedia(media_internal::ffmpegLocation(device->videoPath()), info, why)) {
        // The first video track decides the rate; later ones are not looked at.
        for (const auto& track : info.tracks)
            if (track.video) {
                hasVideo = true;
                rate = track.frameRate;
                break;
            }
    }
    if (!hasVideo) {
        if (error)
            *error = NSError::make(AVFoundationErrorDomain, AVErrorFileFormatNotRecognized,
                                   "Cannot Open " + device->localizedName(), why);
        return nullptr;
    }
    return std::make_shared<AVCaptureDeviceInput>(device, rate > 0 ? rate : kDefaultCaptureRate);
}

// The delegate is looked up at every frame, so a new one gets the next frame, but startRunning
// reads the queue once, so a new queue counts from the next start.
void AVCaptureVideoDataOutput::setSampleBufferDelegateQueue(
    const std::shared_ptr<AVCaptureVideoDataOutputSampleBufferDelegate>& delegate, dispatch_queue_t queue) {
    delegate_ = delegate;
    queue_ = std::move(queue);
}

// The camera's picture: the file's frames against the camera's own time.
// Guarded by its mutex, since the delegate queue may be any queue.
struct AVCaptureSession::Feed {
    std::mutex mutex;
    std::string path;
    std::function<CVPixelBufferRef()> live;  // in place of the file when set
    std::unique_ptr<media_internal::MediaPump<media_internal::VideoFrame>> pump;
    double cameraTime = 0;  // seconds the camera has been running
    // Grows by passEnd at each restart of the file: after one pass of a 2 second file it is 2, and
    // the frame at file time 0.5 is due at camera time 2.5.
    double loopOffset = 0;  // camera time at which the file's current pass began
    double passEnd = 0;     // the end of the latest frame of this pass, in file time
    // Tells a file that ended from one that gave nothing; without it an empty file would be
    // reopened forever inside frameDue.
    bool passHadFrames = false;
    // Stays set for the life of this Feed, so the warning is logged once and the file is not tried
    // again.
    bool failed = false;

    // The latest frame due at the camera's current time, dropping those
    // it passes over; nullptr when none is due or the file failed.
    CMSampleBufferRef frameDue(double frameDuration) {
        CMSampleBufferRef due;
        if (live) return sampleOf(live(), frameDuration);
        // Takes frames until the next one lies in the future, keeping the last taken. With a 30 a
        // second file and a 0.1 second timer, the call at camera time 0.1 takes the frames at
        // 0.033, 0.067 and 0.1 and returns the last; the one at 0.133 waits in the pump.
        while (!failed) {
            if (!pump) {
                pump = media_internal::makeVideoPump(media_internal::ffmpegLocation(path), 0);
                passHadFrames = false;
            }
            const media_internal::VideoFrame* next = pump->peek();
            if (!next) {
                if (pump->failed() || !passHadFrames) {
                    failed = true;
                    media_internal::mediaLogWarning("capture: the camera's video stopped: " +
                                                    (pump->failed() ? pump->error() : std::string("no frames")));
                    break;
                }
                // The new pass is opened in the same call, so its first frame can be due at once
                // and the loop shows no gap.
                loopOffset += passEnd;
                pump.reset();
                continue;
            }
            const double pts = CMTimeGetSeconds((*next)->presentationTimeStamp);
            // A frame is due once the camera reaches its time, give or take rounding.
            if (loopOffset + pts > cameraTime + 1e-6) break;
            double length = CMTimeGetSeconds((*next)->duration);
            // Written as a negation so that NaN is replaced as well as zero; passEnd then lies
            // past the frame's start and the next pass does not overlap it.
            if (!(length > 0)) length = frameDuration;
            passEnd = pts + length;
            passHadFrames = true;
            due = *pump->take();
        }
        return due ? sampleOf(due->imageBuffer, frameDuration) : nullptr;
    }

    CMSampleBufferRef sampleOf(CVPixelBufferRef image, double frameDuration) const {
        if (!image) return nullptr;
        auto sample = std::make_shared<CMSampleBuffer>();
        // Stamped with the camera's time, not the file's, so timestamps go on rising when the file
        // loops.
        sample->presentationTimeStamp = CMTimeMakeWithSeconds(cameraTime, 1000000);
        sample->duration = CMTimeMakeWithSeconds(frameDuration, 1000000);
        sample->imageBuffer = std::move(image);
        return sample;
    }
};

AVCaptureSession::~AVCaptureSession() {
    if (timer_) dispatch_source_cancel(timer_);
}

bool AVCaptureSession::canAddInput(const std::shared_ptr<AVCaptureDeviceInput>& input) const {
    return input && !input_ && !running_;
}

void AVCaptureSession::addInput(const std::shared_ptr<AVCaptureDeviceInput>& input) {
    if (!canAddInput(input)) return;
    input_ = input;
    // Without an input any known preset is accepted, so the one chosen earlier has to be checked
    // against this camera now.
    if (!input_->device()->supportsPreset(preset_)) preset_ = AVCaptureSessionPresetHigh;
}

void AVCaptureSession::removeInput(const std::shared_ptr<AVCaptureDeviceInput>& input) {
    if (!input || input != input_) return;
    if (running_) stopRunning();
    input_.reset();
    // Without this the next input would go on showing the old camera's source, since startRunning
    // reuses a Feed it finds.
    feed_.reset();
}

bool AVCaptureSession::canAddOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) const {
    if (!output || output_ || running_) return false;
    const Value& settings = output->videoSettings();
    if (settings.isNull()) return true;
    const Value& format = settings[kCVPixelBufferPixelFormatTypeKey];
    return format.isNull() || format.longLongValue() == kCVPixelFormatType_32BGRA;
}

void AVCaptureSession::addOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) {
    if (canAddOutput(output)) output_ = output;
}

void AVCaptureSession::removeOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) {
    if (!output || output != output_) return;
    if (running_) stopRunning();
    output_.reset();
}

bool AVCaptureSession::canSetSessionPreset(const AVCaptureSessionPreset& preset) const {
    if (!isKnownPreset(preset)) return false;
    return !input_ || input_->device()->supportsPreset(preset);
}

void AVCaptureSession::setSessionPreset(const AVCaptureSessionPreset& preset) {
    if (canSetSessionPreset(preset)) preset_ = preset;
}

void AVCaptureSession::startRunning() {
    if (running_ || !input_ || !output_ || !output_->sampleBufferCallbackQueue()) return;
    CMTime duration = input_->device()->activeVideoMinFrameDuration();
    // A duration that is invalid, zero or negative falls through to the next source. The choice is
    // made once per start, so a duration changed while running counts from the next start. With
    // nothing set, a 25 a second file gives 0.04 seconds, a 40,000,000 ns interval.
    if (!CMTIME_IS_VALID(duration) || !(CMTimeGetSeconds(duration) > 0)) duration = output_->minFrameDuration();
    double seconds = CMTIME_IS_VALID(duration) ? CMTimeGetSeconds(duration) : 0;
    if (!(seconds > 0)) seconds = 1.0 / input_->fileFrameRate();
    if (!feed_) {
        feed_ = std::make_shared<Feed>();
        feed_->path = input_->device()->videoPath();
        feed_->live = input_->device()->liveFrames();
    }
    running_ = true;
    const auto interval = static_cast<std::uint64_t>(seconds * NSEC_PER_SEC);
    timer_ = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, output_->sampleBufferCallbackQueue());
    // Weak references keep the timer from prolonging the life of the Feed or the output; once
    // either is gone, the handler does nothing.
    std::weak_ptr<Feed> weakFeed = feed_;
    std::weak_ptr<AVCaptureVideoDataOutput> weakOutput = output_;
    dispatch_source_set_event_handler(timer_, [weakFeed, weakOutput, seconds] {
        auto feed = weakFeed.lock();
        auto output = weakOutput.lock();
        if (!feed || !output) return;
        CMSampleBufferRef sample;
        {
            std::lock_guard lock(feed->mutex);
            sample = feed->frameDue(seconds);
            // Advanced after the frame is taken, so the first event shows time 0, and advanced
            // even when there is no frame or no delegate. Camera time therefore counts timer
            // events, not wall time.
            feed->cameraTime += seconds;
        }
        // The mutex is already released here, so a slow delegate does not hold up the Feed.
        auto delegate = output->sampleBufferDelegate();
        if (!sample || !delegate) return;
        AVCaptureConnection connection;
        delegate->captureOutputDidOutputSampleBufferFromConnection(*output, sample, connection);
    });
    dispatch_source_set_timer(timer_, DISPATCH_TIME_NOW, interval, 0);
    // A dispatch source is created suspended, so nothing fires until the handler and the timer are
    // set.
    dispatch_resume(timer_);
}

void AVCaptureSession::stopRunning() {
    if (!running_) return;
    running_ = false;
    dispatch_source_cancel(timer_);
    timer_.reset();
}
