/*
 * Reads GI solver files from a stream into heap objects that the caller frees with
 * DestroyGIDataObject. The four framed kinds share ReadFramed and differ only in a constant layout
 * giving version, header size and which blocks to keep; the visibility blob has its own short
 * reader on the same block code. Failure at any point gives null, with whatever was already read
 * released.
 */
#include "Runtime/GI/Scene/GIFramedReaders.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GI/Scene/GIDataFiles.h"
#include "Runtime/GI/Scene/GIDataStream.h"

namespace
{
const size_t kGIBlockAlignment = 16;
const uint32_t kAnyFlag = 0; // a block kept whatever the flags
const uint32_t kNeverKept = 0xFFFFFFFFu;

// One kind's frame: its version, fixed header and, per block in file
// order, the flag that keeps it (kAnyFlag: always, kNeverKept: never).
struct GIFrameLayout
{
    GIDataKind kind;
    uint32_t version;
    int headerSize;
    int blockCount;
    // Slots past blockCount are zero, which equals kAnyFlag, but the read loop stops before them.
    // The flags need not rise in file order: for the probe-set core, flags 3 keep blocks 1 (flag
    // 1) and 4 (flag 2).
    uint32_t keepFlags[GIDataObject::kMaxBlocks];
    // A stream error after the last block refuses the object.
    bool requireCleanEnd;
};

const GIFrameLayout kInputWorkspaceFrame{kGIInputWorkspace, 16, 16, 5, {kAnyFlag, 2, 4, 8, 16}, true};
const GIFrameLayout kClusterAlbedoFrame{kGIClusterAlbedoMaterial, 11, 16, 3, {kNeverKept, kAnyFlag, kAnyFlag}, false};
const GIFrameLayout kRadSystemCoreFrame{kGIRadSystemCore, 36, 48, 4, {kAnyFlag, kNeverKept, 4, 1}, true};
const GIFrameLayout kRadProbeSetCoreFrame{kGIRadProbeSetCore, 29, 128, 6, {1, kNeverKept, 8, 2, 4, 16}, true};

bool ReadExactly(GIDataStream& stream, void* destination, size_t length)
{
    return stream.Read(destination, length) == length;
}

bool ReadU32(GIDataStream& stream, uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadExactly(stream, bytes, 4))
        return false;
    // Built byte by byte, so the result does not depend on the machine's byte order: 74 51 10 AD
    // gives 0xAD105174. On a short read the value is left untouched.
    value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

bool ReadU16(GIDataStream& stream, uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadExactly(stream, bytes, 2))
        return false;
    value = uint16_t(bytes[0] | bytes[1] << 8);
    return true;
}

bool Kept(uint32_t keepFlag, uint32_t flags)
{
    // kNeverKept has all bits set, so it must be ruled out before the bit test or any non-zero
    // flags would match it. With flags 4, a system core keeps blocks 1 and 3 and skips 2 and 4.
    return keepFlag == kAnyFlag || (keepFlag != kNeverKept && (flags & keepFlag) != 0);
}

// Reads (or skips) a block's bytes once its length is known to fit.
bool ReadBlockData(GIDataStream& stream, GIDataBlock& block, bool keep)
{
    if (block.length > stream.GetRemaining())
        return false;
    // A skipped block keeps its stored length but has null data, so users must test data, not
    // length.
    if (!keep)
        return stream.SetPosition(stream.GetPosition() + block.length);
    if (block.length == 0)
        return true;
    // The pointer is stored in the block before the read, so a read that fails midway still leaves
    // the memory where DestroyGIDataObject finds it.
    block.data = static_cast<uint8_t*>(KOVEX_MALLOC_ALIGNED(MemLabel::GI, block.length, kGIBlockAlignment));
    return block.data != nullptr && ReadExactly(stream, block.data, block.length);
}

GIDataObject* ReadFramed(GIDataStream& stream, const GIFrameLayout& layout, uint32_t flags)
{
    uint32_t signature = 0, version = 0;
    if (!ReadU32(stream, signature) || !ReadU32(stream, version) || signature != kGIFileSignature ||
        version != layout.version || uint64_t(layout.headerSize) > stream.GetRemaining())
        return nullptr;
    GIDataObject* object = KOVEX_NEW(GIDataObject, MemLabel::GI)();
    object->kind = layout.kind;
    object->headerSize = layout.headerSize;
    bool good = ReadExactly(stream, object->header, size_t(layout.headerSize));
    for (int i = 0; good && i < layout.blockCount; ++i)
    {
        GIDataBlock& block = object->blocks[i];
        // Raised before the block is read, because DestroyGIDataObject frees only the first
        // blockCount blocks and must include one that fails halfway.
        object->blockCount = i + 1;
        // The order of these tests is the order of the fields in the file, and the first failure
        // stops the rest. The type has to match before the block's length is acted on.
        good = ReadU16(stream, block.type) && ReadU16(stream, block.flavour) && ReadU32(stream, block.length) &&
               block.type == i + 1 && ReadBlockData(stream, block, Kept(layout.keepFlags[i], flags));
    }
    if (good && layout.requireCleanEnd && !stream.IsOk())
        good = false;
    if (!good)
    {
        DestroyGIDataObject(object);
        return nullptr;
    }
    return object;
}
} // namespace

GIDataObject* ReadInputWorkspace(GIDataStream& stream, uint32_t flags)
{
    return ReadFramed(stream, kInputWorkspaceFrame, flags);
}

GIDataObject* ReadRadSystemCore(GIDataStream& stream, uint32_t flags)
{
    return ReadFramed(stream, kRadSystemCoreFrame, flags);
}

GIDataObject* ReadRadProbeSetCore(GIDataStream& stream, uint32_t flags)
{
    return ReadFramed(stream, kRadProbeSetCoreFrame, flags);
}

GIDataObject* ReadClusterAlbedoWorkspaceMaterialData(GIDataStream& stream)
{
    return ReadFramed(stream, kClusterAlbedoFrame, 0);
}

GIDataObject* ReadVisibilityData(GIDataStream& stream)
{
    uint32_t length = 0;
    if (!ReadU32(stream, length) || length > stream.GetRemaining())
        return nullptr;
    GIDataObject* object = KOVEX_NEW(GIDataObject, MemLabel::GI)();
    // This file has no signature, version or header, so type and flavour stay 0. A length of 0
    // still gives an object, with null data.
    object->kind = kGIVisibilityData;
    object->blockCount = 1;
    object->blocks[0].length = length;
    if (!ReadBlockData(stream, object->blocks[0], true))
    {
        DestroyGIDataObject(object);
        return nullptr;
    }
    return object;
}

void DestroyGIDataObject(GIDataObject* object)
{
    if (object == nullptr)
        return;
    for (int i = 0; i < object->blockCount; ++i)
        if (object->blocks[i].data != nullptr)
            KOVEX_FREE(MemLabel::GI, object->blocks[i].data);
    KOVEX_DELETE(object, MemLabel::GI);
}

const char* GetGIFlavourNameOfObject(const GIDataObject* object)
{
    // An object without blocks gets the same name as flavour 0. A stored 0xFFFF turns into -1 in
    // the cast below.
    if (object == nullptr || object->blockCount == 0)
        return GetGIFlavourName(0);
    // Stored as a signed 16-bit index (-1 names "neo").
    return GetGIFlavourName(int16_t(object->blocks[0].flavour));
}
