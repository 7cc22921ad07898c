// Audio mixes: per track, a volume that takes effect at a time. A player
// item's mix decides the volume each of its audio tracks is played at (1
// for a track the mix does not name).
#pragma once

#include "platform/media/AVAsset.h"
#include "platform/media/CMTime.h"

#include <memory>
#include <vector>

class AVMutableAudioMixInputParameters {
public:
    static std::shared_ptr<AVMutableAudioMixInputParameters>
    audioMixInputParametersWithTrack(const std::shared_ptr<AVAssetTrack>& track);
    static std::shared_ptr<AVMutableAudioMixInputParameters> audioMixInputParameters();

    int trackID() const { return trackID_; }
    void setTrackID(int trackID) { trackID_ = trackID; }
    // Volume from the time on, until a later ramp point; 0 to 1.
    void setVolumeAtTime(float volume, CMTime time);
    // The volume at the item time: that of the latest point at or before it, 1 before any.
    float volumeAtTime(CMTime time) const;

private:
    int trackID_ = 0;
    std::vector<std::pair<CMTime, float>> points_;
};

class AVAudioMix {
public:
    virtual ~AVAudioMix() = default;
    const std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>>& inputParameters() const {
        return inputParameters_;
    }
    // The volume of the track at the time; 1 when no parameters name it.
    float volumeOfTrackAtTime(int trackID, CMTime time) const;

protected:
    std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> inputParameters_;
};

class AVMutableAudioMix final : public AVAudioMix {
public:
    static std::shared_ptr<AVMutableAudioMix> audioMix() { return std::make_shared<AVMutableAudioMix>(); }
    void setInputParameters(std::vector<std::shared_ptr<AVMutableAudioMixInputParameters>> parameters) {
        inputParameters_ = std::move(parameters);
    }
};
