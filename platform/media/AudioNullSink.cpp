/*
 * Records each write in a list shared by the whole program, which grows until reset.
 */
#include "platform/media/AudioNullSink.h"

#include <cmath>

AudioNullSink& AudioNullSink::shared() {
    static AudioNullSink sink;
    return sink;
}

void AudioNullSink::write(int trackID, double itemTime, float volume, const float* samples, std::size_t frames) {
    float peak = 0;
    // Two samples per frame. The peak is measured before locking, so readers do not wait for the
    // scan.
    for (std::size_t i = 0; i < frames * 2; ++i) peak = std::fmax(peak, std::fabs(samples[i] * volume));
    std::lock_guard lock(mutex_);
    writes_.push_back({trackID, itemTime, volume, frames, peak});
}

// Returns a copy, so later writes do not disturb the caller's list.
std::vector<AudioSinkWrite> AudioNullSink::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

std::size_t AudioNullSink::totalFrames() const {
    std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const auto& w : writes_) total += w.frames;
    return total;
}

void AudioNullSink::reset() {
    std::lock_guard lock(mutex_);
    writes_.clear();
}
