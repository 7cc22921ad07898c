// Where played audio goes when the program has no sound device (tests,
// machines without sound; AudioDevice.h): the players write to this sink, which records what it was given (per write:
// the track, the item time, the volume applied, the frame count and the peak level after the volume) instead of playing
// it.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

struct AudioSinkWrite {
    int trackID = 0;
    double itemTime = 0;  // seconds of the first frame
    float volume = 1;     // player volume times the mix's track volume
    std::size_t frames = 0;
    float peak = 0;  // largest absolute sample after the volume
};

class AudioNullSink {
public:
    static AudioNullSink& shared();

    // Interleaved stereo floats at the layer's sample rate.
    void write(int trackID, double itemTime, float volume, const float* samples, std::size_t frames);
    std::vector<AudioSinkWrite> writes() const;
    std::size_t totalFrames() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::vector<AudioSinkWrite> writes_;
};
