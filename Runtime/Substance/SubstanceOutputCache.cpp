/*
 * Moves rendered texture pixels between memory and disk, one file per output, and keeps the
 * folder's entry list in step with the files. A read pass loads what it can, hands the buffers to
 * the substance system and collects the package UIDs it satisfied; the later write pass takes that
 * set so that it does not store the same outputs again. In both passes a file that fails is
 * deleted and dropped from the list, and a folder whose list ends up empty is removed. The list is
 * written back only after all outputs have been handled.
 */
#include "Runtime/Substance/SubstanceOutputCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveSizeLimits.h"
#include "Runtime/Files/Archive/Lz4Compressor.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/Platform/ShellFolders.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/Player/Loop/Caching.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
// Assembles the value from little-endian bytes. Each byte is widened to uint32_t before its shift,
// because a byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t LoadU32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Writes the lowest byte first, the order LoadU32 expects: 0xF0000D01 is stored as 01 0D 00 F0.
void StoreU32(uint8_t* bytes, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[k] = uint8_t(value >> (8 * k));
}

bool CachesOutputs(const ProceduralMaterialData& data)
{
    return IsLoadingBehaviorCached(data.m_LoadingBehavior);
}

// A mip count of 0 stands for the chain computed from the texture's size. Reader and writer both
// resolve it here, so they pass the same count to the size calculation.
int MipCountOf(const SubstanceOutputTexture& texture)
{
    return texture.mipCount != 0 ? texture.mipCount : CalculateMipMapCount(texture.width, texture.height, 1);
}

void RemovePath(std::vector<std::string>& paths, const std::string& path)
{
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

// A failed read gives an empty list, whatever was put into it before the failure; callers treat
// that as nothing cached.
std::vector<std::string> ReadEntryList(const std::string& folder)
{
    std::vector<std::string> paths;
    int64_t time = 0;
    if (!Caching::ReadCacheInfo(folder, time, &paths))
        paths.clear();
    return paths;
}

// Stores the list and stamps the folder with the current time. The read pass calls this too, so
// reading an entry also renews its time.
void RecordEntryList(const std::string& folder, const std::vector<std::string>& paths)
{
    Cache& cache = GetCaching().GetCurrentCache();
    cache.WriteEntryInfo(folder, paths);
    cache.TouchEntry(folder, int64_t(std::time(nullptr)));
}
}

// Bytes are not padded: 0, 10 and 255 give "010255".
std::string GetSubstanceCacheFolderName(const Hash128& hash)
{
    std::string name;
    for (uint8_t byte : hash.hashData.bytes)
        name += std::to_string(unsigned(byte));
    return name;
}

std::string GetSubstanceCacheFolder(const ProceduralMaterialData& data)
{
    return GetCaching().GetCurrentCache().GetCachedPath(GetSubstanceCacheFolderName(data.m_Hash), true);
}

std::string GetSubstanceCacheFileName(uint32_t packageUID)
{
    // The longest name, "4294967295.cache", needs 17 bytes with its terminator.
    char name[32];
    std::snprintf(name, sizeof name, "%u.cache", packageUID);
    return name;
}

// Loads one file into outputs, keyed by texture instance ID. The path is set before anything can
// fail, because the caller needs it to delete and unlist a bad file. With checkOnly the answer
// covers just the magic number and the file length, and outputs is left alone.
bool ReadSubstanceCacheFile(const ProceduralMaterialData&, std::string& path,
                            std::map<int32_t, SubstanceOutputTexture>& outputs, const std::string& folder,
                            const SubstanceOutputInfo& output, bool checkOnly)
{
    path = folder + "/" + GetSubstanceCacheFileName(output.PackageUID());
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenRead, 1))
        return false;
    uint8_t header[kSubstanceCacheHeaderSize];
    uint64_t read = 0;
    const uint64_t length = file.Size();
    if (!file.Read(sizeof header, header, &read) || read != sizeof header)
        return false;
    const uint32_t compressed = LoadU32(header + 12);
    const uint32_t uncompressed = LoadU32(header + 16);
    // The sum is done in 64 bits, so a huge compressed size cannot wrap round to match. A
    // compressed size of 1000 requires a length of 1020.
    const bool valid = LoadU32(header) == kSubstanceCacheMagic && length == uint64_t(compressed) + sizeof header;
    if (checkOnly || !valid || compressed == 0 || uncompressed == 0)
        return checkOnly ? valid : false;
    SubstanceOutputTexture texture;
    std::memcpy(&texture.width, header + 4, 2);
    std::memcpy(&texture.height, header + 6, 2);
    texture.pixelFormat = header[8];
    texture.channelOrder = header[9];
    texture.mipCount = header[10];
    // The pixels must be what the description's chain holds, and no more
    // than the stored block can expand to: neither size read from the file
    // is trusted for the allocation alone.
    if (texture.width == 0 || texture.height == 0 ||
        int64_t(uncompressed) != CalculateMipMapsSize(texture.width, texture.height,
                                                      TextureFormat(output.textureFormat), MipCountOf(texture)) ||
        uint64_t(uncompressed) > MaxDecodedSize(kCompressionLz4, compressed))
        return false;
    // The length check has already tied this size to the real file, so the block is never larger
    // than the file itself.
    std::vector<uint8_t> block(compressed);
    if (!file.Read(compressed, block.data(), &read) || read != compressed)
        return false;
    auto* pixels = static_cast<uint8_t*>(KOVEX_MALLOC_ALIGNED(MemLabel::Substance, uncompressed, 16));
    if (pixels == nullptr)
    {
        char message[128];
        std::snprintf(message, sizeof message, "Could not allocate %d bytes in OnMalloc (SubstanceSystem)",
                      int(uncompressed));
        ErrorString(message);
        return false;
    }
    // The decompressor takes the sizes by pointer: destinationSize goes in as the capacity and is
    // then compared with the expected size, so a block that expands to less is refused and its
    // buffer freed.
    size_t sourceSize = compressed, destinationSize = uncompressed;
    Lz4Decompressor decompressor;
    if (!decompressor.Decompress(block.data(), &sourceSize, pixels, &destinationSize) ||
        destinationSize != uncompressed)
    {
        KOVEX_FREE(MemLabel::Substance, pixels);
        return false;
    }
    texture.buffer = pixels;
    // The map owns the pixel buffers. If two outputs name the same texture, the second replaces
    // the first, whose buffer must be freed here or it would leak.
    SubstanceOutputTexture& slot = outputs[output.textureInstanceID];
    if (slot.buffer != nullptr)
        KOVEX_FREE(MemLabel::Substance, slot.buffer);
    slot = texture;
    return true;
}

// Returns true only when each output that has a texture was loaded. A partial read still counts:
// the loaded outputs are merged and their UIDs put in cachedUIDs, so that only the rest are
// rendered.
bool ReadOutputsFromCache(ProceduralMaterialData& data, std::set<uint32_t>& cachedUIDs)
{
    if (!CachesOutputs(data) || data.HasFlag(kProceduralCacheStale))
        return false;
    const std::string folder = GetSubstanceCacheFolder(data);
    if (folder.empty())
        return false;
    std::vector<std::string> paths = ReadEntryList(folder);
    if (paths.empty())
        return false;
    bool all = true;
    std::map<int32_t, SubstanceOutputTexture> read;
    for (const SubstanceOutputInfo& output : data.outputs)
    {
        // Outputs without a texture are neither read nor treated as a miss; their files, if
        // listed, stay listed.
        if (output.textureInstanceID == 0)
            continue;
        std::string path;
        if (ReadSubstanceCacheFile(data, path, read, folder, output, false))
            cachedUIDs.insert(output.PackageUID());
        else
        {
            DeleteFileOrDirectory(path.c_str());
            RemovePath(paths, path);
            all = false;
        }
    }
    // The merge happens before the early return below, so what was read reaches the current
    // outputs even when the result is false.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->MergeCachedOutputs(read);
    if (paths.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return false;
    }
    RecordEntryList(folder, paths);
    return all;
}

// Returns true when the file at path may be listed. On false the file may exist empty or half
// written, since it is opened before compression; the caller then deletes it.
bool WriteSubstanceCacheFile(const ProceduralMaterialData&, std::string& path, const std::string& folder,
                             const SubstanceOutputInfo& output, const SubstanceOutputTexture& texture)
{
    path = folder + "/" + GetSubstanceCacheFileName(output.PackageUID());
    // An existing file is kept as it is when the output's state says its pixels were already
    // uploaded.
    if (IsFileCreated(path.c_str()) &&
        (output.uploadState == kProceduralBakedUploaded || output.uploadState == kProceduralGeneratedUploaded))
        return true;
    const int mips = MipCountOf(texture);
    const int64_t uncompressed =
        CalculateMipMapsSize(texture.width, texture.height, TextureFormat(output.textureFormat), mips);
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenWrite, 1))
        return false;
    Lz4Compressor compressor;
    const size_t bound = compressor.GetMaxCompressedSize(size_t(uncompressed));
    bool written = false;
    void* block = KOVEX_MALLOC_NULL(MemLabel::TempAlloc, bound);
    if (block == nullptr)
    {
        char message[128];
        std::snprintf(message, sizeof message, "Could not allocate %d bytes for cache data compression", int(bound));
        ErrorString(message);
    }
    else
    {
        // Goes in as the block's capacity and comes back as the compressed size. Empty or missing
        // pixels are caught first, so Compress is not called for them.
        size_t compressed = bound;
        if (uncompressed <= 0 || texture.buffer == nullptr ||
            !compressor.Compress(texture.buffer, size_t(uncompressed), block, &compressed, 0))
            ErrorString("LZ4 compression failure during cache data compression");
        else if (GetCaching().GetCurrentCache().FreeSpace(int64_t(compressed) + int64_t(kSubstanceCacheHeaderSize)))
        {
            // Zeroed so that the reserved byte at offset 11 has a fixed value.
            uint8_t header[kSubstanceCacheHeaderSize] = {};
            StoreU32(header, kSubstanceCacheMagic);
            std::memcpy(header + 4, &texture.width, 2);
            std::memcpy(header + 6, &texture.height, 2);
            header[8] = texture.pixelFormat;
            header[9] = texture.channelOrder;
            header[10] = uint8_t(mips);
            StoreU32(header + 12, uint32_t(compressed));
            StoreU32(header + 16, uint32_t(uncompressed));
            uint64_t count = 0;
            // Each step runs only if the one before it succeeded, and a short write counts as a
            // failure.
            written = compressed != 0 && file.Write(sizeof header, header, &count) && count == sizeof header &&
                      file.Write(compressed, block, &count) && count == compressed;
            if (!written)
                ErrorString("Error while writing compressed cache data");
        }
        KOVEX_FREE(MemLabel::TempAlloc, block);
    }
    // Closed before the path is used again, here and in the caller, which may delete the file.
    file.Close();
    KovexSetExcludeFromBackup(path.c_str(), true);
    return written;
}

// The outputs map holds textures merged from the cache as well as rendered ones, which is why
// cachedUIDs is checked. Starting from the existing list keeps those cached files listed.
void WriteOutputsToCache(ProceduralMaterialData& data, const std::map<int32_t, SubstanceOutputTexture>& outputs,
                         const std::set<uint32_t>& cachedUIDs)
{
    if (!CachesOutputs(data) || data.HasFlag(kProceduralCacheWritten) || data.HasFlag(kProceduralCacheStale))
        return;
    const std::string folder = GetSubstanceCacheFolder(data);
    if (folder.empty())
        return;
    std::vector<std::string> paths = ReadEntryList(folder);
    for (const auto& entry : outputs)
    {
        const SubstanceOutputInfo* output = nullptr;
        for (const SubstanceOutputInfo& candidate : data.outputs)
            if (candidate.textureInstanceID == entry.first)
            {
                output = &candidate;
                break;
            }
        if (output == nullptr || cachedUIDs.count(output->PackageUID()) != 0)
            continue;
        std::string path;
        if (WriteSubstanceCacheFile(data, path, folder, *output, entry.second))
        {
            // A rewritten file is already in the list and must not be added twice.
            if (std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(path);
        }
        else
        {
            DeleteFileOrDirectory(path.c_str());
            RemovePath(paths, path);
        }
    }
    if (paths.empty())
    {
        DeleteFileOrDirectory(folder.c_str());
        return;
    }
    RecordEntryList(folder, paths);
    // Set only once the list is recorded. If nothing could be stored, the flag stays clear and a
    // later call tries again.
    data.m_Flags |= kProceduralCacheWritten;
}
