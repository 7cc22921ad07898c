// What the AR kit's tests share: a data set of the kit's own target
// picture written into a temporary folder, and a camera whose frames are
// a given generated sequence.
#pragma once

#include "platform/ar/CameraDevice.h"
#include "platform/ar/DataSet.h"
#include "platform/ar/PerspectiveSequence.h"
#include "platform/ar/TargetPicture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ar_test {

// A handler that keeps every (previous, next) report, and may act on each.
using Report = std::pair<int32_t, int32_t>;
class RecordingHandler : public ar::TrackableEventHandler {
public:
    void onTrackingStatusChanged(int32_t previous, int32_t next) override {
        reports.emplace_back(previous, next);
        if (onReport) onReport();
    }
    std::vector<Report> reports;
    std::function<void()> onReport;
};

// Writes a data set of one target per seed (named "target<seed>", 0.2
// wide, extended tracking allowed unless listed in noExtended) and returns
// its path; empty on failure.
std::string writeSeedDataSet(const std::string& folder, const std::string& name, const std::vector<uint32_t>& seeds,
                             const std::vector<uint32_t>& noExtended = {});

// A back camera showing the sequence, with a torch and every focus mode.
ar::CameraSettings sequenceCamera(const ar::PerspectiveSequence& sequence);

// A short sequence for tests of statuses that need only a few tracked
// frames: the target is in view from frame 2 to 5 of 8.
ar::SequenceSettings shortSequence();

}
