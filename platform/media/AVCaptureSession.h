// AVCaptureSession with its device input and video-data output: a running
// session shows its camera's video file as a live picture. A timer of the
// seam's clock fires once per frame duration on the output's delegate
// queue and hands the delegate the file frame that is due at that moment
// of the camera's own time (which stands still while the session is not
// running); frames a slow rate passes over are dropped, as late frames are,
// and the file starts again at its end. Frames are 32-bit BGRA at the
// file's own size, whatever the preset.
//
// The frame duration is the device's active minimum frame duration when
// one is set, else the output's minimum frame duration, else the file's
// own frame rate.
#pragma once

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSource.h"
#include "platform/foundation/Value.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/CVPixelBuffer.h"

#include <memory>
#include <string>
#include <vector>

class AVCaptureOutput;
class AVCaptureConnection {};

class AVCaptureDeviceInput {
public:
    // nullptr, with an error, for a null device or one whose file is not a
    // playable video.
    static std::shared_ptr<AVCaptureDeviceInput>
    deviceInputWithDeviceError(const std::shared_ptr<AVCaptureDevice>& device, std::shared_ptr<NSError>* error);
    const std::shared_ptr<AVCaptureDevice>& device() const { return device_; }
    double fileFrameRate() const { return frameRate_; }

    AVCaptureDeviceInput(std::shared_ptr<AVCaptureDevice> device, double frameRate)
        : device_(std::move(device)), frameRate_(frameRate) {}

private:
    std::shared_ptr<AVCaptureDevice> device_;
    double frameRate_;
};

class AVCaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutputDidOutputSampleBufferFromConnection(AVCaptureOutput& output,
                                                                  const CMSampleBufferRef& sampleBuffer,
                                                                  AVCaptureConnection& connection) = 0;
};

class AVCaptureOutput {
public:
    virtual ~AVCaptureOutput() = default;
};

class AVCaptureVideoDataOutput final : public AVCaptureOutput {
public:
    static std::shared_ptr<AVCaptureVideoDataOutput> make() { return std::make_shared<AVCaptureVideoDataOutput>(); }

    // The delegate is not retained; frames go to it on the queue.
    void setSampleBufferDelegateQueue(const std::shared_ptr<AVCaptureVideoDataOutputSampleBufferDelegate>& delegate,
                                      dispatch_queue_t queue);
    std::shared_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> sampleBufferDelegate() const {
        return delegate_.lock();
    }
    const dispatch_queue_t& sampleBufferCallbackQueue() const { return queue_; }

    bool alwaysDiscardsLateVideoFrames() const { return discardsLate_; }
    void setAlwaysDiscardsLateVideoFrames(bool discards) { discardsLate_ = discards; }
    // Null or {kCVPixelBufferPixelFormatTypeKey: BGRA}; a session refuses
    // an output asking for another format.
    const Value& videoSettings() const { return videoSettings_; }
    void setVideoSettings(Value settings) { videoSettings_ = std::move(settings); }
    CMTime minFrameDuration() const { return minFrameDuration_; }
    void setMinFrameDuration(CMTime duration) { minFrameDuration_ = duration; }

private:
    std::weak_ptr<AVCaptureVideoDataOutputSampleBufferDelegate> delegate_;
    dispatch_queue_t queue_;
    bool discardsLate_ = true;
    Value videoSettings_;
    CMTime minFrameDuration_ = kCMTimeInvalid;
};

class AVCaptureSession : public std::enable_shared_from_this<AVCaptureSession> {
public:
    static std::shared_ptr<AVCaptureSession> make() { return std::make_shared<AVCaptureSession>(); }
    ~AVCaptureSession();

    // One input and one output at a time.
    bool canAddInput(const std::shared_ptr<AVCaptureDeviceInput>& input) const;
    void addInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
    void removeInput(const std::shared_ptr<AVCaptureDeviceInput>& input);
    bool canAddOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output) const;
    void addOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output);
    void removeOutput(const std::shared_ptr<AVCaptureVideoDataOutput>& output);
    const std::shared_ptr<AVCaptureDeviceInput>& input() const { return input_; }
    const std::shared_ptr<AVCaptureVideoDataOutput>& output() const { return output_; }

    // A known preset the input's camera takes (any known preset without input).
    bool canSetSessionPreset(const AVCaptureSessionPreset& preset) const;
    // Refused presets leave the current one.
    void setSessionPreset(const AVCaptureSessionPreset& preset);
    const AVCaptureSessionPreset& sessionPreset() const { return preset_; }

    // Starting needs an input, and an output with a delegate queue, to deliver.
    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_; }

    AVCaptureSession() = default;

private:
    struct Feed;

    std::shared_ptr<AVCaptureDeviceInput> input_;
    std::shared_ptr<AVCaptureVideoDataOutput> output_;
    AVCaptureSessionPreset preset_ = AVCaptureSessionPresetHigh;
    bool running_ = false;
    dispatch_source_t timer_;
    std::shared_ptr<Feed> feed_;
};
