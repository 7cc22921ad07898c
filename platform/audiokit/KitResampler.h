// Band-limited reading of a voice at any rate: a Kaiser-windowed sinc read
// straight from the sound's samples at a fractional position. The rate may
// change from one output frame to the next without losing the position or
// any state, and a raised rate widens the kernel so that what lies above
// the output's Nyquist frequency is filtered out instead of folding back.
#pragma once

#include <cstddef>

namespace akit {
// Zero crossings of the kernel on each side at a step of 1 or less; a step
// of s > 1 reads s times as many source frames.
constexpr int kSincHalfWidth = 32;
// The fastest a voice is read: a faster rate (a huge pitch, a Doppler shift
// near the speed of sound) plays at this step, so that a voice's cost per
// output frame stays bounded.
constexpr double kMaxResampleStep = 8.0;

// How many source frames on either side of a position the kernel reads at
// this step.
int ResampleReach(double step);

// The kernel at a distance u (in source frames divided by max(1, step)),
// already scaled so that the weights of one output frame add up to about 1
// before the 1 / max(1, step) factor.
float SincKernel(double u);

// Where a voice reads its frames: frames [0, end) of an interleaved buffer;
// past end it wraps to loopStart when looping and reads silence otherwise;
// before frame 0 it reads silence.
struct ResampleSource {
    const float* pcm;
    int channels;
    size_t end;
    bool loop;
    size_t loopStart;
};

// One output frame at source position (whole + fraction) read at step
// (clamped to kMaxResampleStep by the caller): frame[0] left, frame[1]
// right (a mono source gives the same value to both).
void ResampleFrame(const ResampleSource& source, size_t whole, double fraction, double step, float frame[2]);
}
