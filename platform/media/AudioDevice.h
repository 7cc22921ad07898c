// The sound device the players play on when the program has one. Without
// one (tests, machines without sound) their sound goes to the null sink
// (AudioNullSink.h), which records it instead.
//
// Each playing item opens its own stream: interleaved stereo floats at
// media_internal::kAudioSampleRate, the player's and the mix's volume
// already applied, written on the main thread kAudioDeviceLeadSeconds
// before the item's time reaches them: the device starts a stream only
// once it holds some sound, and the lead covers that and the main thread's
// pauses, so the sound neither lags the picture nor runs dry. The stream
// closes when the writer is dropped.
#pragma once

#include <cstddef>
#include <functional>

inline constexpr double kAudioDeviceLeadSeconds = 0.3;

using AudioDeviceWriter = std::function<void(const float* samples, std::size_t frames)>;
// Returns an empty writer when the device can give no stream.
using AudioDeviceOpener = std::function<AudioDeviceWriter(int rate, int channels)>;

// An empty opener goes back to the null sink. Set before the players play.
void setAudioDevice(AudioDeviceOpener opener);
// A stream on the device, or an empty writer when there is none.
AudioDeviceWriter openAudioDeviceStream(int rate, int channels);
