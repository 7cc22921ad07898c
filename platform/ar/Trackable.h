// A trackable: one target of a loaded data set, as the tracker sees it in
// the camera's frames. It reports every change of its status to the
// handlers registered with it; registering is answered at once with a
// report of the current status (previous NotFound, next the current one),
// so a handler never has to ask. Everything runs on the thread that drives
// the kit's session.
#pragma once

#include "platform/ar/ArTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ar {

class DataSet;

class TrackableEventHandler {
public:
    virtual ~TrackableEventHandler() = default;
    virtual void onTrackingStatusChanged(int32_t previous, int32_t next) = 0;
};

class Trackable {
public:
    Trackable(int32_t id, std::string name, float width, float heightOverWidth, bool extendedTrackingAllowed,
              DataSet* dataSet);
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;

    // Unique among the trackables of one session.
    int32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    // Its physical width (the units of its pose) and its picture's height over width.
    float width() const { return width_; }
    float heightOverWidth() const { return heightOverWidth_; }
    // The data set it belongs to; every trackable of this kit belongs to one.
    DataSet* dataSet() const { return dataSet_; }

    TrackingStatus status() const { return status_; }
    // Where it is in the AR camera's space; meaningful while found.
    const Pose& pose() const { return pose_; }
    // Its picture's corners in the latest frame (top-left, top-right,
    // bottom-right, bottom-left); meaningful while found.
    const std::array<Point2, 4>& frameCorners() const { return frameCorners_; }

    // A handler is not owned and is called once per change, in the order
    // of registration; registering it twice keeps one entry (and answers
    // again). It may unregister itself or others while being called.
    void registerHandler(TrackableEventHandler* handler);
    bool unregisterHandler(TrackableEventHandler* handler);
    size_t handlerCount() const { return handlers_.size(); }

    // Extended tracking keeps a target that left the view at its last pose
    // (ExtendedTracked) instead of losing it. Starting it fails for a
    // target whose data set does not allow it; stopping it always works
    // and loses a target held out of view.
    bool startExtendedTracking();
    bool stopExtendedTracking();
    bool extendedTrackingOn() const { return extendedTracking_; }
    bool extendedTrackingAllowed() const { return extendedTrackingAllowed_; }

    // The tracker's side: a frame in which it was found at the pose, one in
    // which it was not, and the end of tracking it (tracker stopped or data
    // set deactivated). Each reports a change of status to the handlers.
    void foundInFrame(const Pose& pose, const std::array<Point2, 4>& corners);
    void missedInFrame();
    void lose();

private:
    void setStatus(TrackingStatus next);

    int32_t id_;
    std::string name_;
    float width_;
    float heightOverWidth_;
    bool extendedTrackingAllowed_;
    DataSet* dataSet_;
    TrackingStatus status_ = TrackingStatus::NotFound;
    Pose pose_;
    std::array<Point2, 4> frameCorners_{};
    bool extendedTracking_ = false;
    std::vector<TrackableEventHandler*> handlers_;
    // Bumped by every change of the handler list, so that a report in
    // progress skips handlers removed while it runs.
    uint64_t handlersVersion_ = 0;
};

}
