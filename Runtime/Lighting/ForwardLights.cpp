/*
 * Sorts the lights that reach an object into a main light, per-pixel lights, per-vertex lights and
 * spherical harmonics, then loads the result into shader constants. FindForwardLightsForObject
 * walks a list ordered by importance, builds a header on the stack and appends it with its light
 * pointers to a shared byte buffer. SetupForwardBaseLights later reads that block for the base
 * pass, and SetupForwardAddLight serves one additive light at a time. The fades found during
 * sorting are applied only at set-up, so both halves must agree on which slot a fade belongs to.
 */
#include "Runtime/Lighting/ForwardLights.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/LightProbeLookup.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/LightingBuiltins.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"

namespace
{
const int kMaxVertexLights = 4;
const int kMaxVertexLitLights = 8;
const float kImportanceGap = 1000.0f;

// Fade across a boundary from the importances around it; 1 (none) when the
// gap is too wide to blend.
bool BoundaryFade(const LightIndexEntry* list, int n, int index, float& fade)
{
    if (index < 1 || index >= n - 1)
        return false;
    const float d = list[index - 1].importance - list[index + 1].importance;
    // Written as a negated less-than so that a NaN gap, such as infinity minus infinity, also
    // means no fade.
    if (!(d < kImportanceGap))
        return false;
    // The small addend avoids 0 / 0 when all three importances are equal; the fade is then 0.
    fade = std::clamp((list[index].importance - list[index + 1].importance) / (d + 0.001f), 0.0f, 1.0f);
    return true;
}
}

// Adds the light as one directional contribution seen from the centre of the node's bounds. In
// both branches the direction points from the object towards the light.
void FoldLightIntoSH(const VisibleNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    Vector3f direction;
    ColorRGBAf color = light.m_LinearColor;
    if (light.m_Type == kLightDirectional)
        direction = -light.GetForward();
    else
    {
        const Vector3f v = light.GetWorldPosition() - node.worldAABB.m_Center;
        const float length = Magnitude(v);
        // A light at the centre has no direction to normalise, so the division is avoided and a
        // zero vector is used.
        direction = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
        const float e = SqrMagnitude(node.worldAABB.m_Extent);
        // The distance is never taken as shorter than the bounds' half-diagonal, so a light inside
        // a large object doesn't count at full strength. With range 10, distance 10 and small
        // bounds, s = 100 and the attenuation is 1 / 26.
        const float s = std::max(SqrMagnitude(v), e);
        const float range2 = light.m_Range * light.m_Range;
        float attenuation = 1.0f / (1.0f + 25.0f / range2 * s);
        // Bounds larger than the range are dimmed further, as the light reaches just part of them:
        // a squared extent of 16 against a squared range of 4 leaves a quarter.
        if (e > range2)
            attenuation *= range2 / e;
        color = ColorRGBAf(color.r * attenuation, color.g * attenuation, color.b * attenuation, color.a * attenuation);
    }
    sh.AddDirectional(direction, ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a * weight));
}

size_t FindForwardLightsForObject(dynamic_array<uint8_t>& buffer, const LightIndexEntry* lights, int count,
                                  const ActiveLights& activeLights, const VisibleNode& node,
                                  const ForwardLightInputs& inputs)
{
    const uint32_t flags = inputs.flags;
    const bool lightmapped = (flags & kForwardLightsLightmapped) != 0;
    const bool vertexLit = (flags & kForwardLightsVertexLit) != 0;
    const bool noAddPass = (flags & kForwardLightsNoAddPass) != 0;
    BaseRenderer* renderer = node.renderer;
    // Without a renderer this is false, which is also what guards the renderer dereference in the
    // probe lookup at the end.
    const bool usesProbes =
        renderer != nullptr && RendererUsesLightProbes(*renderer, (flags & kForwardLightsPositionProbes) != 0,
                                                       (flags & kForwardLightsIndexedProbes) != 0);

    // Lights without a screen rectangle only go to per-vertex or harmonics levels of objects that asked.
    const LightIndexEntry* list = lights;
    int n = count;
    dynamic_array<LightIndexEntry> filtered(MemLabel::TempAlloc);
    // Filtering keeps the order, since BoundaryFade compares neighbouring entries. From here on
    // list and n go together: an index into one array is wrong for the other once something was
    // dropped. Vertex-lit objects read the unfiltered array.
    if (!vertexLit && node.hasRectlessLights)
    {
        filtered.reserve(count);
        for (int j = 0; j < count; ++j)
            if (!activeLights.lights[lights[j].activeLightIndex].rectless)
                filtered.push_back(lights[j]);
        list = filtered.data();
        n = static_cast<int>(filtered.size());
    }

    // Kept on the stack because the block's size is known only once the lights are counted.
    ForwardLightsBlock header;
    header.sh.SetZero();
    header.mainLight = nullptr;
    header.pixelLightCount = 0;
    header.vertexLightCount = 0;
    header.pixelFade = 1.0f;
    header.vertexFade = 1.0f;
    dynamic_array<const ActiveLight*> pixel(MemLabel::TempAlloc);
    dynamic_array<const ActiveLight*> vertex(MemLabel::TempAlloc);

    if (vertexLit)
    {
        // The first eight entries are taken as they come: 11 lights give 8. Such a block has no
        // main light, zero harmonics and both fades at 1.
        for (int j = 0; j < std::min(count, kMaxVertexLitLights); ++j)
            vertex.push_back(&activeLights.lights[lights[j].activeLightIndex]);
    }
    else
    {
        // Masking with 31 keeps the shift defined; an object without a renderer counts as layer 0.
        const uint32_t layerBit = renderer != nullptr ? 1u << (renderer->GetLayer() & 31) : 1u;
        if (activeLights.hasMainLight && !activeLights.lights.empty())
        {
            const ActiveLight& first = activeLights.lights[0];
            // If the preset main light is refused here, mainLight stays null and the loop below
            // may choose another directional light.
            if ((first.cullingMask & layerBit) != 0 && !first.hasCookie && !(usesProbes && first.lightmapState == 1))
                header.mainLight = &first;
        }
        // Objects on probes start from zero instead, because their probe is added at the end and
        // the scene ambient would come on top of it.
        if (!usesProbes && inputs.ambientSH != nullptr)
            header.sh = *inputs.ambientSH;

        // Index in list, not in pixel, of the Auto light that takes the last place in the budget;
        // -1 while the budget isn't filled that way.
        int boundary = -1;
        for (int j = 0; j < n; ++j)
        {
            const int index = list[j].activeLightIndex;
            const ActiveLight& light = activeLights.lights[index];
            const int renderMode = light.renderMode;
            // On a lightmapped object, a light with lightmapState 0 passes by both main light
            // cases below and goes on to the per-pixel test.
            const bool realtimeOnLightmapped = lightmapped && light.lightmapState == 0;
            if (!realtimeOnLightmapped && index == 0 && header.mainLight != nullptr)
                continue;
            if (header.mainLight == nullptr && renderMode != kLightRenderModeNotImportant &&
                light.type == kLightDirectional && !realtimeOnLightmapped && !light.hasCookie)
            {
                header.mainLight = &light;
                continue;
            }
            const int pixelCount = static_cast<int>(pixel.size());
            // Important lights ignore the limit yet still use it up: with a limit of 2 and three
            // Important lights first in the list, all three are per-pixel and no Auto light
            // follows. Without an additive pass neither kind is per-pixel.
            const bool important = renderMode == kLightRenderModeImportant && !noAddPass;
            const bool withinBudget =
                renderMode == kLightRenderModeAuto && pixelCount < inputs.pixelLightLimit && !noAddPass;
            if (important || withinBudget)
            {
                pixel.push_back(&light);
                if (renderMode == kLightRenderModeAuto && static_cast<int>(pixel.size()) == inputs.pixelLightLimit)
                    boundary = j;
                continue;
            }
            // A lightmapped object takes nothing from the lower levels, so a light that missed the
            // per-pixel level is dropped.
            if (lightmapped)
                continue;
            // With six point lights past the budget, the first four become per-vertex lights and
            // the last two are folded in.
            if (light.type == kLightDirectional || static_cast<int>(vertex.size()) >= kMaxVertexLights)
                FoldLightIntoSH(node, *light.light, header.sh, 1.0f);
            else
                vertex.push_back(&light);
        }

        // Counted before the boundary light is inserted below, which would change the vertex
        // count.
        const int pixelBefore = static_cast<int>(pixel.size());
        const int vertexBefore = static_cast<int>(vertex.size());
        bool capped = false;
        float fade = 1.0f;
        if (BoundaryFade(list, n, boundary, fade))
        {
            header.pixelFade = fade;
            // What the additive pass loses to the fade is given back one level down: at a fade of
            // 0.75, the remaining 0.25 goes to the harmonics or to a vertex slot. Lightmapped
            // objects have no lower level, so there the light just fades.
            if (!lightmapped)
            {
                const ActiveLight& light = activeLights.lights[list[boundary].activeLightIndex];
                if (light.type == kLightDirectional)
                    FoldLightIntoSH(node, *light.light, header.sh, 1.0f - fade);
                else
                {
                    // It must go to the front, as SetupForwardBaseLights weights slot 0 by 1 -
                    // pixelFade.
                    vertex.insert(vertex.begin(), &light);
                    if (static_cast<int>(vertex.size()) > kMaxVertexLights)
                    {
                        vertex.pop_back();
                        capped = true;
                    }
                }
            }
        }
        if (vertexBefore >= 1)
        {
            header.vertexFade = 1.0f;
            int k = pixelBefore + vertexBefore - 1;
            if (capped)
                --k;
            float vertexFade = 1.0f;
            if (BoundaryFade(list, n, k, vertexFade))
                header.vertexFade = vertexFade;
        }

        if (usesProbes)
        {
            SphericalHarmonicsL2 probe;
            if (GetRendererLightProbeSH(*renderer, node.worldAABB.m_Center, probe))
                header.sh.Add(probe);
        }
    }

    header.pixelLightCount = static_cast<int32_t>(pixel.size());
    header.vertexLightCount = static_cast<int32_t>(vertex.size());
    const size_t alignment = alignof(ForwardLightsBlock);
    // Rounds up to the next aligned offset: with an alignment of 8, a size of 100 gives 104.
    const size_t offset = (buffer.size() + alignment - 1) / alignment * alignment;
    const size_t total = offset + header.GetByteSize();
    // Doubling keeps repeated appends cheap. Growth may move the storage, so hold offsets rather
    // than pointers across calls. On failure the size is unchanged, which is how a caller can tell
    // that no block was added.
    if (buffer.capacity() < total && !buffer.reserve(std::max(total, buffer.capacity() * 2)))
        return offset;
    if (!buffer.resize_uninitialized(total))
        return offset;
    uint8_t* out = buffer.data() + offset;
    std::memcpy(out, &header, sizeof(header));
    const ActiveLight** pointers = reinterpret_cast<const ActiveLight**>(out + sizeof(header));
    // Per-pixel first, then per-vertex: GetPixelLight and GetVertexLight index by this order.
    std::copy(pixel.begin(), pixel.end(), pointers);
    std::copy(vertex.begin(), vertex.end(), pointers + pixel.size());
    return offset;
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context)
{
    const LightingBuiltins& b = GetLightingBuiltins();
    // A vertex-lit block can hold eight lights, but only four slots are filled here.
    const int count = std::min(block.vertexLightCount, kMaxVertexLights);
    if (count > 0)
    {
        Vector4f x(0, 0, 0, 0), y(0, 0, 0, 0), z(0, 0, 0, 0), atten(1, 1, 1, 1);
        // Runs over all four slots so that unused ones are overwritten with black instead of
        // keeping an earlier object's colours.
        for (int i = 0; i < kMaxVertexLights; ++i)
        {
            Vector4f color(0, 0, 0, 0);
            if (i < count)
            {
                const LightShaderData& data = block.GetVertexLight(i)->light->m_ShaderData;
                x[i] = data.positionOrDirection.x;
                y[i] = data.positionOrDirection.y;
                z[i] = data.positionOrDirection.z;
                atten[i] = data.rangeFactor;
                // With three lights, pixelFade 0.75 and vertexFade 0.5, the weights are 0.25, 1
                // and 0.5. With a single light, slot 0's rule wins over the last slot's.
                float w = 1.0f;
                if (i == 0 && block.pixelFade != 1.0f)
                    w = 1.0f - block.pixelFade;
                else if (i == count - 1)
                    w = block.vertexFade;
                color = Vector4f(data.color.r * w, data.color.g * w, data.color.b * w, data.color.a * w);
            }
            BuiltinVector(b.lightColor[i]) = color;
        }
        BuiltinVector(b.lightPosX4) = x;
        BuiltinVector(b.lightPosY4) = y;
        BuiltinVector(b.lightPosZ4) = z;
        BuiltinVector(b.lightAtten4) = atten;
        context.keywords.Enable(kLightKeywordVertexLightOn);
    }
    else
        context.keywords.Disable(kLightKeywordVertexLightOn);

    if (block.mainLight != nullptr)
    {
        const SharedLightData& light = *block.mainLight->light;
        const Vector3f forward = light.GetForward();
        // The w component tells the kinds apart: 0 marks a direction towards the light, 1 a
        // position, as in SetupForwardAddLight.
        BuiltinVector(b.worldSpaceLightPos0) = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
        SetLightMatrix(light);
        SetLightKeywords(light, context);
        SetupLightColorAndTexture(light, context, 1.0f);
    }
    else
        BuiltinVector(b.lightColor0) = Vector4f(0, 0, 0, 0);
}

void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, float fade)
{
    const LightingBuiltins& b = GetLightingBuiltins();
    if (light.m_Type == kLightDirectional)
    {
        const Vector3f forward = light.GetForward();
        BuiltinVector(b.worldSpaceLightPos0) = Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
    }
    else
    {
        const Vector3f p = light.GetWorldPosition();
        BuiltinVector(b.worldSpaceLightPos0) = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    SetLightMatrix(light);
    SetLightKeywords(light, context);
    SetupLightColorAndTexture(light, context, fade);
}

float GetForwardAddLightFade(const ForwardLightsBlock& block, int additiveIndex)
{
    // With three per-pixel lights and a pixelFade of 0.4, lights 0 and 1 get 1 and light 2 gets
    // 0.4.
    return additiveIndex == block.pixelLightCount - 1 ? block.pixelFade : 1.0f;
}
