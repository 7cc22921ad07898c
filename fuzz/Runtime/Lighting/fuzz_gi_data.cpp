// Feeds damaged GI data files to their readers: the framed input workspace,
// cluster albedo, radiosity system core and probe-set core files, the
// visibility blob and the image container. The first byte picks the reader
// and its flags, the second the offset inside a larger buffer the stream
// is bound to (so that the file's end is not the buffer's end). Bad data
// must give no object, never a crash, a read outside the buffer or an
// allocation the file cannot describe.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Lighting/GI/GIDataStream.h"
#include "Runtime/Lighting/GI/GIFramedReaders.h"
#include "Runtime/Lighting/GI/GIImage.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
// Touches every kept byte, so that a block claimed longer than what was
// read shows as a read outside its allocation.
uint32_t Checksum(const GIDataObject* object)
{
    uint32_t sum = 0;
    if (object == nullptr)
        return sum;
    for (int i = 0; i < object->blockCount; ++i)
        for (uint32_t k = 0; object->blocks[i].data != nullptr && k < object->blocks[i].length; ++k)
            sum += object->blocks[i].data[k];
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t choice = data[0], offset = data[1];
    std::vector<uint8_t> buffer(size_t(offset) + size - 2 + 64, 0xCD);
    std::memcpy(buffer.data() + offset, data + 2, size - 2);
    MemoryGIDataStream stream(buffer.data() + offset, size - 2);
    const uint32_t flags = (choice & 0x80) != 0 ? 0xFFFFFFFFu : uint32_t(choice >> 3);
    volatile uint32_t sink = 0;
    GIDataObject* object = nullptr;
    switch (choice % 6)
    {
    case 0:
        object = ReadInputWorkspace(stream, flags);
        break;
    case 1:
        object = ReadClusterAlbedoWorkspaceMaterialData(stream);
        break;
    case 2:
        object = ReadRadSystemCore(stream, flags);
        break;
    case 3:
        object = ReadRadProbeSetCore(stream, flags);
        break;
    case 4:
        object = ReadVisibilityData(stream);
        break;
    default:
    {
        GIImage* image = CreateGIImage(1, 1);
        if (ReadGIImage(*image, stream) && image->texels != nullptr && image->width > 0 && image->height > 0)
            sink = image->texels[int64_t(image->width) * image->height - 1];
        DestroyGIImage(image);
        break;
    }
    }
    sink = sink + Checksum(object);
    (void)GetGIFlavourNameOfObject(object);
    DestroyGIDataObject(object);
    return 0;
}
