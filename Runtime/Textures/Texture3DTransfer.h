// The persistent form of a volume texture (class version 2). Included by
// the file that instantiates it and by writers of the other byte order
// (tests).
#pragma once

#include <algorithm>
#include <type_traits>

#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Textures/Texture3D.h"

// The order of these calls is the stored layout, so a field added or moved changes the format and
// needs a version step. The branches differ in how a field is handled, not in where it stands.
template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsWriting && !std::is_same_v<TransferFunction, StreamWriteTransfer>)
    {
        // A writer of the other byte order (tests only): the name as the
        // named object's own transfer writes it.
        TempString name(GetName());
        transfer.Transfer(name, KOVEX_COMMON_STRING("m_Name"), kMetaInternalNode);
    }
    else
        NamedObject::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_Format, "m_Format");
    bool readOldMipMap = false;
    bool oldMipMap = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Version 1 stored a yes/no flag where later data has a level count. The flag is turned
        // into a count in the read branch below.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            transfer.Transfer(oldMipMap, "m_MipMap");
            readOldMipMap = true;
        }
        else
            transfer.Transfer(m_MipCount, "m_MipCount");
    }
    else
        transfer.Transfer(m_MipCount, "m_MipCount");
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    // A local copy is needed because FreeData sets m_DataSize to zero before the new block is
    // allocated.
    uint32_t byteCount = m_DataSize;
    transfer.TransferTypeless(&byteCount, "image data", kMetaInternalNode);
    if constexpr (TransferFunction::kIsReading)
    {
        if (readOldMipMap)
            m_MipCount = oldMipMap ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
        UnloadFromGfxDevice(true);
        FreeData();
        m_Data = byteCount > 0 ? AllocateVolumeData(int64_t(byteCount) + GetBytesFromTextureFormat(m_Format)) : nullptr;
        // If the allocation failed the texture ends up empty, with size 0, instead of claiming
        // bytes it does not hold.
        m_DataSize = m_Data != nullptr ? byteCount : 0;
        transfer.TransferTypelessData(m_DataSize, m_Data);
        // After a failed allocation the call above covered zero bytes. This one covers the stored
        // count without a destination, so that the fields behind it are still read from the right
        // place.
        if (m_Data == nullptr && byteCount > 0)
            transfer.TransferTypelessData(byteCount, nullptr);
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            transfer.Align();
        // A stored size of 0 counts as 1 here, which avoids a division by zero.
        SetTexelSize(1.0f / std::max(m_Width, 1), 1.0f / std::max(m_Height, 1));
    }
    else if constexpr (TransferFunction::kIsWriting)
        transfer.TransferTypelessData(byteCount, m_Data);
    else
        transfer.TransferTypelessData(byteCount, nullptr);
}
