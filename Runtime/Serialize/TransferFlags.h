// The two flag words of the transfer protocol: the transfer flags set by
// whoever creates a transfer, and the meta flags a Transfer function passes
// with each field.
#pragma once

#include <cstdint>

enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    // References cross the stream as (m_FileID, m_PathID) of the file being
    // read or written; without it m_FileID carries the instance ID itself.
    kTransferPPtrsAsFileIDs = 0x1,
    // The type-tree kind numbers no node marked kMetaUnindexed.
    kTransferSkipUnindexed = 0x20,
    // Set by the serialized-file reader on every object it reads.
    kTransferReadFromSerializedFile = 0x100,
    // The data is in the other byte order.
    kTransferSwapEndian = 0x200,
    // A class's own tree generated for comparison with a stored one.
    kTransferBuildingComparisonTree = 0x2000,
    // Copy and clone paths: classes leave out what a copy must not take.
    kTransferForObjectCopy = 0x4000,
    // References met while reading produce their objects unread.
    kTransferProduceUnreadReferences = 0x800000,
    // The unused-asset collector's reference walk: a class leaves out what
    // should not keep anything loaded (the shader table of a manager that
    // does not preload, the compressed rotation curves of a clip).
    kTransferForUnusedAssetCollection = 0x02000000,
    // The reading side of object cloning.
    kTransferCloneReading = 0x10000000,
};

enum TransferMetaFlags : uint32_t
{
    kNoTransferMetaFlags = 0,
    // Internal nodes: a string's inner array, the halves of a reference.
    kMetaInternalNode = 0x1,
    kMetaStrongReference = 0x40,
    kMetaUnindexed = 0x1000,
    // The stream is aligned to 4 after this node's data.
    kMetaAlignAfter = 0x4000,
    // Some node below carries kMetaAlignAfter.
    kMetaChildAligned = 0x8000,
    // Value types written in flow style; no effect in the player.
    kMetaFlowStyle = 0x200000,
};
