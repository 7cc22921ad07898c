// Reading and writing data set files (the format is in DataSet.h).
#include "platform/ar/DataSet.h"

#include "platform/ar/PictureCodec.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace ar {

namespace {

// The reader compares the whole first line with this, so even a trailing space or carriage return
// makes it refuse the file.
constexpr const char* kDataSetHeader = "velora-ar-dataset 1";

// Keeps the slash so that a file name can be appended directly: "sets/a.txt" gives "sets/". A path
// without a slash gives an empty folder, and the joined name is then relative to the working
// directory.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads at most limit bytes; false when the file is missing or larger.
bool readSmallFile(const std::string& path, size_t limit, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    // One byte more than the limit is asked for, so that a file that is too large shows itself
    // without being read whole: with a limit of 65536, a file of 70000 bytes yields 65537. A
    // shorter file ends the read early, which is no error here; gcount() tells how much arrived.
    bytes.assign(limit + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    if (bytes.size() > limit) {
        error = path + " is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

// Keeps folder + name inside the folder: no separator of either kind, no step to the parent, and
// no NUL, at which the system's file calls would end the path.
bool plainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// Takes the rest of a line whose keyword has already been read. For "target stones 0.25 yes
// stones.png" the stream stands after "target" and yields exactly four words; a fifth is refused,
// so neither names nor picture files can contain spaces. On failure target may be partly filled,
// and error is then never empty, which parseDataSetText relies on.
bool parseTargetLine(std::istringstream& line, DataSetTarget& target, std::string& error) {
    std::string width, extended, extra;
    if (!(line >> target.name >> width >> extended >> target.pictureFile) || (line >> extra)) {
        error = "a target line needs a name, a width, yes or no, and a picture file";
        return false;
    }
    if (target.name.size() > kMaxTargetNameLength) {
        error = "target name longer than " + std::to_string(kMaxTargetNameLength) + " characters";
        return false;
    }
    // from_chars reads the same text whatever the process's locale says.
    const auto [end, failure] = std::from_chars(width.data(), width.data() + width.size(), target.width);
    // The number has to use up the whole word, so "0.25m" fails. from_chars also accepts "inf" and
    // "nan", which the finite check turns away.
    if (failure != std::errc() || end != width.data() + width.size() || !std::isfinite(target.width) ||
        target.width <= 0) {
        error = "target " + target.name + " has no positive width";
        return false;
    }
    if (extended != "yes" && extended != "no") {
        error = "target " + target.name + ": extended tracking is yes or no";
        return false;
    }
    target.extendedTrackingAllowed = extended == "yes";
    if (!plainFileName(target.pictureFile)) {
        error = "target " + target.name + ": the picture must be a file beside the data set";
        return false;
    }
    return true;
}

}

// Collects into a local list and hands it over only at the end, so targets is empty after any
// failure.
bool parseDataSetText(const std::string& text, std::vector<DataSetTarget>& targets, std::string& error) {
    targets.clear();
    if (text.size() > kMaxDataSetFileBytes) {
        error = "larger than " + std::to_string(kMaxDataSetFileBytes) + " bytes";
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kDataSetHeader) {
        error = "not a data set file";
        return false;
    }
    std::vector<DataSetTarget> read;
    std::set<std::string> names;
    int lineNumber = 1;
    while (std::getline(lines, line)) {
        ++lineNumber;
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#') continue;
        DataSetTarget target;
        std::string why;
        if (keyword != "target") {
            why = "unknown entry " + keyword.substr(0, kMaxTargetNameLength);
        } else if (read.size() == kMaxDataSetTargets) {
            why = "more than " + std::to_string(kMaxDataSetTargets) + " targets";
        } else if (parseTargetLine(words, target, why) && !names.insert(target.name).second) {
            why = "target " + target.name + " is named twice";
        }
        if (!why.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        read.push_back(std::move(target));
    }
    if (read.empty()) {
        error = "names no target";
        return false;
    }
    targets = std::move(read);
    return true;
}

// All or nothing: the pictures are decoded into the local list, and one that is missing, too large
// or undecodable fails the whole data set. Errors from the parser and the decoder get the file's
// path put in front; those of readSmallFile already carry it.
bool readDataSetFile(const std::string& path, std::vector<DataSetTarget>& targets, std::string& error) {
    targets.clear();
    std::string text;
    if (!readSmallFile(path, kMaxDataSetFileBytes, text, error)) return false;
    std::vector<DataSetTarget> read;
    if (!parseDataSetText(text, read, error)) {
        error = path + ": " + error;
        return false;
    }
    const std::string folder = folderOf(path);
    for (DataSetTarget& target : read) {
        std::string bytes;
        if (!readSmallFile(folder + target.pictureFile, kMaxTargetPictureBytes, bytes, error)) return false;
        if (!decodePicture(bytes, kMaxTargetPictureSide, target.picture, error)) {
            error = folder + target.pictureFile + ": " + error;
            return false;
        }
    }
    targets = std::move(read);
    return true;
}

// Pictures are written as the loop goes and the text file last. A failure at a target therefore
// leaves an existing data set file untouched, though pictures written before it stay.
bool writeDataSetFile(const std::string& path, const std::vector<DataSetTarget>& targets, std::string& error) {
    std::ostringstream text;
    text << kDataSetHeader << "\n";
    const std::string folder = folderOf(path);
    for (const DataSetTarget& target : targets) {
        // The reader splits lines at white space, so such a name would come back as several words.
        // Writing !(width > 0) instead of width <= 0 refuses NaN as well.
        if (target.name.empty() || target.name.find_first_of(" \t\n") != std::string::npos ||
            !plainFileName(target.pictureFile) || target.picture.empty() || !(target.width > 0) ||
            !std::isfinite(target.width)) {
            error = "target " + target.name +
                    " cannot be written: it needs a plain name and file, a positive width and a picture";
            return false;
        }
        std::string png;
        if (!encodePicturePNG(target.picture, png, error)) return false;
        std::ofstream picture(folder + target.pictureFile, std::ios::binary | std::ios::trunc);
        if (!picture.write(png.data(), std::streamsize(png.size()))) {
            error = "cannot write " + folder + target.pictureFile;
            return false;
        }
        char width[32];
        // Without a precision to_chars gives the shortest text that from_chars reads back as the
        // same float, 0.1f as "0.1", and it ignores the locale. It adds no terminating NUL, so the
        // length comes from written.ptr.
        const auto written = std::to_chars(width, width + sizeof width, target.width);
        text << "target " << target.name << ' ' << std::string_view(width, size_t(written.ptr - width)) << ' '
             << (target.extendedTrackingAllowed ? "yes" : "no") << ' ' << target.pictureFile << "\n";
    }
    std::ofstream out(path, std::ios::trunc);
    // The stream buffers its output, so a full disk may show only when it is flushed.
    if (!(out << text.str()) || !out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}
