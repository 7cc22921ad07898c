// The persistent form of a sprite. Included by the file that instantiates it
// and by writers of the other byte order (tests).
#pragma once

#include <type_traits>

#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

// Only positions are stored; an old stored vertex (version 1) also has its
// texture coordinate, which the next awake replaces when the texture resolves.
template <class TransferFunction>
void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsOldVersion(1))
            transfer.Transfer(uv, "uv");
    }
}

template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    if constexpr (TransferFunction::kIsReading)
    {
        UnshareData();
        SharedSpriteRenderData& data = GetSharedData();
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.indices, "indices");
    }
    else
    {
        SharedSpriteRenderData& data = GetSharedData();
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.indices, "indices");
    }
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
}

template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsWriting && !std::is_same_v<TransferFunction, StreamWriteTransfer>)
    {
        TempString name(GetName());
        transfer.Transfer(name, KOVEX_COMMON_STRING("m_Name"), kMetaInternalNode);
    }
    else
        NamedObject::Transfer(transfer);
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
}
