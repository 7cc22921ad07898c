// Opening builder output as a serialized file over memory or a real file.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"

struct SerializedFileRelease
{
    void operator()(SerializedFile* file) const { file->Release(); }
};
using SerializedFilePtr = std::unique_ptr<SerializedFile, SerializedFileRelease>;

// Bytes kept alive beside the file that reads them.
struct OpenedSerializedFile
{
    std::unique_ptr<dynamic_array<uint8_t>> bytes;
    SerializedFilePtr file;
    int result = 0;
};

inline OpenedSerializedFile OpenSerializedFileInMemory(const std::vector<uint8_t>& bytes, uint32_t options = 0,
                                                       uint32_t readOffset = 0, int64_t readEnd = -1)
{
    OpenedSerializedFile opened;
    opened.bytes = std::make_unique<dynamic_array<uint8_t>>();
    opened.bytes->assign(bytes.begin(), bytes.end());
    opened.file.reset(new SerializedFile());
    opened.result =
        opened.file->OpenForReading(std::make_unique<MemoryCacheReader>(*opened.bytes), options, readOffset, readEnd);
    return opened;
}
