// The object tracker: holds the loaded data sets, and while it runs finds
// the targets of the active ones in each camera frame it is given (image
// features matched against each target's picture, a homography checked by
// RANSAC, the pose from the target's physical width and the camera's
// intrinsics). Each frame updates every active target's status and pose;
// stopping the tracker, or deactivating a data set, loses their targets.
#pragma once

#include "platform/ar/ArTypes.h"
#include "platform/ar/DataSet.h"

#include <memory>
#include <string>
#include <vector>

namespace ar {

class TargetMatcher;

class ObjectTracker {
public:
    ObjectTracker();
    ~ObjectTracker();
    ObjectTracker(const ObjectTracker&) = delete;
    ObjectTracker& operator=(const ObjectTracker&) = delete;

    // Starting an already running tracker is a no-op that succeeds.
    bool start();
    void stop();
    bool isActive() const { return running_; }

    // Loads a data set file (see DataSet.h); null, with the reason logged
    // and in error when asked, for a file that does not load. The tracker
    // owns the data set, inactive until activated.
    DataSet* loadDataSet(const std::string& path, std::string* error = nullptr);
    // Deactivates and forgets it; its trackables are gone afterwards.
    bool destroyDataSet(DataSet* dataSet);
    // False for a data set this tracker does not hold.
    bool activateDataSet(DataSet* dataSet);
    bool deactivateDataSet(DataSet* dataSet);
    std::vector<DataSet*> activeDataSets() const;
    std::vector<DataSet*> dataSets() const;

    // Tracks one frame when running (nothing otherwise): every target of
    // the active data sets is found in it or missed.
    void trackFrame(const Image& frame, const CameraIntrinsics& camera);

private:
    bool holds(const DataSet* dataSet) const;

    std::vector<std::unique_ptr<DataSet>> dataSets_;
    std::unique_ptr<TargetMatcher> matcher_;
    bool running_ = false;
    int32_t nextTrackableId_ = 1;
};

}
