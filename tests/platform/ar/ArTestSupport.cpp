#include "tests/platform/ar/ArTestSupport.h"

#include <algorithm>

namespace ar_test {

std::string writeSeedDataSet(const std::string& folder, const std::string& name, const std::vector<uint32_t>& seeds,
                             const std::vector<uint32_t>& noExtended) {
    std::vector<ar::DataSetTarget> targets;
    for (uint32_t seed : seeds) {
        ar::DataSetTarget target;
        target.name = "target" + std::to_string(seed);
        target.width = 0.2f;
        target.extendedTrackingAllowed = std::find(noExtended.begin(), noExtended.end(), seed) == noExtended.end();
        target.pictureFile = target.name + ".png";
        target.picture = ar::makeTargetPicture(seed);
        targets.push_back(std::move(target));
    }
    const std::string path = folder + "/" + name;
    std::string error;
    return ar::writeDataSetFile(path, targets, error) ? path : std::string();
}

ar::CameraSettings sequenceCamera(const ar::PerspectiveSequence& sequence) {
    ar::CameraDescription camera;
    camera.openSource = [sequence] { return ar::makeSequenceSource(sequence); };
    ar::CameraSettings settings;
    settings.cameras.push_back(camera);
    return settings;
}

ar::SequenceSettings shortSequence() {
    ar::SequenceSettings settings;
    settings.frameCount = 8;
    settings.firstVisibleFrame = 2;
    settings.lastVisibleFrame = 5;
    return settings;
}

}
