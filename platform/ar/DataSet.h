// A data set: the image targets a tracker looks for, loaded from a data
// set file. The file is text: a first line "velora-ar-dataset 1", then one
// line per target,
//
//     target NAME WIDTH EXTENDED PICTURE
//
// with NAME without spaces, WIDTH the printed picture's width (the units
// of the target's pose), EXTENDED "yes" or "no" (whether the target allows
// extended tracking) and PICTURE a PNG file beside the data set file (a
// plain file name: no folders, so a data set reads only its own folder).
// Blank lines and lines starting with "#" are skipped.
#pragma once

#include "platform/ar/ArTypes.h"
#include "platform/ar/Trackable.h"

#include <memory>
#include <string>
#include <vector>

namespace ar {

// What a data set file may hold.
inline constexpr size_t kMaxDataSetFileBytes = 64 * 1024;
inline constexpr size_t kMaxDataSetTargets = 32;
inline constexpr size_t kMaxTargetNameLength = 64;
inline constexpr int kMaxTargetPictureSide = 2048;
inline constexpr size_t kMaxTargetPictureBytes = 16 * 1024 * 1024;

// One target as written and read.
struct DataSetTarget {
    std::string name;
    float width = 0;
    bool extendedTrackingAllowed = true;
    std::string pictureFile;  // a file name beside the data set file
    Image picture;
};

// Checks a data set file's text and takes its targets (without their
// pictures); false, with a sentence in error, for anything it cannot take.
bool parseDataSetText(const std::string& text, std::vector<DataSetTarget>& targets, std::string& error);
// Reads and checks a data set file and its pictures; false, with a
// sentence in error, for anything it cannot take.
bool readDataSetFile(const std::string& path, std::vector<DataSetTarget>& targets, std::string& error);
// Writes the data set file and each target's picture (as PNG, named by its
// pictureFile) into the file's folder; false, with a sentence, on failure.
bool writeDataSetFile(const std::string& path, const std::vector<DataSetTarget>& targets, std::string& error);

class DataSet {
public:
    DataSet(std::string path, std::vector<DataSetTarget> targets, int32_t firstTrackableId);
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // The path it was loaded from, as given.
    const std::string& path() const { return path_; }
    bool isActive() const { return active_; }
    const std::vector<std::unique_ptr<Trackable>>& trackables() const { return trackables_; }
    const std::vector<DataSetTarget>& targets() const { return targets_; }

    // The object tracker's side.
    void setActive(bool active) { active_ = active; }

private:
    std::string path_;
    std::vector<DataSetTarget> targets_;
    std::vector<std::unique_ptr<Trackable>> trackables_;
    bool active_ = false;
};

}
