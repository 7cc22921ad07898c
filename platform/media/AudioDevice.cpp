/*
 * Holds the program's one sound device opener and opens streams through it.
 */
#include "platform/media/AudioDevice.h"

#include <mutex>

namespace {
std::mutex g_deviceLock;
AudioDeviceOpener g_device;  // guarded by g_deviceLock
}  // namespace

void setAudioDevice(AudioDeviceOpener opener) {
    std::lock_guard lock(g_deviceLock);
    g_device = std::move(opener);
}

AudioDeviceWriter openAudioDeviceStream(int rate, int channels) {
    AudioDeviceOpener opener;
    {
        // The opener is copied out and called after the lock is released, so it may itself call
        // setAudioDevice.
        std::lock_guard lock(g_deviceLock);
        opener = g_device;
    }
    return opener ? opener(rate, channels) : AudioDeviceWriter();
}
