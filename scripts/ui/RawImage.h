// RawImage: any texture, or a rectangle of it (uvRect), as one quad over
// the rect; the AR scene's video frames reach the canvas through it. It is
// a maskable graphic, so stencil masks and rect masks above it clip it.
#pragma once

#include <memory>

#include "scripts/ui/MaskableGraphic.h"

namespace KovexEngine::UI
{
class RawImage : public MaskableGraphic
{
public:
    RawImage();
    explicit RawImage(RawImageObject& object);

    Object*& m_Texture;
    Rect& m_UVRect;

    Object* texture() const { return m_Texture; }
    void set_texture(Object* value);
    Rect uvRect() const { return m_UVRect; }
    void set_uvRect(Rect value);
    Object* mainTexture() const override;
    void OnPopulateMesh(VertexHelper& vh) override;
    // The size SetNativeSize gives a texture of this many pixels.
    Vector2 NativeSizeFor(int textureWidth, int textureHeight) const;

private:
    explicit RawImage(std::shared_ptr<RawImageObject> owned);
};
}
