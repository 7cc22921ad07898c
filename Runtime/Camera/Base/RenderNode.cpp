/*
 * Builds up and tears down a frame's node queue. Fillers take ranges of one growing byte block by
 * offset and have the queue hold the material data their nodes point to. Clear runs the node
 * cleanups and drops the references, and Cleanup also gives the arrays' memory back.
 */
#include "Runtime/Camera/Base/RenderNode.h"

#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

// With 20 bytes in use the next record starts at 32, as (20 + 15) & ~15 is 32.
uint32_t RenderNodeQueue::TakeBytes(uint32_t size)
{
    // Records in the block hold pointers: every one starts 16-aligned.
    const uint32_t offset = (static_cast<uint32_t>(bytes.size()) + 15u) & ~15u;
    // Grow by doubling: every node takes bytes, exact growth made a frame quadratic.
    const size_t needed = size_t(offset) + size;
    if (needed > bytes.capacity() && !bytes.reserve(std::max(needed, bytes.capacity() * 2)))
        return kNoBytes;
    if (!bytes.resize_uninitialized(offset + size))
        return kNoBytes;
    return offset;
}

bool RenderNodeQueue::HoldMaterialData(SharedMaterialData* data)
{
    if (!materialReferences.empty() && materialReferences.back() == data)
        return true;
    // The slot is made before AddRef, so a failed append leaves the reference count as it was.
    if (materialReferences.emplace_back(data) == nullptr)
        return false;
    data->AddRef();
    return true;
}

void RenderNodeQueue::Clear()
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // Cleanups run before the arrays are emptied, as a callback may still read its node and
        // bytes.
        if (nodes[i].cleanupCallback != nullptr)
            nodes[i].cleanupCallback(*this, static_cast<int>(i));
        const RenderNode& node = nodes[i];
        if (node.customProperties != nullptr)
            node.customProperties->Release(MemLabel::Renderer);
    }
    for (SharedMaterialData* data : materialReferences)
        data->Release(MemLabel::Material);
    nodes.clear();
    bytes.clear();
    materialReferences.clear();
}

void RenderNodeQueue::Cleanup()
{
    Clear();
    dynamic_array<RenderNode>(nodes.get_memory_label()).swap(nodes);
    dynamic_array<uint8_t>(bytes.get_memory_label()).swap(bytes);
    dynamic_array<SharedMaterialData*>(materialReferences.get_memory_label()).swap(materialReferences);
}
