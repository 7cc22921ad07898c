// What the AR kit's tests share: a data set of the kit's own target
// picture written into a temporary folder, and a camera whose frames are
// a given generated sequence.
#pragma once

#include "platform/ar/CameraDevice.h"
#include "platform/ar/DataSet.h"
#include "platform/ar/PerspectiveSequence.h"
#include "platform/ar/TargetPicture.h"

#include <string>
#include <vector>

namespace ar_test {

// Writes a data set of one target per seed (named "target<seed>", 0.2
// wide, extended tracking allowed unless listed in noExtended) and returns
// its path; empty on failure.
std::string writeSeedDataSet(const std::string& folder, const std::string& name, const std::vector<uint32_t>& seeds,
                             const std::vector<uint32_t>& noExtended = {});

// A back camera showing the sequence, with a torch and every focus mode.
ar::CameraSettings sequenceCamera(const ar::PerspectiveSequence& sequence);

// A short sequence at a small size, for tests of statuses that need only
// a few tracked frames: the target is in view from frame 2 to 5 of 8.
ar::SequenceSpec shortSpec();

}
