// The desktop's sound device, opened through SDL2's audio output: one
// playback device (32-bit float samples at the device's rate) on which any
// number of sources write streams of their own rate and channel count. The
// device's callback converts each stream to the device's format and sums
// them.
//
// A stream starts to play once it holds kStreamStartSeconds of sound, so a
// writer that hands over its samples in bursts (a player every 50 ms, a
// mixer thread one block at a time) is not cut into clicks; when it runs dry
// it waits to fill again. A writer that runs ahead of the device by more
// than kStreamMostSeconds loses what it has queued, which bounds memory when
// its clock and the device's drift apart.
//
// The device runs only while a stream is open.
//
// Locks: the output's lock guards the streams and is the innermost lock. The
// device's callback takes it on SDL's audio thread; a writer takes it from
// any thread, holding whatever locks of its own it holds (the audio kit's
// mixer thread writes with the kit's system lock held), so the order is
// writer's locks -> output lock, and SDL's device lock -> output lock. The
// output never calls back into a writer, and never holds its lock while
// it opens, pauses or closes the device (opening and closing a stream take
// a control lock first, then the output's lock, then pause or resume the
// device without it: control lock -> SDL's device lock -> output lock).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class SoundOutput;

// One source's sound on the device; closing it (its destruction) takes it
// off the device. Must not outlive its output.
class SoundStream {
public:
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Interleaved samples of the stream's channel count; any thread.
    void write(const float* samples, std::size_t frames);

    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    friend class SoundOutput;
    SoundStream(SoundOutput& output, int rate, int channels, void* converter);

    SoundOutput& output_;
    int rate_;
    int channels_;
    void* converter_;  // the stream's SDL_AudioStream, guarded by the output's lock
    bool playing_ = false;
};

class SoundOutput {
public:
    static constexpr double kStreamStartSeconds = 0.1;
    static constexpr double kStreamMostSeconds = 1.0;

    // Opens SDL's default playback device (SDL_AUDIODRIVER chooses the
    // driver, as SDL reads it) and starts it; nullptr with the reason in
    // *error when no device can be opened.
    static std::unique_ptr<SoundOutput> open(std::string* error);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // nullptr (and the reason in *error) for a rate or channel count the
    // device cannot convert from.
    std::unique_ptr<SoundStream> openStream(int rate, int channels, std::string* error = nullptr);

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Whether the device is running (it is while a stream is open).
    bool running() const;
    // The SDL driver playing it ("pulseaudio", "pipewire", "alsa", "disk", ...).
    const std::string& driver() const { return driver_; }

    struct Impl;

private:
    friend class SoundStream;
    explicit SoundOutput(std::unique_ptr<Impl> impl);
    void removeStream(SoundStream& stream);

    std::unique_ptr<Impl> impl_;
    int rate_ = 0;
    int channels_ = 0;
    std::string driver_;
};
