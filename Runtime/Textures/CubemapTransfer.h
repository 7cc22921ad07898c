// The persistent form of a cube map: a 2D texture's fields and the list of
// source textures. Included by the file that instantiates it and by
// writers of the other byte order (tests).
#pragma once

#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2DTransfer.h"

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}
