/*
 * Sets up renderers from a given matrix, bounds and material, and keeps them in a list with their
 * world bounds. The node and bounds arrays run in parallel, so an index returned by Add is valid
 * in both. Clear deletes the renderers from an index onward, which makes the list their owner.
 */
#include "Runtime/Camera/Base/IntermediateRenderer.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

void IntermediateRenderer::operator delete(void* block)
{
    FreeWithLabel(block, MemLabel::Renderer);
}

void IntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, const AABB& localBounds, int32_t materialID,
                                      int layer, uint8_t castShadows, bool receiveShadows)
{
    m_Material = materialID;
    // Layers outside 0 to 31 fall back to 0, so both -1 and 32 become 0.
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows ? 1 : 0;
    m_WorldMatrix = worldMatrix;
    m_TransformType = ComputeTransformType(worldMatrix, 1e-5f);
    m_LocalAABB = localBounds;
    TransformAABB(localBounds, worldMatrix, m_WorldAABB);
    // Matrix, type and world bounds are already current, so no refresh is due.
    m_TransformInfoDirty = 0;
    m_BoundsDirty = 0;
}

int IntermediateRenderers::Add(IntermediateRenderer* renderer)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = renderer->GetLayer();
    AABB worldBounds;
    renderer->GetWorldAABB(worldBounds);
    if (nodes.emplace_back(node) == nullptr)
        return -1;
    if (bounds.emplace_back(worldBounds) == nullptr)
    {
        // Keeps both arrays the same length; on -1 the renderer has not been deleted.
        nodes.pop_back();
        return -1;
    }
    return static_cast<int>(nodes.size()) - 1;
}

void IntermediateRenderers::Clear(size_t firstIndex)
{
    if (firstIndex >= nodes.size())
        return;
    for (size_t i = firstIndex; i < nodes.size(); ++i)
        delete static_cast<IntermediateRenderer*>(nodes[i].renderer);
    nodes.resize_uninitialized(firstIndex);
    bounds.resize_uninitialized(firstIndex);
}
