// Measuring rendered sound: averaged power spectra (Hann-windowed FFTs of
// half-overlapping segments), the -3 dB point of a filter's response and
// the frequency of a tone.
#pragma once

#include <cstddef>
#include <vector>

namespace testsounds
{
// Uniform noise in [-amplitude, amplitude], the same for the same seed.
std::vector<float> WhiteNoise(size_t frames, unsigned seed, float amplitude = 0.5f);

// One channel of interleaved samples: every stride-th sample from offset.
std::vector<double> Channel(const std::vector<float>& samples, size_t stride, size_t offset);

// Power per bin (size / 2 + 1 bins, bin k at k * rate / size); size is a
// power of two.
std::vector<double> PowerSpectrum(const std::vector<double>& signal, size_t size);

// The lowest frequency (low pass) or the highest (high pass) at which the
// response output/input falls through half power, interpolated between
// bins; -1 when it never does.
double HalfPowerFrequency(const std::vector<double>& input, const std::vector<double>& output, size_t size, double rate,
                          bool lowPass);

// The frequency of the strongest bin of a windowed FFT of the samples
// from first, refined by a parabola through its neighbours.
double ToneFrequency(const std::vector<double>& signal, size_t first, size_t size, double rate);
}
