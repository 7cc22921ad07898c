// Image: a sprite drawn inside the rect, simple, nine-sliced, tiled or
// partially filled, with an optional alpha test for pointer hits.
#pragma once

#include <functional>
#include <stdexcept>

#include "scripts/engine/Math/Vector4.h"
#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/MaskableGraphic.h"

namespace KovexEngine::UI
{
// What the image reads of a sprite (the sprite and its data utility).
struct SpriteData
{
    Rect rect{0, 0, 0, 0};        // in pixels of its texture
    Rect textureRect{0, 0, 0, 0}; // where it lies in its (possibly packed) texture
    float pixelsPerUnit = 100.0f;
    Vector4 border{0, 0, 0, 0};  // left, bottom, right, top, in pixels
    Vector4 outerUV{0, 0, 1, 1}; // xMin, yMin, xMax, yMax
    Vector4 innerUV{0, 0, 1, 1};
    Vector4 padding{0, 0, 0, 0}; // left, bottom, right, top, in pixels
    Vector2 minSize{0, 0};
    Object* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    // The texture's bilinear alpha at (u, v); throws UnreadableSpriteTexture
    // when the texture cannot be read on the CPU.
    std::function<float(float u, float v)> sampleAlpha;
};

// The engine refused to read a sprite's texture on the CPU; the message
// is the engine's.
struct UnreadableSpriteTexture : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Image : public MaskableGraphic, public ILayoutSizeSource
{
public:
    Image();
    explicit Image(ImageObject& object);

    Object*& m_Sprite;
    Object*& m_OverrideSprite;
    ImageType& m_Type;
    bool& m_PreserveAspect;
    bool& m_FillCenter;
    FillMethod& m_FillMethod;
    float& m_FillAmount;
    bool& m_FillClockwise;
    int32_t& m_FillOrigin;
    float& m_AlphaHitThreshold;

    Object* sprite() const { return m_Sprite; }
    void set_sprite(Object* value);
    // The drawn sprite: the override while it is alive, else the sprite.
    Object* overrideSprite() const;
    void set_overrideSprite(Object* value);
    ImageType type() const { return m_Type; }
    void set_type(ImageType value);
    bool preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod fillMethod() const { return m_FillMethod; }
    void set_fillMethod(FillMethod value);
    float fillAmount() const { return m_FillAmount; }
    void set_fillAmount(float value);
    bool fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float alphaHitThreshold() const { return m_AlphaHitThreshold; }
    void set_alphaHitThreshold(float value) { m_AlphaHitThreshold = value; }

    bool hasBorder() const;
    float pixelsPerUnit() const;
    Object* mainTexture() const override;
    // The drawn sprite's pixel size in the canvas's units, with the anchor
    // maximum pinned to the minimum; nothing without a drawn sprite.
    void SetNativeSize() override;
    // What the image reports to the layout (priority 0): its sprite's
    // size as preferred size, no minimum, not flexible.
    float preferredWidth() const override;
    float preferredHeight() const override;
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}
    float minWidth() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

    void OnPopulateMesh(VertexHelper& vh) override;
    // localPoint: the screen point already projected into the rect's plane.
    // An unreadable texture logs an error and accepts the hit.
    bool IsRaycastLocationValid(Vector2 localPoint) const;
    void OnAfterDeserialize();
    // A loaded fill: an origin its method has not becomes 0, the amount is
    // clamped to 0..1.
    static void CorrectLoadedFill(FillMethod method, int32_t& origin, float& amount);

    // The sprite area inside the rect, (xMin, yMin, xMax, yMax).
    Vector4 ComputeDrawRect(bool preserve) const;
    static Vector4 FitBordersToRect(Vector4 border, Rect rect);
    static bool CutRadialQuad(Vector3 (&positions)[4], Vector3 (&uvs)[4], float fill, bool invert, int corner);

private:
    explicit Image(std::shared_ptr<ImageObject> owned);
    // The data of a live sprite, or null.
    const SpriteData* Data(Object* sprite) const;
    const SpriteData* Drawn() const { return Data(overrideSprite()); }
    void BuildSimpleMesh(VertexHelper& vh, bool preserve) const;
    void BuildSlicedMesh(VertexHelper& vh) const;
    void BuildTiledMesh(VertexHelper& vh) const;
    void BuildFilledMesh(VertexHelper& vh, bool preserve) const;
    Vector2 MapToSpritePixels(Vector2 local, Rect r) const;
};
}
