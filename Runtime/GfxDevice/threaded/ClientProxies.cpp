/*
 * Ties the client's proxy objects to the real device's objects. Either buffer kind is reached
 * through one set of pointers to its fields, which the lookup of the real buffer, the freeing of a
 * proxy and the copying of job tasks all build on. The declaration cache makes its proxies with
 * only the layout filled in, and their real object stays null until it is set elsewhere.
 */
#include "Runtime/GfxDevice/threaded/ClientProxies.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

ThreadedBufferFields GetThreadedBufferFields(GfxBuffer* buffer)
{
    if (buffer->kind == kGfxBufferVertex)
    {
        ThreadedVertexBuffer* vertex = static_cast<ThreadedVertexBuffer*>(buffer);
        return {&vertex->real, &vertex->staging, &vertex->stagingOffset, &vertex->stagingSize, &vertex->writeOnDevice};
    }
    // Every kind other than vertex is taken to be an index buffer. The pointers returned lead into
    // the proxy and end with it.
    ThreadedIndexBuffer* index = static_cast<ThreadedIndexBuffer*>(buffer);
    return {&index->real, &index->staging, &index->stagingOffset, &index->stagingSize, &index->writeOnDevice};
}

GfxBuffer* GetRealBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? *GetThreadedBufferFields(buffer).real : nullptr;
}

void FreeThreadedBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Only the staging block and the proxy are freed here; the real buffer is left alone.
    ThreadedBufferFields fields = GetThreadedBufferFields(buffer);
    if (*fields.staging != nullptr)
        KOVEX_FREE(MemLabel::GfxThread, *fields.staging);
    if (buffer->kind == kGfxBufferVertex)
        KOVEX_DELETE(static_cast<ThreadedVertexBuffer*>(buffer), MemLabel::GfxThread);
    else
        KOVEX_DELETE(static_cast<ThreadedIndexBuffer*>(buffer), MemLabel::GfxThread);
}

bool CopyTasksWithRealBuffers(const GeometryJobTask* tasks, int count, dynamic_array<GeometryJobTask>& copy)
{
    // The sign is tested first, as a negative count would become a huge size.
    if (count < 0 || !copy.resize_uninitialized(static_cast<size_t>(count)))
        return false;
    for (int i = 0; i < count; ++i)
    {
        copy[i] = tasks[i];
        copy[i].vertexBuffer = static_cast<VertexBuffer*>(GetRealBuffer(tasks[i].vertexBuffer));
        copy[i].indexBuffer = static_cast<IndexBuffer*>(GetRealBuffer(tasks[i].indexBuffer));
    }
    return true;
}

ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache()
{
    // Done here because, once the base destructor runs, a virtual call no longer reaches this
    // class's DestroyVertexDeclaration.
    Clear();
}

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    ThreadedVertexDeclaration* declaration = KOVEX_NEW_ALIGNED(ThreadedVertexDeclaration, MemLabel::GfxThread, 16)();
    if (declaration != nullptr)
        declaration->layout = layout;
    return declaration;
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    KOVEX_DELETE(static_cast<ThreadedVertexDeclaration*>(declaration), MemLabel::GfxThread);
}
