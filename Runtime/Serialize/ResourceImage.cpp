#include "Runtime/Serialize/ResourceImage.h"

#include <string>

#include "Runtime/Files/Utilities/File.h"
#include "Runtime/Files/FileSystemTypes.h"
#include "Runtime/Files/Utilities/FileUtilities.h"

const char* ResourceImageSuffix(ResourceImageKind kind)
{
    static const char* const kSuffixes[kResourceImageKindCount] = {"resG", "res", "resS"};
    return kind >= 0 && kind < kResourceImageKindCount ? kSuffixes[kind] : "";
}

bool ResourceImage::Read(const char* path)
{
    File file;
    if (!file.Open(path, kFileOpenRead, 0))
        return false;
    const uint64_t length = file.GetFileLength();
    const bool read = length <= SIZE_MAX && m_Bytes.resize_uninitialized(static_cast<size_t>(length)) &&
                      file.Read(0, m_Bytes.data(), length) == length;
    file.Close();
    if (!read)
        m_Bytes.clear();
    return read;
}

ResourceImageGroup ReadResourceImagesBeside(const char* path)
{
    ResourceImageGroup group;
    // The streamed kind is read by the objects that name it, in pieces.
    for (ResourceImageKind kind : {kResourceImageGPU, kResourceImage})
    {
        const std::string side = std::string(path) + "." + ResourceImageSuffix(kind);
        if (!IsFileCreated(side.c_str()))
            continue;
        auto image = std::make_unique<ResourceImage>();
        if (image->Read(side.c_str()))
            group.images[kind] = std::move(image);
    }
    return group;
}
