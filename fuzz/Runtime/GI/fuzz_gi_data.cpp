// Feeds damaged GI data files to their readers: the framed input workspace,
// cluster albedo, radiosity system core and probe-set core files, the
// visibility blob (and the form-factor set it may hold, gathered over once)
// and the image container; the input workspace made into the kit's object
// with its points' places; and a system's core with its
// directionality ("rgb"), made into the kit's objects and given the albedo
// buffers its output size asks for, as the data store does. The first byte
// picks the reader and its flags, the second the offset inside a larger
// buffer the stream is bound to (so that the file's end is not the
// buffer's end). Bad data must give no object, never a crash, a read
// outside the buffer or an allocation the files cannot describe.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/Scene/GIDataStream.h"
#include "Runtime/GI/Scene/GIFramedReaders.h"
#include "Runtime/GI/Scene/GIImage.h"
#include "fuzz/support/QuietConsole.h"
#include "platform/gi/GIKit.h"

namespace
{
// The kit's stream over a GI data stream (whose short reads fail it).
class GeoStreamOver final : public Geo::IGeoStream
{
public:
    explicit GeoStreamOver(GIDataStream& stream) : m_Stream(stream) {}
    size_t Write(const void*, size_t, size_t) override { return 0; }
    size_t Read(void* data, size_t elementSize, size_t count) override
    {
        const size_t n = elementSize * count;
        return n > 0 && m_Stream.Read(data, n) == n ? count : 0;
    }
    uint64_t GetPosition() const override { return m_Stream.GetPosition(); }
    bool SetPosition(uint64_t position) override { return m_Stream.SetPosition(position); }
    bool IsAtEnd() const override { return false; }
    bool IsOk() const override { return m_Stream.IsOk(); }

private:
    GIDataStream& m_Stream;
};

// A core (its framed file first, its length in the first two bytes) and a
// directionality (the rest): the albedo buffers are made only for an
// output the directionality describes.
uint32_t LoadSystemCore(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t coreLength = std::min<size_t>(size - 2, size_t(data[0] | data[1] << 8));
    MemoryGIDataStream coreStream(data + 2, coreLength);
    GIDataObject* object = ReadRadSystemCore(coreStream, 4);
    Enlighten::RadSystemCore* core =
        object != nullptr ? Enlighten::CreateRadSystemCore(object->header, object->headerSize) : nullptr;
    DestroyGIDataObject(object);
    Geo::GeoRGBXTexture* directionality = Geo::GeoRGBXTexture::Create();
    MemoryGIDataStream rgbBytes(data + 2 + coreLength, size - 2 - coreLength);
    GeoStreamOver rgb(rgbBytes);
    uint32_t sum = 0;
    int width = 0, height = 0;
    if (directionality->Load(rgb) && Enlighten::IsOutputDescribedBy(core, directionality) &&
        Enlighten::GetTextureSize(core, 1, width, height) && width > 0 && height > 0)
    {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        std::vector<uint8_t> albedo(bytes), emission(bytes);
        sum = albedo[bytes - 1] + emission[bytes - 1];
    }
    directionality->Release();
    Enlighten::ReleaseRadSystemCore(core);
    return sum;
}

// The object's block as the kit takes it; empty where there is none.
Enlighten::DataBlock BlockOf(const GIDataObject* object, int index)
{
    Enlighten::DataBlock block;
    if (object != nullptr && index < object->blockCount && object->blocks[index].data != nullptr)
    {
        block.data = object->blocks[index].data;
        block.length = object->blocks[index].length;
    }
    return block;
}

// The visibility blob as the kit reads it, for the point count it claims
// (capped), and one gathering pass over what it holds.
uint32_t GatherOverFormFactors(const GIDataObject* object)
{
    const Enlighten::DataBlock block = BlockOf(object, 0);
    if (block.length < 8)
        return 0;
    uint32_t claimed;
    std::memcpy(&claimed, block.data + 4, 4);
    Enlighten::FormFactorSet set;
    if (Enlighten::ReadFormFactorSet(block.data, block.length, int(std::min<uint32_t>(claimed, 1u << 20)), set) !=
        Enlighten::FormFactorRead::kRead)
        return 0;
    const size_t points = size_t(set.GetPointCount());
    std::vector<float> sent(points * 3, 1.0f), gathered(points * 3), coverage(points);
    Enlighten::GatherOverFormFactors(set, sent.data(), gathered.data(), coverage.data());
    return points > 0 ? uint32_t(coverage[points - 1] * 1000.0f) : 0;
}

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
    switch (choice % 7)
    {
    case 0:
        object = ReadInputWorkspace(stream, flags);
        if (object != nullptr)
            if (Enlighten::InputWorkspace* workspace = Enlighten::CreateInputWorkspace(
                    object->header, object->headerSize, BlockOf(object, 0), BlockOf(object, 1)))
            {
                sink = uint32_t(workspace->texelUVs.size());
                Enlighten::ReleaseInputWorkspace(workspace);
            }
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
        sink = GatherOverFormFactors(object);
        break;
    case 6:
        sink = LoadSystemCore(buffer.data() + offset, size - 2);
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
