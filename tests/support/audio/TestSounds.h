// Sounds for the audio tests, written as 32-bit float WAV files so that
// every sample the mixer reads back is known exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsounds
{
// Interleaved float samples.
std::vector<float> Sine(double frequency, int rate, int channels, size_t frames, float amplitude = 0.5f);
// Sample i of every channel is (i + 1) / (frames + 1): each sample tells
// where it came from.
std::vector<float> Ramp(int channels, size_t frames);
// The bytes of a float WAV file holding the samples.
std::vector<uint8_t> WavBytes(const std::vector<float>& samples, int rate, int channels);
// Writes the WAV file; false when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate, int channels);
}
