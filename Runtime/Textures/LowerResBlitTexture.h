// A texture without pixels that stands for the engine's main rendering
// surface when the finished frame is blitted onto the display: the shell
// sets its size before each present and maps its ID to the surface's colour
// texture. Never serialized; one per screen manager.
#pragma once

#include "Runtime/Textures/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    explicit LowerResBlitTexture(MemLabel label) : Texture(label) {}

    // The mapping is the shell's; the ID stays registered and allocated.
    void CleanupBeforeDestroy() override;
    int GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void ApplySettings() override {}
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(ImageRef*, int, bool, int) const override { return false; }

    // The surface's size; the texel height is negative where the renderer
    // samples the surface upside down (Metal).
    void SetSurfaceSize(int width, int height, bool negativeTexelHeight);

private:
    int32_t m_Width = 0, m_Height = 0;
};

// Made from code, hidden and never saved, as the screen manager asks for it.
Object* CreateLowerResBlitTexture();
