#include "Runtime/Camera/Base/RenderNode.h"

#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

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

void RenderNodeQueue::Cleanup()
{
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (nodes[i].cleanupCallback != nullptr)
            nodes[i].cleanupCallback(*this, static_cast<int>(i));
        const RenderNode& node = nodes[i];
        if (node.customProperties != nullptr)
            node.customProperties->Release(MemLabel::Renderer);
        const RenderNodeMaterial* materials = GetMaterials(static_cast<int>(i));
        for (int m = 0; m < node.materialCount; ++m)
            if (materials[m].sharedData != nullptr)
                materials[m].sharedData->Release(MemLabel::Material);
    }
    dynamic_array<RenderNode>(nodes.get_memory_label()).swap(nodes);
    dynamic_array<uint8_t>(bytes.get_memory_label()).swap(bytes);
}
