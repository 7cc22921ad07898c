// The state manager: the trackables of the tracker's loaded data sets,
// found by name or listed, and which of them are found now.
#pragma once

#include "platform/ar/Trackable.h"

#include <string>
#include <vector>

namespace ar {

class ObjectTracker;

class StateManager {
public:
    explicit StateManager(const ObjectTracker& tracker) : tracker_(tracker) {}

    // In the order of the data sets' loading and their files' lines.
    std::vector<Trackable*> trackables() const;
    std::vector<Trackable*> activeTrackables() const;  // found now
    // The first with that name; null when none.
    Trackable* trackable(const std::string& name) const;

private:
    const ObjectTracker& tracker_;
};

}
