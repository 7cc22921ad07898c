// The side files of a serialized file: next to "x.assets" may lie
// "x.assets.resG" and "x.assets.res", each read whole into memory when the
// file opens and kept as long as the file; "x.assets.resS" has the same
// place but is streamed by the objects that name it, never read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Runtime/Core/Containers/dynamic_array.h"

enum ResourceImageKind
{
    kResourceImageGPU = 0,      // ".resG"
    kResourceImage = 1,         // ".res"
    kResourceImageStreamed = 2, // ".resS"
    kResourceImageKindCount = 3,
};

// The suffix of a kind's side file, without the dot.
const char* ResourceImageSuffix(ResourceImageKind kind);

// One side file's bytes, read whole.
class ResourceImage
{
public:
    // False when the file cannot be read whole (the cause logged by the
    // file layer); the image is then empty.
    bool Read(const char* path);
    const dynamic_array<uint8_t>& GetBytes() const { return m_Bytes; }

private:
    dynamic_array<uint8_t> m_Bytes{MemLabel::Resource};
};

// The images a serialized file owns, by kind; null where there is none.
struct ResourceImageGroup
{
    std::unique_ptr<ResourceImage> images[kResourceImageKindCount];
};

// The images of the kinds read whole that exist beside path.
ResourceImageGroup ReadResourceImagesBeside(const char* path);
