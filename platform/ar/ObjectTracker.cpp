/*
 * Owns the loaded data sets and keeps the matcher's targets in step with them, the two being tied
 * together by trackable id. Loading registers each target's picture, activating only sets a flag,
 * and trackFrame asks the matcher for each trackable of the active sets.
 */
#include "platform/ar/ObjectTracker.h"

#include "platform/ar/ArLog.h"
#include "platform/ar/TargetMatcher.h"

#include <algorithm>

namespace ar {

namespace {
void loseAll(const DataSet& dataSet) {
    for (const auto& trackable : dataSet.trackables()) trackable->lose();
}
}

ObjectTracker::ObjectTracker() : matcher_(std::make_unique<TargetMatcher>()) {}

// Defined here because the unique_ptr needs the complete TargetMatcher to delete it, and the
// header only declares that class.
ObjectTracker::~ObjectTracker() = default;

bool ObjectTracker::start() {
    running_ = true;
    return true;
}

// Data sets keep their active flag, so a later start() resumes with the same ones.
void ObjectTracker::stop() {
    if (!running_) return;
    running_ = false;
    for (DataSet* dataSet : activeDataSets()) loseAll(*dataSet);
}

DataSet* ObjectTracker::loadDataSet(const std::string& path, std::string* error) {
    std::vector<DataSetTarget> targets;
    std::string why;
    if (!readDataSetFile(path, targets, why)) {
        logWarning("data set not loaded: " + why);
        if (error) *error = why;
        return nullptr;
    }
    auto dataSet = std::make_unique<DataSet>(path, std::move(targets), nextTrackableId_);
    // DataSet makes its trackables in the order of its targets, so one index serves both lists.
    for (size_t i = 0; i < dataSet->targets().size(); ++i) {
        if (matcher_->addTarget(dataSet->trackables()[i]->id(), dataSet->targets()[i].picture)) continue;
        why = path + ": the picture of target " + dataSet->targets()[i].name + " has too few features to be found";
        // The ids are handed out again by the next load, since nextTrackableId_ has not moved yet;
        // none may stay in the matcher.
        for (const auto& trackable : dataSet->trackables()) matcher_->removeTarget(trackable->id());
        logWarning("data set not loaded: " + why);
        if (error) *error = why;
        return nullptr;
    }
    // After a first set of three targets with ids 1 to 3, the next set starts at 4.
    nextTrackableId_ += int32_t(dataSet->trackables().size());
    dataSets_.push_back(std::move(dataSet));
    return dataSets_.back().get();
}

bool ObjectTracker::destroyDataSet(DataSet* dataSet) {
    // Deactivating also answers false for a held set that is merely inactive, so holds() decides
    // whether to go on.
    if (!deactivateDataSet(dataSet) && !holds(dataSet)) return false;
    // Must come before the erase, which destroys the trackables whose ids are read here.
    for (const auto& trackable : dataSet->trackables()) matcher_->removeTarget(trackable->id());
    dataSets_.erase(std::find_if(dataSets_.begin(), dataSets_.end(),
                                 [&](const std::unique_ptr<DataSet>& held) { return held.get() == dataSet; }));
    return true;
}

bool ObjectTracker::activateDataSet(DataSet* dataSet) {
    if (!holds(dataSet)) return false;
    dataSet->setActive(true);
    return true;
}

bool ObjectTracker::deactivateDataSet(DataSet* dataSet) {
    if (!holds(dataSet) || !dataSet->isActive()) return false;
    dataSet->setActive(false);
    loseAll(*dataSet);
    return true;
}

std::vector<DataSet*> ObjectTracker::activeDataSets() const {
    std::vector<DataSet*> active;
    for (const auto& dataSet : dataSets_)
        if (dataSet->isActive()) active.push_back(dataSet.get());
    return active;
}

std::vector<DataSet*> ObjectTracker::dataSets() const {
    std::vector<DataSet*> all;
    for (const auto& dataSet : dataSets_) all.push_back(dataSet.get());
    return all;
}

void ObjectTracker::trackFrame(const Image& frame, const CameraIntrinsics& camera) {
    if (!running_) return;
    const std::vector<DataSet*> active = activeDataSets();
    if (active.empty()) return;
    // The match calls below are not given the frame, so it has to be set first, once for all data
    // sets.
    matcher_->beginFrame(frame);
    for (DataSet* dataSet : active) {
        for (const auto& trackable : dataSet->trackables()) {
            TargetMatch match;
            if (matcher_->match(trackable->id(), trackable->width(), camera, match))
                trackable->foundInFrame(match.pose, match.corners);
            else trackable->missedInFrame();
        }
    }
}

// Compares addresses only, so a pointer that is not held is never dereferenced.
bool ObjectTracker::holds(const DataSet* dataSet) const {
    return dataSet != nullptr &&
           std::any_of(dataSets_.begin(), dataSets_.end(), [&](const auto& held) { return held.get() == dataSet; });
}

}
