// The persistent form of a 2D texture (class version 2): the header, the
// sampler settings, the image bytes and where streamed bytes live. Included
// by the file that instantiates it for the engine's kinds, by cube maps, and
// by writers of the other byte order (tests).
#pragma once

#include <cstdio>
#include <type_traits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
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
    UnshareTextureData();

    int32_t width = 0, height = 0, completeImageSize = 0, textureFormat = 0, mipCount = 1, imageCount = 0;
    if constexpr (TransferFunction::kIsWriting)
        if (m_TexData != nullptr)
        {
            width = m_TexData->GetWidth();
            height = m_TexData->GetHeight();
            completeImageSize = int32_t(m_TexData->GetImageSize());
            textureFormat = m_TexData->GetFormat();
            mipCount = m_TexData->GetMipCount();
            imageCount = m_TexData->GetImageCount();
        }

    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(completeImageSize, "m_CompleteImageSize");
    transfer.Transfer(textureFormat, "m_TextureFormat");
    bool oldMipMapFlag = false;
    bool readOldMipMap = false;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            transfer.Transfer(oldMipMapFlag, "m_MipMap");
            readOldMipMap = true;
        }
        else
            transfer.Transfer(mipCount, "m_MipCount");
    }
    else
        transfer.Transfer(mipCount, "m_MipCount");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount");
    transfer.Transfer(m_TextureDimension, "m_TextureDimension");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    uint32_t byteCount = 0;
    if constexpr (TransferFunction::kIsWriting)
        byteCount = m_TexData != nullptr ? uint32_t(m_TexData->GetDataSize()) : 0;
    transfer.TransferTypeless(&byteCount, "image data", kMetaInternalNode);

    if constexpr (TransferFunction::kIsReading)
    {
        if (readOldMipMap)
            mipCount = oldMipMapFlag ? CalculateMipMapCount(GetTextureGLSize(width, true, textureFormat),
                                                            GetTextureGLSize(height, true, textureFormat), 1)
                                     : 1;
        m_Width = width;
        m_Height = height;
        m_TextureFormat = textureFormat;
        m_GLWidth = GetTextureGLSize(width, mipCount > 1, textureFormat);
        m_GLHeight = GetTextureGLSize(height, mipCount > 1, textureFormat);
        m_MipCount = mipCount;
        DeleteDeviceTextures();
        ReleaseTextureData();
        const int64_t total = int64_t(completeImageSize) * imageCount;
        const bool known = IsValidTextureFormat(textureFormat);
        if (!known)
        {
            char message[128];
            std::snprintf(message, sizeof(message), "Texture '%s' has the unknown format %d", GetName(), textureFormat);
            ErrorStringObject(message, this);
        }
        const bool sane = known && completeImageSize >= 0 && imageCount >= 0 && total < INT32_MAX;
        SetTexelSize(1.0f / std::max(m_GLWidth, 1), 1.0f / std::max(m_GLHeight, 1));
        UpdatePowerOfTwo();
        // Sizes from the file are not trusted with memory: the block the
        // header describes must be held by the input, in the stored bytes
        // (whose count the reader has checked against what it has left) or,
        // for pixels in a resource file, in the slice the streaming info
        // names. A header that describes more gets no block.
        bool reported = !known;
        const auto createTextureData = [&](int64_t held, bool allocate)
        {
            const bool fits = sane && (!allocate || total <= held);
            if (sane && !fits)
            {
                char message[256];
                std::snprintf(message, sizeof(message),
                              "Texture '%s' describes %lld bytes of image data but holds only %lld", GetName(),
                              static_cast<long long>(total), static_cast<long long>(held));
                ErrorStringObject(message, this);
                reported = true;
            }
            m_TexData = KOVEX_NEW(SharedTextureData, MemLabel::Texture)(
                MemLabel::Texture, width, height, textureFormat, fits ? completeImageSize : 0, fits ? imageCount : 0,
                mipCount, allocate && fits ? kTextureDataFilled : kTextureDataNoBytes);
        };
        if (byteCount > 0)
        {
            createTextureData(byteCount, true);
            if (byteCount > m_TexData->GetDataSize())
            {
                if (!reported)
                {
                    char message[256];
                    std::snprintf(message, sizeof(message),
                                  "Texture '%s' stores %u bytes of image data, more than its %lld bytes", GetName(),
                                  byteCount, static_cast<long long>(m_TexData->GetDataSize()));
                    ErrorStringObject(message, this);
                }
                transfer.TransferTypelessData(byteCount, nullptr);
            }
            else
            {
                transfer.TransferTypelessData(byteCount, m_TexData->GetData());
                if (transfer.NeedsByteSwap())
                    SwapTextureImageBytes(textureFormat, m_TexData->GetData(), byteCount);
            }
        }
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            transfer.Align();
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
        // Without stored bytes only a readable texture gets a block (for
        // pixels streamed from a resource file); the others keep the header.
        if (byteCount == 0)
            createTextureData(m_StreamData.path.empty() ? 0 : int64_t(m_StreamData.size),
                              m_IsReadable || (transfer.GetFlags() & 1) != 0);
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        if (transfer.NeedsByteSwap() && byteCount > 0)
        {
            dynamic_array<uint8_t> swapped(MemLabel::TempAlloc);
            swapped.assign(m_TexData->GetData(), m_TexData->GetData() + byteCount);
            SwapTextureImageBytes(textureFormat, swapped.data(), swapped.size());
            transfer.TransferTypelessData(byteCount, swapped.data());
        }
        else
            transfer.TransferTypelessData(byteCount, m_TexData != nullptr ? m_TexData->GetData() : nullptr);
    }
    else
        transfer.TransferTypelessData(byteCount, nullptr);
    if constexpr (!TransferFunction::kIsReading)
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
}
