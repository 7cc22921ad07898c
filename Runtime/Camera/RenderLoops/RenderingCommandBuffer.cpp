/*
 * Keeps a recorded command stream together with the temporary textures taken for it, and manages
 * the per-event lists of such buffers. ExecuteCommandBuffers picks an event's list and runs its
 * buffers, whose Execute hands the bytes to a CommandBufferExecution. Temporaries stay listed, and
 * can be found by ResolveRenderTargetRef, until they are released by name or all at once.
 */
#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/CommandBufferExecution.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

RenderingCommandBuffer::RenderingCommandBuffer(const char* name)
    : m_Commands(MemLabel::Renderer), m_Temporaries(MemLabel::Renderer), m_Name(name)
{
}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& source)
    : ThreadSharedObject(), m_Commands(source.m_Commands), m_Temporaries(source.m_Temporaries), m_Name(source.m_Name)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer() = default;

void RenderingCommandBuffer::ReleaseTemporaryTextures()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    for (const CommandBufferTemporary& entry : m_Temporaries)
        if (entry.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.texture);
    m_Temporaries.clear();
}

void RenderingCommandBuffer::AddTemporary(int32_t nameID, RenderTexture* texture)
{
    m_Temporaries.push_back(CommandBufferTemporary{nameID, texture});
}

void RenderingCommandBuffer::ReleaseTemporary(int32_t nameID)
{
    for (size_t i = 0; i < m_Temporaries.size(); ++i)
        if (m_Temporaries[i].nameID == nameID)
        {
            if (GetRenderBufferManager() != nullptr && m_Temporaries[i].texture != nullptr)
                GetRenderBufferManager()->ReleaseTempBuffer(m_Temporaries[i].texture);
            // The last entry fills the gap, so the list does not keep its order: releasing 7 from
            // the names 7, 9, 7 leaves 7, 9, where the 7 is the entry that was last.
            m_Temporaries[i] = m_Temporaries.back();
            m_Temporaries.pop_back();
            return;
        }
}

bool RenderingCommandBuffer::ResolveRenderTargetRef(int builtinType, int temporaryNameID, const char* action,
                                                    RenderTexture*& texture)
{
    // A built-in type in this range wins over a temporary name. Types 1 and 2 succeed even with a
    // null texture, while 3 to 14 need one or are reported.
    if (builtinType >= 1 && builtinType <= 14)
    {
        Camera* camera = GetRenderManager().GetCurrentCamera();
        texture = camera != nullptr ? GetCameraBuiltinTexture(*camera, builtinType) : nullptr;
        if (builtinType == 1 && camera == nullptr)
            texture = RenderTexture::GetActive(0);
        if (builtinType <= 2 || texture != nullptr)
            return true;
        ReportCommandBufferMessageOnce(
            FormatString("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                         builtinType, m_Name.c_str(), action),
            true);
        return false;
    }
    // With neither kind of name, texture keeps the value the caller passed in, so it must be set
    // before the call.
    if (temporaryNameID == -1)
        return true;
    for (const CommandBufferTemporary& entry : m_Temporaries)
        if (entry.nameID == temporaryNameID)
        {
            if (entry.texture == nullptr)
                break;
            texture = entry.texture;
            return true;
        }
    ReportCommandBufferMessageOnce(
        FormatString("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                     FastPropertyName(temporaryNameID).GetName(), m_Name.c_str(), action),
        true);
    return false;
}

void RenderingCommandBuffer::Execute(ShaderPassContext& context)
{
    if (m_Commands.empty())
        return;
    CommandBufferExecution execution(*this, context);
    execution.Run(m_Commands);
}

// The lists sit 16 bytes behind their count so that one pointer names the
// block.
CommandBufferList* CreateCommandBufferLists(int count)
{
    CommandBufferList* lists = static_cast<CommandBufferList*>(
        KOVEX_MALLOC(MemLabel::Renderer, sizeof(CommandBufferList) * size_t(count) + 16));
    auto* head = reinterpret_cast<int*>(lists);
    *head = count;
    // For a block at 0x1000 the count lies at 0x1000 and the first list at 0x1010. The returned
    // pointer is not the start of the allocation, so it has to be freed through
    // DestroyCommandBufferLists.
    lists = reinterpret_cast<CommandBufferList*>(reinterpret_cast<uint8_t*>(lists) + 16);
    for (int i = 0; i < count; ++i)
        new (&lists[i]) CommandBufferList(MemLabel::DynamicArray);
    return lists;
}

namespace
{
int ListCount(const CommandBufferList* lists)
{
    return *reinterpret_cast<const int*>(reinterpret_cast<const uint8_t*>(lists) - 16);
}
} // namespace

// Buffers are duplicated, not shared, so the copy's lists hold objects of their own. The count
// comes from the caller and must not exceed the number of lists in the source.
CommandBufferList* CopyCommandBufferLists(const CommandBufferList* lists, int count)
{
    CommandBufferList* copy = CreateCommandBufferLists(count);
    for (int i = 0; i < count; ++i)
        for (RenderingCommandBuffer* buffer : lists[i])
            copy[i].push_back(KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)(*buffer));
    return copy;
}

// Only the list destructors run here and the buffer pointers are lost with them, so
// RemoveAllCommandBuffers has to come first when the references are to be dropped.
void DestroyCommandBufferLists(CommandBufferList* lists)
{
    if (lists == nullptr)
        return;
    const int count = ListCount(lists);
    for (int i = 0; i < count; ++i)
        lists[i].~CommandBufferList();
    KOVEX_FREE(MemLabel::Renderer, reinterpret_cast<uint8_t*>(lists) - 16);
}

void RemoveAllCommandBuffers(CommandBufferList* lists, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // One reference is dropped per entry, and clearing the list keeps the released pointers
        // from being used again.
        for (RenderingCommandBuffer* buffer : lists[i])
            buffer->Release(MemLabel::Renderer);
        lists[i].clear();
    }
}

void ReleaseCommandBufferTemporaries(CommandBufferList* lists, int count)
{
    for (int i = 0; i < count; ++i)
        for (RenderingCommandBuffer* buffer : lists[i])
            buffer->ReleaseTemporaryTextures();
}

// The stored count bounds the event: an array made for the 23 camera events takes 0 to 22, and
// other values do nothing. Buffers run in list order, and the list must not change meanwhile.
void ExecuteCommandBuffers(CommandBufferList* lists, int event, ShaderPassContext& context)
{
    if (lists == nullptr || event < 0 || event >= ListCount(lists))
        return;
    for (RenderingCommandBuffer* buffer : lists[event])
        buffer->Execute(context);
}
