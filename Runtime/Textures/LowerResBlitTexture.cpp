/*
 * Creates a texture without pixels, turns its surface size into a texel size, and at destruction
 * removes its ID mapping through the device, or directly when no device is left.
 */
#include "Runtime/Textures/LowerResBlitTexture.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->UnregisterNativeTexture(m_TexID);
    else
        TextureIdMapUnregister(m_TexID);
    NamedObject::CleanupBeforeDestroy();
}

void LowerResBlitTexture::SetSurfaceSize(int width, int height, bool negativeTexelHeight)
{
    m_Width = width;
    m_Height = height;
    // A size of 0 or less gives a texel of 1 instead of dividing by 0; 200 rows give 0.005,
    // negated on request.
    const float texelY = height > 0 ? 1.0f / static_cast<float>(height) : 1.0f;
    SetTexelSize(width > 0 ? 1.0f / static_cast<float>(width) : 1.0f, negativeTexelHeight ? -texelY : texelY);
}

Object* CreateLowerResBlitTexture()
{
    LowerResBlitTexture* texture = KOVEX_NEW(LowerResBlitTexture, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetHideFlags(61);
    return texture;
}
