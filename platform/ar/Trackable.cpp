/*
 * Keeps one target's tracking status and reports its changes. Found, missed and lost frames all
 * lead to setStatus, the one place where the status changes and handlers hear of it. Repeating a
 * status is silent, so a handler sees transitions and not frames. Handlers are borrowed pointers
 * and must be unregistered before they are destroyed.
 */
#include "platform/ar/Trackable.h"

#include <algorithm>

namespace ar {

Trackable::Trackable(int32_t id, std::string name, float width, float heightOverWidth, bool extendedTrackingAllowed,
                     DataSet* dataSet)
    : id_(id), name_(std::move(name)), width_(width), heightOverWidth_(heightOverWidth),
      extendedTrackingAllowed_(extendedTrackingAllowed), dataSet_(dataSet) {}

void Trackable::registerHandler(TrackableEventHandler* handler) {
    if (handler == nullptr) return;
    if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
        handlers_.push_back(handler);
        ++handlersVersion_;
    }
    // Also reached by a repeated registration, and sent even when the status is NotFound, as
    // NotFound to NotFound.
    handler->onTrackingStatusChanged(int32_t(TrackingStatus::NotFound), int32_t(status_));
}

bool Trackable::unregisterHandler(TrackableEventHandler* handler) {
    const auto found = std::find(handlers_.begin(), handlers_.end(), handler);
    if (found == handlers_.end()) return false;
    handlers_.erase(found);
    ++handlersVersion_;
    return true;
}

bool Trackable::startExtendedTracking() {
    if (!extendedTrackingAllowed_) return false;
    extendedTracking_ = true;
    return true;
}

bool Trackable::stopExtendedTracking() {
    extendedTracking_ = false;
    // Missed frames leave a held target as it is, so without this it would stay held until found
    // again.
    if (status_ == TrackingStatus::ExtendedTracked) lose();
    return true;
}

void Trackable::foundInFrame(const Pose& pose, const std::array<Point2, 4>& corners) {
    pose_ = pose;
    frameCorners_ = corners;
    // The pose and corners are stored first, so handlers read this frame's values. A lost target
    // goes to Detected and, if found again next frame, to Tracked; a held one returns straight to
    // Tracked.
    setStatus(status_ == TrackingStatus::NotFound ? TrackingStatus::Detected : TrackingStatus::Tracked);
}

// A pose held from an earlier frame is only kept where extended tracking
// asks for it: a tracked target's pose is always this frame's.
void Trackable::missedInFrame() {
    if (status_ == TrackingStatus::NotFound || status_ == TrackingStatus::ExtendedTracked) return;
    setStatus(extendedTracking_ ? TrackingStatus::ExtendedTracked : TrackingStatus::NotFound);
}

void Trackable::lose() { setStatus(TrackingStatus::NotFound); }

void Trackable::setStatus(TrackingStatus next) {
    if (next == status_) return;
    const TrackingStatus previous = status_;
    // Set before the calls, so a handler registered during the report is answered with the new
    // status although the copy below lacks it.
    status_ = next;
    // A copy, so that handlers may register and unregister while called;
    // one removed meanwhile is not called.
    const std::vector<TrackableEventHandler*> calling = handlers_;
    const uint64_t version = handlersVersion_;
    for (TrackableEventHandler* handler : calling) {
        // The version check spares the search while the handler list is unchanged. After a change,
        // each remaining handler is looked up in the live list before its pointer is used.
        if (handlersVersion_ != version && std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end())
            continue;
        handler->onTrackingStatusChanged(int32_t(previous), int32_t(next));
    }
}

}
