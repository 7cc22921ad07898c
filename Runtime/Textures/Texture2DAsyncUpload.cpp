// Texture2D pixels that lie in a resource file: the loading thread queues
// their read and upload with the upload manager, the main thread waits for
// it. Pixels the device cannot take as they are get converted on a job
// into the scaled block and the padded unscaled block.
#include <algorithm>
#include <cstring>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/TextureUploadLoadingHooks.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Serialize/Persistent/StoredResourcePath.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Has to equal kUsageModeNoScaledCopy in Texture2D.cpp, or streamed and direct uploads would treat
// the same texture differently.
constexpr int kUsageNoScaledCopy = 6;

// Bytes of one image, with its full mip chain if mips is set. It must match the size
// PrepareUploadData computes for its blocks.
int64_t BlockBytes(int width, int height, TextureFormat format, bool mips)
{
    return mips ? CalculateFullMipChainSize(width, height, format) : CalculateImageSize(width, height, format);
}

// The job: the read pixels (one image) into the conversion targets, [0]
// the padded unscaled block and [1] the scaled one. Each target holds
// exactly the block its size was made for.
void ConvertStreamedTexture2D(AsyncUploadRequest& request)
{
    const bool mips = (request.flags & kAsyncUploadMipMapFlag) != 0;
    const TextureFormat format = TextureFormat(request.format);
    // ConvertImageData works on SharedTextureData, so the raw bytes are wrapped in a temporary
    // block with the same layout as the stored image.
    SharedTextureData source(MemLabel::TempJobAlloc, request.width, request.height, format, request.sliceSize, 1,
                             request.mipCount, kTextureDataUninitialised);
    // Without read data, or with a block too small for it, the job ends and leaves the targets as
    // they were.
    if (request.data == nullptr || source.GetAllocatedBytes() < request.sliceSize)
        return;
    std::memcpy(source.GetData(), request.data, request.sliceSize);
    for (int target = 0; target < 2; ++target)
    {
        AsyncUploadConversionTarget& into = request.conversion[target];
        // The scaled target has size 0 when the usage mode wants no scaled copy, and is skipped
        // here.
        if (into.data == nullptr || into.size == 0)
            continue;
        const TextureFormat intoFormat = TextureFormat(into.format);
        // The chain length comes from the target's padded size and can exceed the source's:
        // 100x100 has 7 levels, 128x128 has 8. The loop stops at the shorter chain, and the
        // remaining level keeps the block's initial fill.
        const int intoMips = mips ? CalculateMipMapCount(into.width, into.height, 1) : 1;
        SharedTextureData block(MemLabel::TempJobAlloc, into.width, into.height, intoFormat, into.size, 1, intoMips,
                                kTextureDataFilled);
        // Target 0 copies compressed blocks and does not scale; target 1 is scaled and never
        // copies blocks raw.
        for (int m = 0; m < std::min(request.mipCount, intoMips); ++m)
            ConvertImageData(source, block, 0, m, target == 0, target == 1);
        std::memcpy(into.data, block.GetData(), std::min<size_t>(into.size, block.GetAllocatedBytes()));
    }
}

// The upload manager's 2D upload: the shared path with mip dropping.
bool UploadStreamedTexture2D(GfxDevice& device, TextureID texture, const uint8_t* data,
                             const AsyncUploadRequest& request, int width, int height, int format)
{
    const bool mips = (request.flags & kAsyncUploadMipMapFlag) != 0;
    // These values hold for pixels sent just as they were read; the loop replaces them when data
    // is a converted block.
    size_t size = request.sliceSize;
    int mipCount = request.mipCount;
    // A converted block is recognised by its address. The null test matters because an unused
    // target may hold a null pointer too, which would match null data.
    for (const AsyncUploadConversionTarget& target : request.conversion)
        if (data != nullptr && data == target.data)
        {
            size = target.size;
            mipCount = mips ? CalculateMipMapCount(width, height, 1) : 1;
        }
    UploadTexture2DData(texture, data, size, width, height, mipCount, TextureFormat(format), request.uploadFlags,
                        request.TextureClass(), request.colorSpace, Texture::GetMasterTextureLimit(), device);
    return true;
}

// A load integrates a texture only once the upload its threaded awake
// queued has completed.
bool PendingUploadOf(Object& object, AsyncUploadRequest*& request, uint64_t& fence)
{
    const Texture2D* texture = dynamic_cast<const Texture2D*>(&object);
    // False tells the loader that nothing is pending: the object is no 2D texture, or no request
    // was queued for it.
    if (texture == nullptr || texture->GetAsyncUploadHandle().first == nullptr)
        return false;
    request = texture->GetAsyncUploadHandle().first;
    fence = uint64_t(texture->GetAsyncUploadHandle().second);
    return true;
}

// Runs during static initialisation and connects both functions, so streamed textures work without
// an explicit set-up call. The bool exists to give the lambda a place to run.
const bool s_StreamedUploadInstalled = []
{
    GetAsyncUploadTextureOps().upload2D = &UploadStreamedTexture2D;
    GetTextureUploadLoadingHooks().pendingUpload = &PendingUploadOf;
    return true;
}();
}

void Texture2D::AwakeAfterLoadThreaded()
{
    (void)s_StreamedUploadInstalled;
    // Cleared first, so that any early return below leaves FinishAsyncUpload with nothing to wait
    // for.
    m_AsyncUpload = nullptr;
    if (m_StreamData.path.empty())
        return;
    // The stored path is confined to the folder of the file that names it;
    // one that leaves it is refused and the texture keeps no streamed pixels.
    const EngineString path = ResolveObjectResourcePath(GetInstanceID(), m_StreamData.path.c_str());
    if (path.empty())
        return;
    AsyncUploadRequest* request = GetAsyncUploadManager().AcquireRequest();
    if (request == nullptr)
        return;
    FileSystem* files = GetFileSystem();
    request->path = files != nullptr ? files->ToAbsolute(path.c_str()) : path;
    request->textureName = GetName();
    request->fileOffset = m_StreamData.offset;
    request->sliceSize = m_StreamData.size;
    // The whole image with its mip chain is read as one slice.
    request->sliceCount = 1;
    request->width = m_Width;
    request->height = m_Height;
    request->format = GetTextureFormat();
    request->mipCount = m_MipCount;
    // Decided before PrepareAsyncUpload, which sets m_Uploaded; read after it, even a first upload
    // would get 1 and count as an update.
    request->uploadFlags = m_Uploaded ? 1u : 3u;
    request->mipBias = m_TextureSettings.m_MipBias;
    request->primaryTexture = m_TexID;
    request->colorSpace = GetActiveTextureColorSpace();
    // A cube map names its own kind; an unset 2D dimension is 2D.
    const int dimension = GetDimension() == kTexDimCube ? kTexDimCube : kTexDim2D;
    // Each field is masked before its shift so that an unexpected value cannot spill into its
    // neighbours. An aniso level of 16, for example, lands as 16 << 8, or 0x1000.
    request->flags = (uint32_t(m_MipCount) & kAsyncUploadMipCountMask) |
                     ((uint32_t(GetEffectiveAniso(m_TextureSettings)) & 0x3Fu) << 8) |
                     ((uint32_t(dimension) & 0xFu) << kAsyncUploadKindShift) |
                     ((uint32_t(m_LightmapFormat) & 0xFu) << kAsyncUploadClassShift) |
                     ((uint32_t(m_TextureSettings.m_FilterMode) & 7u) << kAsyncUploadFilterShift) |
                     ((uint32_t(m_TextureSettings.m_WrapMode) & 3u) << kAsyncUploadWrapShift) |
                     ((uint32_t(GetActiveTextureColorSpace()) & 3u) << kAsyncUploadColorSpaceShift) |
                     (HasMipMap() ? kAsyncUploadMipMapFlag : 0u);
    // Has to follow the assignment of flags, since it adds its conversion bits to them.
    PrepareAsyncUpload(*request);
    // Taken before queueing, because the count could already have moved on once the manager has
    // the request. For the same reason all fields are filled in by now.
    m_AsyncUploadExpected = request->completedCount.load();
    m_AsyncUpload = request;
    GetAsyncUploadManager().QueueRequest(request);
}

bool Texture2D::PrepareAsyncUpload(AsyncUploadRequest& request)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = GetTextureFormat();
    const int block = std::max(GetTextureFormatBlockSize(format), 1);
    // The same test as in PrepareUploadData; the two must stay in step so that a texture gets the
    // same treatment on either path.
    const bool asIs = m_Width % block == 0 && m_Height % block == 0 && (m_PowerOfTwo || SupportsNonPowerOfTwo());
    request.flags &= ~(kAsyncUploadNeedsConversion | kAsyncUploadAlsoSecondary);
    if (!asIs)
    {
        const bool mips = HasMipMap();
        // As with direct uploads, scaling works on pixels, so compressed data is scaled as RGBA32.
        const TextureFormat scaledFormat = IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format;
        AsyncUploadConversionTarget& unscaled = request.conversion[0];
        AsyncUploadConversionTarget& scaled = request.conversion[1];
        unscaled.format = format;
        unscaled.width = GetTextureGLSize(m_Width, mips, format);
        unscaled.height = GetTextureGLSize(m_Height, mips, format);
        unscaled.size = uint32_t(BlockBytes(unscaled.width, unscaled.height, format, mips));
        scaled.format = scaledFormat;
        scaled.width = GetTextureGLSize(m_Width, mips, scaledFormat);
        scaled.height = GetTextureGLSize(m_Height, mips, scaledFormat);
        // A size of 0 makes the conversion job leave the scaled target out.
        scaled.size = m_LightmapFormat == kUsageNoScaledCopy
                          ? 0
                          : uint32_t(BlockBytes(scaled.width, scaled.height, scaledFormat, mips));
        request.flags |= kAsyncUploadNeedsConversion;
        request.convert = &ConvertStreamedTexture2D;
        // The second texture is needed when data and device size differ, as with 100x100 pixels
        // and a 128x128 device size. The job fills the unscaled block either way.
        if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != kUsageNoScaledCopy)
        {
            request.flags |= kAsyncUploadAlsoSecondary;
            request.secondaryTexture = m_UnscaledTexID;
            // From here on GetUnscaledTextureID returns the second ID, although the upload has yet
            // to run.
            m_UnscaledUploaded = true;
        }
    }
    m_Uploaded = true;
    return true;
}

void Texture2D::FinishAsyncUpload()
{
    RegisterTextureID(m_TexID, this);
    // Follows the size and usage test of PrepareAsyncUpload, so that the second ID is registered
    // when a second upload was requested.
    if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != kUsageNoScaledCopy)
        RegisterTextureID(m_UnscaledTexID, this);
    if (m_AsyncUpload != nullptr)
    {
        const QualitySettings* quality = GetQualitySettingsIfLoaded();
        // Waits for the count recorded when the request was queued. The buffer size falls back to
        // 4 while no quality settings are loaded.
        GetGfxDevice().WaitForAsyncUpload(0, m_AsyncUpload, m_AsyncUploadExpected,
                                          quality != nullptr ? quality->GetCurrent().asyncUploadBufferSize : 4);
        // The wait is over, so the handle must no longer report a pending upload, nor a second
        // call wait again.
        m_AsyncUpload = nullptr;
    }
    // The device got its pixels from the request, so a CPU block is not kept, whatever
    // m_IsReadable says.
    ReleaseTextureData();
}
