// One batch group of a camera-space or world-space canvas as a drawable of
// one frame: the camera's render loop culls and sorts it like any renderer
// and, with the group's material pass set, it draws each of its draws from
// the canvas's buffers with the draw's own property sheet.
#pragma once

#include "Runtime/Camera/Base/IntermediateRenderer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class Camera;
class PoolAllocator;
class ShaderPropertySheet;

namespace UI
{
// The renderers come from one pool, named after the class, which the
// engine's start-up callbacks create and its shut-down callbacks destroy.
// Main thread only.
class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    static const char* const kPoolName;

    // Takes a renderer from the pool, sets it up and adds it to the camera's
    // intermediate renderers, or to the renderer scene's (seen by every
    // camera) without a camera. shadowSettings is a word of
    // MakeIntermediateShadowSettings. Null when the pool is not there (before
    // start-up, after shut-down) or the lists refused the renderer.
    static CanvasBatchIntermediateRenderer* Create(VertexBuffer* vertexBuffer, VertexDeclaration* declaration,
                                                   uint32_t stride, IndexBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                   uint16_t secondaryOrder, const AABB& bounds, int32_t material,
                                                   int layer, uint32_t shadowSettings, Camera* camera);
    // Gives the block back to the pool.
    static void operator delete(void* block);
    ~CanvasBatchIntermediateRenderer() override;

    // Holds a reference on the sheet.
    void AddDraw(const DrawBuffersRange& range, ShaderPropertySheet* sheet);
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void ReleaseDrawData() override;
    uint16_t GetSecondaryOrder() const override { return m_SecondaryOrder; }
    int GetDrawCount() const { return int(m_Draws.size()); }

private:
    CanvasBatchIntermediateRenderer(VertexBuffer* vertexBuffer, VertexDeclaration* declaration, uint32_t stride,
                                    IndexBuffer* indexBuffer, uint16_t secondaryOrder);

    struct Draw
    {
        DrawBuffersRange range;
        ShaderPropertySheet* sheet;
    };
    VertexBuffer* m_VertexBuffer;
    VertexDeclaration* m_Declaration;
    uint32_t m_Stride;
    IndexBuffer* m_IndexBuffer;
    uint16_t m_SecondaryOrder;
    dynamic_array<Draw> m_Draws{MemLabel::DynamicArray};
};

// The pool, or null outside start-up and shut-down; and how many renderers
// it has handed out and not yet taken back.
const PoolAllocator* GetCanvasBatchRendererPool();
size_t GetLiveCanvasBatchRendererCount();
} // namespace UI
