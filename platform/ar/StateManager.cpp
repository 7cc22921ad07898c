/*
 * Answers each question by walking the tracker's data sets afresh, so nothing is cached and the
 * lists follow loading and destroying. The pointers are borrowed from the data sets: do not keep
 * them past a data set's destruction.
 */
#include "platform/ar/StateManager.h"

#include "platform/ar/ObjectTracker.h"

namespace ar {

std::vector<Trackable*> StateManager::trackables() const {
    std::vector<Trackable*> all;
    for (DataSet* dataSet : tracker_.dataSets())
        for (const auto& trackable : dataSet->trackables()) all.push_back(trackable.get());
    return all;
}

std::vector<Trackable*> StateManager::activeTrackables() const {
    std::vector<Trackable*> found;
    for (Trackable* trackable : trackables())
        if (isFoundStatus(int32_t(trackable->status()))) found.push_back(trackable);
    return found;
}

Trackable* StateManager::trackable(const std::string& name) const {
    for (Trackable* trackable : trackables())
        if (trackable->name() == name) return trackable;
    return nullptr;
}

}
