/*
 * Stores volume steps per track and looks up the step in force at a given time; volumes jump at a
 * point and are not interpolated.
 */
#include "platform/media/AVAudioMix.h"

#include <algorithm>

std::shared_ptr<AVMutableAudioMixInputParameters>
AVMutableAudioMixInputParameters::audioMixInputParametersWithTrack(const std::shared_ptr<AVAssetTrack>& track) {
    auto parameters = std::make_shared<AVMutableAudioMixInputParameters>();
    if (track) parameters->trackID_ = track->trackID();
    return parameters;
}

std::shared_ptr<AVMutableAudioMixInputParameters> AVMutableAudioMixInputParameters::audioMixInputParameters() {
    return std::make_shared<AVMutableAudioMixInputParameters>();
}

void AVMutableAudioMixInputParameters::setVolumeAtTime(float volume, CMTime time) {
    if (!CMTIME_IS_VALID(time)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    // A point at the same time is replaced, so each time occurs once.
    std::erase_if(points_, [&](const auto& p) { return p.first == time; });
    points_.emplace_back(time, volume);
    std::sort(points_.begin(), points_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

float AVMutableAudioMixInputParameters::volumeAtTime(CMTime time) const {
    // The last match wins, which relies on the points being sorted. With 0.5 at 0 s and 0.2 at 2
    // s, 1.9 s gives 0.5 and 2 s gives 0.2.
    float volume = 1.0f;
    for (const auto& [at, v] : points_)
        if (at <= time) volume = v;
    return volume;
}

float AVAudioMix::volumeOfTrackAtTime(int trackID, CMTime time) const {
    // The first parameters with this track ID decide; null entries are skipped.
    for (const auto& parameters : inputParameters_)
        if (parameters && parameters->trackID() == trackID) return parameters->volumeAtTime(time);
    return 1.0f;
}
