/*
 * Draws the casters of one map while applying as few passes as the sort order allows.
 * DrawShadowCasters makes a sort entry for each piece of the items that carry the index bit, sorts
 * the entries by key and compares each with the one before it. Where a run ends it flushes the
 * batcher and applies a new pass; otherwise the piece joins the batch under the pass already
 * applied. Device and shader context are shared state, so bias and keywords changed for one pass
 * are put back right after it.
 */
#include "Runtime/Lighting/Shadows/ShadowCasterDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ParallelIntroSort.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// Entries up to this many bytes stay on the stack.
const size_t kStackSortBytes = 1999 - 15;
const size_t kStackSortEntries = kStackSortBytes / sizeof(ShadowCasterSortEntry);

struct ShadowSortLess
{
    bool operator()(const ShadowCasterSortEntry& a, const ShadowCasterSortEntry& b) const { return a.key < b.key; }
};

float ShadowCasterDepth(const Matrix4x4f& clip, const Vector3f& p)
{
    // The matrix is column-major: elements 2, 6, 10 and 14 form the row for clip z, and 3, 7, 11
    // and 15 the row for w.
    const float z = clip.m_Data[2] * p.x + clip.m_Data[6] * p.y + clip.m_Data[10] * p.z + clip.m_Data[14];
    const float w = clip.m_Data[3] * p.x + clip.m_Data[7] * p.y + clip.m_Data[11] * p.z + clip.m_Data[15];
    return w != 0.0f ? z / w : 0.0f;
}

// Feeds both bit 63 of the sort key and the forced cull mode, so a run, whose entries share that
// bit, needs only one cull mode.
bool IsTwoSidedCaster(const RenderNode& node)
{
    return (node.flags & kRenderNodeTwoSidedShadows) != 0 ||
           (node.renderer != nullptr && node.renderer->GetCastShadows() == 2);
}

// The caller provides room for CountPieces entries; both functions must keep the same mask test.
size_t FillSortEntries(const ShadowMapJobHeader& h, int index, ShadowCasterSortEntry* entries)
{
    const Matrix4x4f& clip = h.shadowCullData.shadowRangeWorldToClip;
    size_t count = 0;
    for (size_t i = 0; i < h.casterItems.size(); ++i)
    {
        const ShadowCasterItem& item = h.casterItems[i];
        if ((item.mask & (1 << index)) == 0)
            continue;
        const RenderNode& node = h.renderNodes.nodes[item.renderNodeIndex];
        // The depth comes from the camera's shadow-range projection, not the light's, and from the
        // box centre, so the pieces of one item share it.
        const float depth = ShadowCasterDepth(clip, item.bounds.m_Center);
        for (size_t j = item.firstPiece; j < item.endPiece; ++j)
        {
            const uint32_t material = uint32_t(h.casterPieces[j].material->shadowCasterHash);
            entries[count++] = ShadowCasterSortEntry{
                MakeShadowCasterSortKey(depth, node.meshSortKey, material, IsTwoSidedCaster(node)), int32_t(i), j};
        }
    }
    return count;
}

size_t CountPieces(const ShadowMapJobHeader& h, int index)
{
    size_t count = 0;
    for (const ShadowCasterItem& item : h.casterItems)
        if ((item.mask & (1 << index)) != 0)
            count += item.endPiece - item.firstPiece;
    return count;
}

// The pass of one run: its LOD fade, its cull mode and, for the kinds that
// take none, a zero normal bias while it is applied.
const ChannelAssigns* ApplyCasterPass(GfxDevice& device, ShaderPassContext& context, const ShadowCasterPiece& piece,
                                      const RenderNode& node, float fade, int& cullMode)
{
    ApplyLODFade(device, context, fade);
    const int wantedCull = IsTwoSidedCaster(node) ? 0 : -1;
    // cullMode remembers the forced mode between calls, so the device is touched only on a change.
    // It is updated before the early return below to stay in step with the device.
    if (wantedCull != cullMode)
    {
        device.SetForceCullMode(wantedCull);
        cullMode = wantedCull;
    }
    int passIndex = -1;
    Prismel::Pass* pass = piece.shader->GetShadowCasterPass(piece.subShaderIndex, passIndex);
    if (pass == nullptr)
        return nullptr;
    static const int biasIndex = FindBuiltinVectorParam("kovex_LightShadowBias");
    const bool skipBias = biasIndex >= 0 && ShadowCasterSkipsNormalBias(node.rendererType);
    const Vector4f savedBias = biasIndex >= 0 ? device.GetBuiltinParamValues().vectors[biasIndex] : Vector4f();
    // Only z, the normal bias, is cleared: (0.05, 1, 0.4, 0) is applied as (0.05, 1, 0, 0). The
    // saved value goes back after ApplyPass, so the next run starts from the light's own bias.
    if (skipBias)
        SetShadowCasterBias(device, context, Vector4f(savedBias.x, savedBias.y, 0.0f, savedBias.w));
    // The material's keywords join the context's for this pass alone; without the restore they
    // would pile up from run to run.
    const ShaderKeywordSet savedKeywords = context.keywords;
    context.keywords.words[0] |= piece.material->keywords.words[0];
    context.keywords.words[1] |= piece.material->keywords.words[1];
    const ChannelAssigns* channels = pass->ApplyPass(uint32_t(piece.material->stateKey), &piece.material->properties,
                                                     context, piece.shader, passIndex);
    context.keywords = savedKeywords;
    if (skipBias)
        SetShadowCasterBias(device, context, savedBias);
    return channels;
}
} // namespace

uint64_t MakeShadowCasterSortKey(float depth, int32_t meshKey, uint32_t materialSortValue, bool twoSided)
{
    // A depth of 0.5 becomes 8191 and 1.0 becomes 16383, which fits 14 bits, so bits 14 and 15
    // stay zero.
    const uint64_t depthBits = uint64_t(std::clamp(depth, 0.0f, 1.0f) * 16383.0f);
    // Masking keeps a negative mesh key out of the material bits: -1 contributes 0xFFFF. Mesh 5
    // and material 3 at depth 0, one-sided, give 0x300050000.
    return depthBits | (uint64_t(uint32_t(meshKey) & 0xFFFFu) << 16) |
           (uint64_t(materialSortValue & 0x7FFFFFFFu) << 32) | (twoSided ? uint64_t(1) << 63 : 0);
}

int SortShadowCasterEntries(ShadowCasterSortEntry* first, ShadowCasterSortEntry* last)
{
    return ParallelIntroSort(first, last, ShadowSortLess{});
}

bool ShadowCasterFadesMatch(float a, float b)
{
    const int signA = a > 0.0f ? 1 : (a < 0.0f ? -1 : 0);
    const int signB = b > 0.0f ? 1 : (b < 0.0f ? -1 : 0);
    if (signA != signB)
        return false;
    if (signA == 0)
        return true;
    if (signA < 0)
        return std::fabs(a - b) <= 1e-6f;
    // 0.26 and 0.30 both floor to 4 and match; 0.30 and 0.32 floor to 4 and 5 and do not, although
    // they lie closer together.
    return std::floor(16.0f * a) == std::floor(16.0f * b);
}

void SetShadowCasterBias(GfxDevice& device, ShaderPassContext& context, const Vector4f& bias)
{
    static const FastPropertyName name(FastPropertyName::GetID("kovex_LightShadowBias"));
    SetBuiltinVectorByName(device, "kovex_LightShadowBias", bias);
    context.properties.SetVector(name, bias, false);
}

bool ShadowCasterSkipsNormalBias(uint32_t rendererType)
{
    return rendererType >= 5 && rendererType <= 8;
}

void DrawShadowCasters(ShadowMapJobHeader& h, int index, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    const size_t pieces = CountPieces(h, index);
    ShadowCasterSortEntry stackEntries[kStackSortEntries];
    std::vector<ShadowCasterSortEntry> heapEntries;
    ShadowCasterSortEntry* entries = stackEntries;
    if (pieces > kStackSortEntries)
    {
        heapEntries.resize(pieces);
        entries = heapEntries.data();
    }
    const size_t count = FillSortEntries(h, index, entries);
    SortShadowCasterEntries(entries, entries + count);
    // Leaves before any device state has changed, so there is nothing to restore.
    if (count == 0)
        return;

    device.SetGlobalDepthBias(1.0f, 1.0f);
    ApplyLODFade(device, context, 0.0f);
    DrawBatcher batcher(&context);
    batcher.SetNodeTable(&h.renderNodes);
    int cullMode = -1;
    const ChannelAssigns* applied = nullptr;
    const ShadowCasterSortEntry* previous = nullptr;
    for (size_t e = 0; e < count; ++e)
    {
        const ShadowCasterSortEntry& entry = entries[e];
        const ShadowCasterItem& item = h.casterItems[size_t(entry.item)];
        const ShadowCasterPiece& piece = h.casterPieces[entry.piece];
        const RenderNode& node = h.renderNodes.nodes[item.renderNodeIndex];
        const float fade = item.lodFade;
        bool sameRun = false;
        if (previous != nullptr)
        {
            // A kind without normal bias never shares the pass of one with
            // it: the bias is set when the pass is applied.
            const ShadowCasterItem& last = h.casterItems[size_t(previous->item)];
            const RenderNode& lastNode = h.renderNodes.nodes[last.renderNodeIndex];
            // The shift drops mesh and depth and leaves material and two-sidedness: 0x300050000
            // and 0x300070000 agree here although their mesh keys differ.
            sameRun =
                (entry.key >> 32) == (previous->key >> 32) && node.sharedRenderDataID == lastNode.sharedRenderDataID &&
                ShadowCasterFadesMatch(fade, last.lodFade) &&
                ShadowCasterSkipsNormalBias(node.rendererType) == ShadowCasterSkipsNormalBias(lastNode.rendererType);
        }
        // Updated even when no pass could be applied, so the rest of that run still counts as the
        // same run and is skipped through the null applied.
        previous = &entry;
        if (sameRun)
        {
            if (piece.shader->IsBatchingDisabled(fade))
                batcher.Flush();
        }
        else
        {
            // Pieces still held by the batcher belong to the previous pass and must be drawn
            // before the transform sign, fade, cull mode or pass changes.
            batcher.Flush();
            SetWorldTransformSign(device, (node.transformType & 4) != 0);
            applied = ApplyCasterPass(device, context, piece, node, fade, cullMode);
        }
        if (applied == nullptr)
            continue;
        if (node.renderer != nullptr && node.drawCallback == nullptr)
            batcher.AddRenderer(*node.renderer, DrawTransform{node.worldMatrix, node.transformType}, piece.subset,
                                *applied);
        else
            batcher.AddNode(item.renderNodeIndex, piece.subset, *applied);
    }
    // No later run flushes the last one, and it must be drawn while its depth bias and cull mode
    // are still in force.
    batcher.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(-1);
}
