/*
 * Turns sprites into vertices and indices in the device's dynamic buffer and draws them. Render
 * draws one sprite with the device's world matrix; RenderMultiple and RenderBatch collect sprites
 * for RenderRun, which splits them into records, lets RunSpriteJob write each record with world
 * matrices applied, and draws a batch at once. Both ways share WriteSpriteGeometry,
 * SpriteChannelMask and VertexColor, so their vertices have the same layout. Changing the sprite
 * must refresh the bounds and the property sheet, which SetSprite and AwakeAfterLoad do.
 */
#include "Runtime/Renderers/SpriteRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/RectTransformSpriteHooks.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Instance ID of the built-in sprite material, or 0 until graphics is initialised, when the
// material isn't found, and after CleanupClass. ResetToContextDefaults puts it in slot 0.
int32_t g_DefaultSpriteMaterial = 0;

FastPropertyName MainTexName()
{
    return FastPropertyName(FastPropertyName::GetID("_MainTex"));
}
FastPropertyName AlphaTexName()
{
    return FastPropertyName(FastPropertyName::GetID("_AlphaTex"));
}
FastPropertyName AlphaSplitName()
{
    return FastPropertyName(FastPropertyName::GetID("_AlphaSplitEnabled"));
}
FastPropertyName TexelSizeName()
{
    return FastPropertyName(FastPropertyName::GetID("_MainTex_TexelSize"));
}

void LoadDefaultSpriteMaterial()
{
    Object* material = GetBuiltinResourceManager().GetResource(kClassMaterial, "Sprites-Default.mat");
    g_DefaultSpriteMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

// A RectTransform reset on a sprite's GameObject takes the sprite's size.
bool QuerySpriteForRectTransform(Kovex::GameObject& gameObject, RectTransformSpriteSize& size)
{
    // False means the GameObject has no sprite renderer. With a renderer but no sprite the answer
    // is true with spriteResolves false, and the sizes are left as the caller set them.
    auto* renderer = dynamic_cast<SpriteRenderer*>(gameObject.QueryComponentExactClassID(SpriteRenderer::kClassID));
    if (renderer == nullptr)
        return false;
    const Sprite* sprite = renderer->GetSprite();
    size.spriteResolves = sprite != nullptr;
    if (sprite == nullptr)
        return true;
    const float pixelsPerUnit = sprite->GetPixelsToUnits();
    // Pixels become units: a 200 by 100 rect at 100 pixels per unit gives 2 by 1.
    size.size = Vector2f(sprite->GetRect().width / pixelsPerUnit, sprite->GetRect().height / pixelsPerUnit);
    const AABB bounds = sprite->GetBounds();
    size.boundsMin = Vector2f(bounds.m_Center.x - bounds.m_Extent.x, bounds.m_Center.y - bounds.m_Extent.y);
    return true;
}

// Uses the same mask and default formats as the stride computed in Render and RenderRun; if they
// differed, the device would read the vertices at wrong offsets.
VertexDeclaration* SpriteDeclaration(GfxDevice& device, uint32_t channelMask)
{
    VertexChannelsLayout layout{};
    MakeDefaultChannelLayout(channelMask, DefaultChannelFormats, layout);
    return device.GetVertexDeclaration(layout);
}

// Picks the kernel and the stride together: 0 without normals, 1 with normals, 2 with normals and
// tangents. Tangents without normals give 0, matching SpriteChannelMask, which drops them.
int KernelIndex(uint32_t channelMask)
{
    if ((channelMask & (1u << kShaderChannelNormal)) == 0)
        return 0;
    return (channelMask & (1u << kShaderChannelTangent)) != 0 ? 2 : 1;
}

// Mirrors about the sprite's local origin. Render passes it as the whole matrix, while the jobs
// multiply it with the world matrix.
Matrix4x4f FlipScale(bool flipX, bool flipY)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 0) = flipX ? -1.0f : 1.0f;
    m.Get(1, 1) = flipY ? -1.0f : 1.0f;
    return m;
}

// One geometry job: up to 64 sprites, written one after another from the
// record's first vertex in the batch. The run holds the sprite data and the
// world matrices until the batch's jobs are done, so an entry is a few
// words: the matrix is made and the colour converted in the job.
struct SpriteJobRecord
{
    // Must stay the first member: the task carries this member's address and RunSpriteJob casts it
    // back to the record.
    GeometryJobOutput output; // the device fills the destinations
    struct Entry
    {
        const SharedSpriteRenderData* data;
        const Matrix4x4f* worldMatrix;
        ColorRGBAf color;
        bool flipX;
        bool flipY;
    } sprites[SpriteRenderer::kSpritesPerJob]; // the first count are set
    uint32_t channelMask = 0;
    bool linearColors = false;
    uint32_t firstVertex = 0;
    int count = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

// Runs as a geometry job and owns its record. Vertices start where the device points, but indices
// count from the start of the batch, so start begins at firstVertex and grows by each sprite's
// vertices. With firstVertex 256 and four-vertex sprites, the second sprite's index 3 is written
// as 263.
void RunSpriteJob(void* output)
{
    SpriteJobRecord* record = reinterpret_cast<SpriteJobRecord*>(output);
    auto* vertices = static_cast<uint8_t*>(record->output.vertexPointer);
    auto* indices = static_cast<uint16_t*>(record->output.indexPointer);
    uint32_t start = record->firstVertex;
    for (int i = 0; vertices != nullptr && indices != nullptr && i < record->count; ++i)
    {
        const SpriteJobRecord::Entry& entry = record->sprites[i];
        const Matrix4x4f flip = FlipScale(entry.flipX, entry.flipY);
        Matrix4x4f matrix;
        // The flip is applied first, in the sprite's own space, so a turned sprite mirrors along
        // its own axes.
        MultiplyMatrices4x4(entry.worldMatrix, &flip, &matrix);
        vertices = WriteSpriteGeometry(vertices, indices, record->channelMask, matrix, *entry.data,
                                       SpriteRenderer::VertexColor(entry.color, record->linearColors), start);
        indices += entry.data->indices.size();
        start += uint32_t(entry.data->vertices.size());
    }
    // Freed even when the destinations were null and nothing was written. RenderRun must therefore
    // not touch a record after scheduling it.
    KOVEX_DELETE(record, MemLabel::TempJobAlloc);
}
} // namespace

uint8_t* WriteSpriteGeometry(uint8_t* vertices, uint16_t* indices, uint32_t channelMask, const Matrix4x4f& matrix,
                             const SharedSpriteRenderData& data, uint32_t color, uint32_t indexBase)
{
    const uint8_t* input = reinterpret_cast<const uint8_t*>(data.vertices.data());
    const size_t count = data.vertices.size();
    // The kernel reads whole SpriteVertex entries and writes only the masked channels, so input
    // and output strides differ.
    TransformQuadVerticesKernels[KernelIndex(channelMask)](input, input + count * sizeof(SpriteVertex), matrix,
                                                           vertices, color);
    const size_t indexCount = data.indices.size();
    // With no offset the indices are copied as they are. Otherwise the sum must fit 16 bits, which
    // RenderRun ensures by keeping each batch below kMaxBatchVertices.
    if (indexBase == 0)
        std::memcpy(indices, data.indices.data(), indexCount * sizeof(uint16_t));
    else
        for (size_t i = 0; i < indexCount; ++i)
            indices[i] = uint16_t(data.indices[i] + indexBase);
    // Indexed like the kernels. These must equal the stride ComputeChannelOffsets gives for the
    // same mask, or the second sprite of a job would start at the wrong byte.
    static const uint32_t kStrides[3] = {24, 36, 52};
    return vertices + count * kStrides[KernelIndex(channelMask)];
}

template <class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    // The base fields come first, and the order and names here define the stored layout; moving a
    // field would break data already saved in it.
    Renderer::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
}

SpriteRenderer::SpriteRenderer(MemLabel label) : Renderer(label, kRendererSprite)
{
    m_CastShadows = 0;
    m_ReceiveShadows = 0;
    m_ReflectionProbeUsage = 0;
    m_LightProbeUsage = 0;
}

void SpriteRenderer::AwakeAfterLoad(int mode)
{
    Renderer::AwakeAfterLoad(mode);
    // Loading fills m_Sprite without going through SetSprite, so the bounds and the sheet are
    // brought up to date here, after the base class has awoken.
    SetBoundsDirty();
    UpdateSpriteProperties();
}

void SpriteRenderer::ResetToContextDefaults()
{
    Renderer::ResetToContextDefaults();
    SetMaterialCount(1);
    SetMaterial(g_DefaultSpriteMaterial, 0);
}

Sprite* SpriteRenderer::GetSprite() const
{
    return m_Sprite;
}

void SpriteRenderer::SetSprite(int32_t spriteInstanceID)
{
    // Setting the same ID does nothing. A caller whose sprite changed in place has to call
    // UpdateSpriteProperties itself.
    if (m_Sprite.GetInstanceID() == spriteInstanceID)
        return;
    m_Sprite.SetInstanceID(spriteInstanceID);
    SetBoundsDirty();
    UpdateSpriteProperties();
}

SharedSpriteRenderData* SpriteRenderer::GetSpriteRenderData() const
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return nullptr;
    SharedSpriteRenderData& data = sprite->GetRenderData().GetSharedData();
    // Geometry without vertices or without indices counts as none. RenderRun relies on this: every
    // sprite it takes adds at least one vertex, so a batch count of zero means an empty batch.
    if (data.vertices.empty() || data.indices.empty())
        return nullptr;
    // Taken on the caller's behalf: Render gives it back at its end, RenderRun after its last
    // batch.
    data.AddRef();
    return &data;
}

// Copies the sprite's textures into the renderer's property sheet. Without a sprite the sheet
// keeps its earlier contents.
void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return;
    const SpriteRenderData& rd = sprite->GetRenderData();
    ShaderPropertySheet* sheet = GetPropertySheetForWriting();
    // Room for the four properties written below: main texture, texel size, alpha texture and the
    // alpha split flag.
    sheet->Reserve(4);
    Texture2D* texture = rd.texture;
    if (texture != nullptr)
    {
        sheet->SetTextureID(MainTexName(), texture->GetUnscaledTextureID(), kTexDim2D);
        // Holds the texel size in x and y and the data width and height in z and w.
        sheet->SetVector(TexelSizeName(),
                         Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()),
                                  float(texture->GetDataHeight())),
                         false);
    }
    else
    {
        sheet->SetTextureID(MainTexName(), TextureID(), kTexDim2D);
        sheet->SetVector(TexelSizeName(), Vector4f(0, 0, 0, 0), false);
    }
    Texture2D* alpha = rd.alphaTexture;
    if (alpha != nullptr)
    {
        sheet->SetTextureID(AlphaTexName(), alpha->GetUnscaledTextureID(), kTexDim2D);
        // The flag is written in both cases, so a sprite without an alpha texture resets what an
        // earlier sprite had set.
        sheet->SetFloat(AlphaSplitName(), 1.0f, false);
    }
    else
        sheet->SetFloat(AlphaSplitName(), 0.0f, false);
    // Comes last so that the hash covers every value written above.
    sheet->ComputeHash();
}

void SpriteRenderer::UpdateLocalAABB()
{
    Sprite* sprite = m_Sprite;
    m_LocalAABB = sprite != nullptr ? sprite->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void SpriteRenderer::UpdateTransformInfo()
{
    if (m_TransformInfoDirty != 0)
    {
        // A mirrored sprite is a scale in its matrix; its winding never asks
        // the device to flip faces.
        m_TransformType = (GetMatrixForRendering(m_WorldMatrix) & ~7) | 2;
    }
    // The local box must be current before it is transformed into the world box, which is rebuilt
    // on each call.
    if (m_BoundsDirty != 0)
        UpdateLocalAABB();
    TransformAABBCorners(m_LocalAABB, m_WorldMatrix, m_WorldAABB);
}

uint32_t SpriteRenderer::SpriteChannelMask(uint32_t shaderChannels)
{
    // Bits 0, 2 and 3 are always written, whatever the shader reads; bits 1 and 7 only when it
    // asks for them. A shader mask of 0x02 gives 0x0F, and 0 gives 0x0D.
    uint32_t mask = (shaderChannels & 0x82u) | 0x0Du;
    // Tangents are written only beside normals.
    if ((mask & (1u << kShaderChannelNormal)) == 0)
        mask &= ~(1u << kShaderChannelTangent);
    return mask;
}

uint32_t SpriteRenderer::VertexColor(const ColorRGBAf& color)
{
    return VertexColor(color, GetActiveColorSpace() == 1);
}

// Takes the colour space as an argument so that RenderRun can read it once and the jobs needn't
// ask for it.
uint32_t SpriteRenderer::VertexColor(const ColorRGBAf& color, bool linearSpace)
{
    ColorRGBAf c = color;
    if (linearSpace)
    {
        // Only red, green and blue are converted; alpha is kept as it is.
        c.r = GammaToLinearSpace(c.r);
        c.g = GammaToLinearSpace(c.g);
        c.b = GammaToLinearSpace(c.b);
    }
    return c.ToColorRGBA32().GetUInt32();
}

// Draws slot 0 alone and leaves the world matrix to the caller: only the flip goes into the
// vertices, so the device must already hold this sprite's matrix.
void SpriteRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (subsetIndex >= 1)
    {
        WarningStringObject(
            FormatString("%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset "
                         "the SpriteRenderer's material list.",
                         GetName()),
            this);
        return;
    }
    SharedSpriteRenderData* data = GetSpriteRenderData();
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const uint32_t mask = SpriteChannelMask(channels.sourceMap);
    const uint32_t stride = ComputeChannelOffsets(mask, DefaultChannelFormats, nullptr);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    const uint32_t vertexCount = uint32_t(data->vertices.size());
    const uint32_t indexCount = uint32_t(data->indices.size());
    // If no chunk or no memory can be had, the sprite is skipped for this frame, but the reference
    // is still released below.
    if (vbo.GetChunk(stride, vertexCount, indexCount, kPrimitiveTriangles, &chunk) && chunk.vertexPointer != nullptr &&
        chunk.indexPointer != nullptr)
    {
        WriteSpriteGeometry(static_cast<uint8_t*>(chunk.vertexPointer), static_cast<uint16_t*>(chunk.indexPointer),
                            mask, FlipScale(m_FlipX, m_FlipY), *data, VertexColor(m_Color), 0);
        // Writing ends here, before the draw, with the counts actually written.
        vbo.ReleaseChunk(chunk, vertexCount, indexCount);
        if (const ShaderPropertySheet* sheet = GetCustomProperties())
            ApplySharedPropertySheet(device, *sheet);
        vbo.DrawChunk(chunk, channels, mask, SpriteDeclaration(device, mask), nullptr);
    }
    data->Release(MemLabel::Sprites);
}

// The nodes' renderers are cast unchecked, so each must be a SpriteRenderer. The draws point into
// the queue's matrices, which must stay in place until RenderRun returns.
void SpriteRenderer::RenderMultiple(const RenderNodeQueue& queue, const int* nodeIndices, int count,
                                    const ChannelAssigns& channels)
{
    std::vector<SpriteDraw> draws;
    draws.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        const RenderNode& node = queue.nodes[nodeIndices[i]];
        draws.push_back(SpriteDraw{static_cast<SpriteRenderer*>(node.renderer), &node.worldMatrix});
    }
    RenderRun(draws.data(), int(draws.size()), channels);
}

void SpriteRenderer::RenderBatch(const DrawBatch& batch, const ChannelAssigns& channels)
{
    std::vector<SpriteDraw> draws;
    draws.reserve(size_t(std::max(batch.count, 0)));
    GfxDevice& device = GetGfxDevice();
    for (int i = 0; i < batch.count; ++i)
    {
        const QueuedDraw& draw = batch.draws[i];
        SpriteRenderer* renderer = dynamic_cast<SpriteRenderer*>(draw.renderer);
        if (renderer != nullptr && draw.subsetIndex == 0)
        {
            draws.push_back(SpriteDraw{renderer, &draw.worldMatrix});
            continue;
        }
        // Further material slots only warn; anything else draws by itself.
        device.SetWorldMatrixAndType(draw.worldMatrix, draw.transformType);
        draw.renderer->Render(draw.subsetIndex, channels);
    }
    RenderRun(draws.data(), int(draws.size()), channels);
}

void SpriteRenderer::RenderRun(const SpriteDraw* draws, int count, const ChannelAssigns& channels)
{
    if (count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // The jobs write world-space vertices, so the device's own matrix has to be identity for every
    // batch.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const uint32_t mask = SpriteChannelMask(channels.sourceMap);
    const uint32_t stride = ComputeChannelOffsets(mask, DefaultChannelFormats, nullptr);
    const bool linearColors = GetActiveColorSpace() == 1;
    VertexDeclaration* declaration = SpriteDeclaration(device, mask);
    dynamic_array<GeometryJobTask> tasks(MemLabel::TempAlloc);
    tasks.reserve(kJobsPerBatch);

    // Neighbours in a run mostly share their sprite: resolving its
    // reference (a registry lookup and a cast) once for them was a third of
    // this loop's work. The run holds one reference on each sprite data it
    // resolved until its last batch is drawn: the jobs take none.
    dynamic_array<SharedSpriteRenderData*> held(MemLabel::TempAlloc);
    // Needed beside the ID so that the first sprite is looked up even when its ID is 0.
    bool resolved = false;
    int32_t resolvedSpriteID = 0;
    SharedSpriteRenderData* resolvedData = nullptr;
    int next = 0;
    // Each pass fills and draws one batch. An empty batch accepts any sprite below the vertex
    // limit and draws a larger one directly, so each pass moves next forward and the loop ends.
    while (next < count)
    {
        const uint32_t handle = device.AllocateGeometryJobHandle();
        tasks.clear();
        uint32_t batchVertices = 0, batchIndices = 0;
        SpriteJobRecord* open = nullptr;
        // Turns the open record into a task. It does nothing without one, so the call after the
        // loop is harmless when the last record was just closed as full.
        auto closeRecord = [&]()
        {
            if (open == nullptr)
                return;
            GeometryJobTask task;
            task.handle = handle;
            task.output = &open->output;
            task.vertexStride = stride;
            task.vertexCount = open->vertexCount;
            task.indexCount = open->indexCount;
            tasks.push_back(task);
            open = nullptr;
        };
        for (; next < count; ++next)
        {
            SpriteRenderer* renderer = draws[next].renderer;
            if (!resolved || renderer->m_Sprite.GetInstanceID() != resolvedSpriteID)
            {
                resolvedData = renderer->GetSpriteRenderData();
                resolvedSpriteID = renderer->m_Sprite.GetInstanceID();
                resolved = true;
                // A sprite that comes back after another one is looked up again and held twice,
                // and each entry is released once at the end. A null result is remembered too, so
                // its neighbours are skipped without a new lookup.
                if (resolvedData != nullptr && held.emplace_back(resolvedData) == nullptr)
                {
                    // No room to remember it: the reference goes now and
                    // the sprite is not drawn.
                    resolvedData->Release(MemLabel::Sprites);
                    resolvedData = nullptr;
                }
            }
            const SharedSpriteRenderData* data = resolvedData;
            if (data == nullptr)
                continue;
            const uint32_t vertices = uint32_t(data->vertices.size());
            if (vertices >= kMaxBatchVertices)
            {
                // Fits no batch: the single path draws it, after the batch
                // before it so that the run keeps its order.
                if (batchVertices > 0)
                    break;
                device.SetWorldMatrix(*draws[next].worldMatrix);
                renderer->Render(0, channels);
                // Render was given this sprite's own matrix; identity is put back for the batches
                // that follow.
                device.SetWorldMatrix(Matrix4x4f::identity);
                continue;
            }
            // The sprite stays at next and opens the following batch. With four-vertex sprites a
            // batch ends at 8191 sprites, 32764 vertices, because one more would reach 32768.
            if (batchVertices + vertices >= kMaxBatchVertices)
                break;
            if (open == nullptr)
            {
                // Default-initialised: the entries are written as they are
                // taken, zeroing them all was a page of stores a record.
                open = KOVEX_NEW(SpriteJobRecord, MemLabel::TempJobAlloc);
                open->channelMask = mask;
                open->linearColors = linearColors;
                // Counts from the start of this batch, and batchVertices restarts at 0 for each
                // one, so the record's indices match where its vertices land.
                open->firstVertex = batchVertices;
            }
            SpriteJobRecord::Entry& entry = open->sprites[open->count++];
            entry.data = data;
            entry.worldMatrix = draws[next].worldMatrix;
            entry.color = renderer->m_Color;
            entry.flipX = renderer->m_FlipX;
            entry.flipY = renderer->m_FlipY;
            open->vertexCount += vertices;
            open->indexCount += uint32_t(data->indices.size());
            batchVertices += vertices;
            batchIndices += uint32_t(data->indices.size());
            if (open->count == kSpritesPerJob)
            {
                closeRecord();
                if (int(tasks.size()) == kJobsPerBatch)
                {
                    // Leaving by break skips the loop's own increment, and without this the sprite
                    // just taken would be drawn again in the next batch. Three-vertex sprites get
                    // here: 128 jobs of 64 make 8192 sprites but only 24576 vertices.
                    ++next;
                    break;
                }
            }
        }
        closeRecord();
        // Nothing was batched, because the remaining sprites had no geometry or were drawn one by
        // one.
        if (tasks.empty())
            continue;
        DynamicVBOChunkHandle chunk;
        device.ScheduleDynamicVBOGeometryJobs(&RunSpriteJob, tasks.data(), int(tasks.size()), kPrimitiveTriangles,
                                              &chunk);
        // The batch's tasks share this handle, and it is finished before the draw that reads what
        // they write.
        device.FinishGeometryJob(handle);
        // The first renderer's sheet serves every batch of the run, so callers must group only
        // sprites that can share its texture and other properties.
        if (const ShaderPropertySheet* sheet = draws[0].renderer->GetCustomProperties())
            ApplySharedPropertySheet(device, *sheet);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        // Totals over all the batch's records, which together fill the chunk without gaps.
        range.vertexCount = batchVertices;
        range.indexCount = batchIndices;
        device.GetDynamicVBO().DrawChunk(chunk, channels, mask, declaration, &range);
    }
    // Only now, after the last batch, may the sprite data go: the job entries held bare pointers
    // to it.
    for (SharedSpriteRenderData* data : held)
        data->Release(MemLabel::Sprites);
}

// Sets up what CleanupClass undoes. The default material is loaded by a callback because built-in
// resources are fetched once graphics is initialised.
void SpriteRenderer::InitializeClass()
{
    GetGlobalCallbacks().graphicsInitialized.Register(&LoadDefaultSpriteMaterial);
    RegisterSpriteRendererAnimationBinding();
    GetRectTransformSpriteHooks().querySprite = &QuerySpriteForRectTransform;
}

void SpriteRenderer::CleanupClass()
{
    GetGlobalCallbacks().graphicsInitialized.Unregister(&LoadDefaultSpriteMaterial);
    // Cleared so that a later reset can't assign the ID of a material from before the cleanup.
    g_DefaultSpriteMaterial = 0;
    UnregisterSpriteRendererAnimationBinding();
    GetRectTransformSpriteHooks().querySprite = nullptr;
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteRenderer)
INSTANTIATE_OBJECT_TRANSFER(SpriteRenderer)
