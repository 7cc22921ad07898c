// One batch group of a camera-space or world-space canvas as a drawable of
// one frame: the camera's render loop culls and sorts it like any renderer
// and, with the group's material pass set, it draws each of its batches
// from the canvas's buffers with the batch's own property sheet.
#pragma once

#include "Runtime/Camera/Base/IntermediateRenderer.h"
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class ShaderPropertySheet;

namespace UI
{
class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    CanvasBatchIntermediateRenderer(VertexBuffer* vertexBuffer, VertexDeclaration* declaration, uint32_t stride,
                                    IndexBuffer* indexBuffer, const Matrix4x4f& matrix, int sortingIndex,
                                    const AABB& bounds, int32_t material, int layer);
    ~CanvasBatchIntermediateRenderer() override;

    // Holds a reference on the sheet.
    void AddBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet);
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    uint16_t GetSecondaryOrder() const override { return m_SortingIndex; }
    int GetBatchCount() const { return int(m_Batches.size()); }

private:
    struct Batch
    {
        DrawBuffersRange range;
        ShaderPropertySheet* sheet;
    };
    VertexBuffer* m_VertexBuffer;
    VertexDeclaration* m_Declaration;
    uint32_t m_Stride;
    IndexBuffer* m_IndexBuffer;
    uint16_t m_SortingIndex;
    dynamic_array<Batch> m_Batches{MemLabel::Renderer};
};
} // namespace UI
