// Arbitrary bytes as a data set file's text and as one of its pictures. A
// text that is taken has between one and the most targets, each with a
// short plain name, a positive width and a picture file beside the data
// set; a picture that decodes has the size its header says, within the
// limit; every refusal says why.
#include "platform/ar/DataSet.h"
#include "platform/ar/PictureCodec.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ar::DataSetTarget> targets;
    std::string error;
    if (ar::parseDataSetText(bytes, targets, error))
    {
        if (targets.empty() || targets.size() > ar::kMaxDataSetTargets)
            abort();
        for (const ar::DataSetTarget& target : targets)
        {
            if (target.name.empty() || target.name.size() > ar::kMaxTargetNameLength)
                abort();
            if (!(target.width > 0) || !std::isfinite(target.width))
                abort();
            if (target.pictureFile.empty() || target.pictureFile.find('/') != std::string::npos ||
                target.pictureFile == "..")
                abort();
        }
    }
    else if (error.empty())
        abort();

    ar::Image picture;
    error.clear();
    if (ar::decodePicture(bytes, 256, picture, error))
    {
        if (picture.width <= 0 || picture.height <= 0 || picture.width > 256 || picture.height > 256 ||
            picture.bgra.size() != size_t(picture.width) * size_t(picture.height) * 4)
            abort();
    }
    else if (error.empty())
        abort();
    return 0;
}
