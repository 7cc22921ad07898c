/*
 * Builds a data set's trackables from its targets, in the same order and with consecutive ids.
 */
#include "platform/ar/DataSet.h"

namespace ar {

// The pictures must already be decoded, as their sizes give the proportions: 400 by 300 pixels
// gives 0.75. The loop reads targets_ because the parameter has been moved from.
DataSet::DataSet(std::string path, std::vector<DataSetTarget> targets, int32_t firstTrackableId)
    : path_(std::move(path)), targets_(std::move(targets)) {
    int32_t id = firstTrackableId;
    for (const DataSetTarget& target : targets_) {
        const float heightOverWidth = float(target.picture.height) / float(target.picture.width);
        trackables_.push_back(std::make_unique<Trackable>(id++, target.name, target.width, heightOverWidth,
                                                          target.extendedTrackingAllowed, this));
    }
}

}
