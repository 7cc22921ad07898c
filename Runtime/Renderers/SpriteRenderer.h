// Draws one sprite tinted by a colour and optionally mirrored (class 212).
// Its geometry is the sprite's own; every frame it is written into the
// device's per-frame vertex buffer, one sprite at a time or, for a run of
// sprite renderers, in batches that geometry jobs fill on worker threads.
// The sprite's texture reaches the shaders through the renderer's property
// sheet.
#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Renderers/Renderer.h"

class Sprite;
class SharedSpriteRenderData;
struct RenderNodeQueue;

class SpriteRenderer : public Renderer
{
public:
    static constexpr int kClassID = 212;
    static constexpr uint8_t kRendererSprite = 4;
    // A batch holds fewer vertices than this.
    static constexpr uint32_t kMaxBatchVertices = 32768;
    static constexpr int kSpritesPerJob = 64;
    static constexpr int kJobsPerBatch = 128;

    explicit SpriteRenderer(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "SpriteRenderer"; }
    static const char* GetTypeString() { return "SpriteRenderer"; }
    void AwakeAfterLoad(int mode) override;
    void ResetToContextDefaults() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool CanBatch() const override { return true; }
    // The batched path for the draws the render loops queued.
    void RenderBatch(const DrawBatch& batch, const ChannelAssigns& channels) override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;

    // Draws the sprite renderers of a run of render nodes in as few draws as
    // the batch limits allow, with the device's world matrix set to identity.
    static void RenderMultiple(const RenderNodeQueue& queue, const int* nodeIndices, int count,
                               const ChannelAssigns& channels);

    void SetSprite(int32_t spriteInstanceID);
    int32_t GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetSprite() const;
    // One reference for the caller; null without a sprite or with empty geometry.
    SharedSpriteRenderData* GetSpriteRenderData() const;
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void UpdateSpriteProperties();

    // The channels a sprite draw writes for a shader's channels, and the
    // colour written for a tint.
    static uint32_t SpriteChannelMask(uint32_t shaderChannels);
    static uint32_t VertexColor(const ColorRGBAf& color);
    // The same for a colour space known to the caller (true: linear).
    static uint32_t VertexColor(const ColorRGBAf& color, bool linearSpace);

    static void InitializeClass();
    static void CleanupClass();

private:
    struct SpriteDraw
    {
        SpriteRenderer* renderer;
        const Matrix4x4f* worldMatrix;
    };
    static void RenderRun(const SpriteDraw* draws, int count, const ChannelAssigns& channels);

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1, 1, 1, 1};
    bool m_FlipX = false;
    bool m_FlipY = false;
};

// Writes a sprite's vertices through a matrix and its indices offset by
// indexBase; returns the end of the written vertices.
uint8_t* WriteSpriteGeometry(uint8_t* vertices, uint16_t* indices, uint32_t channelMask, const Matrix4x4f& matrix,
                             const SharedSpriteRenderData& data, uint32_t color, uint32_t indexBase);
