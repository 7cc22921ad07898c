/*
 * Takes renderer blocks from a shared pool, gives them canvas batches and draws those through the
 * graphics device. Start-up creates the pool; Create then builds a renderer in a block and enters
 * it in a camera's or the scene's list, AddDraw gives it draws with a counted reference on their
 * sheets, and Render issues them in the order they were added. Deletion first runs the destructor,
 * which drops the sheet references, and then returns the block. The pool pointer, the live count
 * and the closing flag are plain globals shared by these steps, so they rely on being used from
 * one thread.
 */
#include "Runtime/UI/CanvasBatchIntermediateRenderer.h"

#include <new>

#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace UI
{
namespace
{
// Example for the rounding below: a 100-byte renderer gives (100 + 15) / 16 * 16 = 112 bytes, so
// the next block again starts on a multiple of 16.
const int kPoolAlignment = 16;
// One renderer a block, rounded up so that every block keeps the alignment.
const uint32_t kBlockSize =
    uint32_t((sizeof(CanvasBatchIntermediateRenderer) + kPoolAlignment - 1) / kPoolAlignment * kPoolAlignment);
const uint32_t kChunkSize = 16 * 1024;

PoolAllocator* g_Pool = nullptr;
size_t g_LiveRenderers = 0;
// Shut down while renderers were still in some list: the pool goes when
// the last of them is destroyed, so that none is freed under its owner.
bool g_PoolClosing = false;

void DestroyPool()
{
    KOVEX_DELETE(g_Pool, MemLabel::PoolAlloc);
    g_Pool = nullptr;
    g_PoolClosing = false;
}

// A start that comes while an earlier shut-down still waits for its last renderers takes the old
// pool back into use by clearing the flag.
void StartCanvasBatchPool(void*)
{
    g_PoolClosing = false;
    if (g_Pool == nullptr)
        g_Pool = KOVEX_NEW(PoolAllocator, MemLabel::PoolAlloc)(
            kBlockSize, kChunkSize, MemLabel::PoolAlloc, kPoolAlignment, CanvasBatchIntermediateRenderer::kPoolName);
}

// With renderers alive this only raises the flag: Create then refuses new ones, and operator
// delete destroys the pool when the count reaches zero.
void StopCanvasBatchPool(void*)
{
    if (g_Pool == nullptr)
        return;
    if (g_LiveRenderers == 0)
        DestroyPool();
    else
        g_PoolClosing = true;
}

const InitCleanupRegistration s_CanvasBatchPoolLifetime(&StartCanvasBatchPool, &StopCanvasBatchPool);
} // namespace

const char* const CanvasBatchIntermediateRenderer::kPoolName = "CanvasBatchIntermediateRenderer";

const PoolAllocator* GetCanvasBatchRendererPool()
{
    return g_Pool;
}

size_t GetLiveCanvasBatchRendererCount()
{
    return g_LiveRenderers;
}

CanvasBatchIntermediateRenderer::CanvasBatchIntermediateRenderer(VertexBuffer* vertexBuffer,
                                                                 VertexDeclaration* declaration, uint32_t stride,
                                                                 IndexBuffer* indexBuffer, uint16_t secondaryOrder)
    : m_VertexBuffer(vertexBuffer), m_Declaration(declaration), m_Stride(stride), m_IndexBuffer(indexBuffer),
      m_SecondaryOrder(secondaryOrder)
{
}

CanvasBatchIntermediateRenderer*
CanvasBatchIntermediateRenderer::Create(VertexBuffer* vertexBuffer, VertexDeclaration* declaration, uint32_t stride,
                                        IndexBuffer* indexBuffer, const Matrix4x4f& matrix, uint16_t secondaryOrder,
                                        const AABB& bounds, int32_t material, int layer, uint32_t shadowSettings,
                                        Camera* camera)
{
    if (g_Pool == nullptr || g_PoolClosing)
        return nullptr;
    void* block = g_Pool->Allocate(sizeof(CanvasBatchIntermediateRenderer));
    if (block == nullptr)
        return nullptr;
    ++g_LiveRenderers;
    auto* renderer =
        ::new (block) CanvasBatchIntermediateRenderer(vertexBuffer, declaration, stride, indexBuffer, secondaryOrder);
    // The bounds are in canvas space, as the vertices.
    renderer->Initialize(matrix, bounds, material, layer, GetIntermediateCastShadows(shadowSettings),
                         GetIntermediateReceiveShadows(shadowSettings));
    IntermediateRenderers& lists =
        camera != nullptr ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    // A negative answer means that the list did not take the renderer, so it is still owned here
    // and has to be deleted to give back its block and its count.
    if (lists.Add(renderer) < 0)
    {
        delete renderer;
        return nullptr;
    }
    return renderer;
}

void CanvasBatchIntermediateRenderer::operator delete(void* block)
{
    if (block == nullptr || g_Pool == nullptr)
        return;
    g_Pool->Deallocate(block);
    // The count drops after the block is back, because the pool may be destroyed right after it.
    --g_LiveRenderers;
    if (g_PoolClosing && g_LiveRenderers == 0)
        DestroyPool();
}

CanvasBatchIntermediateRenderer::~CanvasBatchIntermediateRenderer()
{
    ReleaseDrawData();
}

// The list is emptied after the releases, so the destructor's call after an explicit one releases
// nothing twice.
void CanvasBatchIntermediateRenderer::ReleaseDrawData()
{
    for (const Draw& draw : m_Draws)
        if (draw.sheet != nullptr)
            draw.sheet->Release(MemLabel::Shader);
    m_Draws.clear();
}

void CanvasBatchIntermediateRenderer::AddDraw(const DrawBuffersRange& range, ShaderPropertySheet* sheet)
{
    if (sheet != nullptr)
        sheet->AddRef();
    m_Draws.push_back(Draw{range, sheet});
}

void CanvasBatchIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_VertexBuffer == nullptr || m_IndexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    VertexStreamSource stream;
    stream.buffer = m_VertexBuffer;
    stream.stride = m_Stride;
    for (const Draw& draw : m_Draws)
    {
        if (draw.sheet != nullptr)
            ApplySharedPropertySheet(device, *draw.sheet);
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &draw.range, 1, m_Declaration, channels);
    }
}
} // namespace UI
