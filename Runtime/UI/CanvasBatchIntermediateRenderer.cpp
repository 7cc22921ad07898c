#include "Runtime/UI/CanvasBatchIntermediateRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace UI
{
CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer(VertexBuffer* vertexBuffer,
                                                                 VertexDeclaration* declaration, uint32_t stride,
                                                                 IndexBuffer* indexBuffer, const Matrix4x4f& matrix,
                                                                 int sortingIndex, const AABB& bounds, int32_t material,
                                                                 int layer)
    : m_VertexBuffer(vertexBuffer), m_Declaration(declaration), m_Stride(stride), m_IndexBuffer(indexBuffer),
      m_SortingIndex(uint16_t(sortingIndex))
{
    // The bounds are in canvas space, as the vertices.
    Initialize(matrix, bounds, material, layer, 0, false);
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    for (const Batch& batch : m_Batches)
        if (batch.sheet != nullptr)
            batch.sheet->Release(MemLabel::Shader);
}

void CanvasBatchIntermediateRenderer::AddBatch(const DrawBuffersRange& range, ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddRef();
    m_Batches.push_back(Batch{range, sheet});
}

void CanvasBatchIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_VertexBuffer == nullptr || m_IndexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = m_VertexBuffer;
    stream.stride = m_Stride;
    for (const Batch& batch : m_Batches)
    {
        if (batch.sheet != nullptr)
            ApplySharedPropertySheet(device, *batch.sheet);
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &batch.range, 1, m_Declaration, channels);
    }
}
} // namespace UI
