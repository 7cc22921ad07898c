/*
 * Walks the sorted opaque list once and turns it into batched draws for a single light mode. Each
 * object gets its sub-shader for the path, a comparison of its draw-state key with the previous
 * one, and the path's own values; the material pass is applied again only when the key, the pass
 * index or the stencil reference changed. Marking passes also build a stencil reference per
 * object, hand on the objects that have no sub-shader here, and grow the bounds of the shadow
 * receivers. Queued renderers share the device state of their batch, so the batcher is flushed
 * before that state changes.
 */
#include "Runtime/Camera/Deferred/DeferredObjectPass.h"

#include <cmath>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightProbeLookup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// Low-half lightmap indices from here up mean no baked lightmap: 3 counts as baked, 0xFFFE and
// 0xFFFF do not.
const uint16_t kObjectPassNoBakedLightmap = 0xFFFE;

// Takes no baked lighting: neither light probes nor a baked lightmap.
bool TakesNoBakedLighting(const BaseRenderer& renderer, const RenderObject& object, const SceneLightProbeKinds& probes)
{
    // Only the low 16 bits are tested, so an object with a lightmap in the upper half alone still
    // counts as unbaked unless it uses light probes.
    return !(RendererUsesLightProbes(renderer, probes.position, probes.indexed) ||
             (object.lightmapIndices & 0xFFFF) < kObjectPassNoBakedLightmap);
}

// Beyond the shadow distance even after taking off the reach of the
// object's bounds along the view direction.
bool LiesBeyondShadowDistance(const RenderObject& object, const Vector3f& viewDirection, float shadowDistance)
{
    const Vector3f& e = object.node->worldAABB.m_Extent;
    // The absolute values give the farthest any box corner lies from the centre along the view
    // direction. Extents (1, 2, 3) seen along (0.6, 0, 0.8) reach 0.6 + 2.4 = 3, so at depth 52
    // and shadow distance 50 the object still counts as inside, since 49 is not beyond 50.
    const float reach =
        std::fabs(viewDirection.x) * e.x + std::fabs(viewDirection.y) * e.y + std::fabs(viewDirection.z) * e.z;
    return object.viewDepth - reach > shadowDistance;
}

GfxStencilState MarkingPassStencil()
{
    GfxStencilState state;
    state.stencilEnable = true;
    state.readMask = 255;
    // 0xEF leaves out bit 4 (value 16) alone, so Replace cannot disturb the volume bit.
    state.writeMask = 0xEF;
    state.stencilFuncFront = state.stencilFuncBack = kFuncAlways;
    state.stencilPassOpFront = state.stencilPassOpBack = kStencilOpReplace;
    state.stencilFailOpFront = state.stencilFailOpBack = kStencilOpKeep;
    // A hidden fragment keeps the stencil as it is, so a pixel holds the reference of the last
    // object that passed the depth test there.
    state.stencilZFailOpFront = state.stencilZFailOpBack = kStencilOpKeep;
    return state;
}
} // namespace

DeferredObjectLighting::DeferredObjectLighting() : m_Probes(GetSceneLightProbeKinds())
{
    // The probe kinds and the ambient probe are captured at construction, so an instance kept
    // across a change of either goes on using the old ones. Without render settings the ambient
    // probe stays as default-constructed.
    if (RenderSettings* settings = GetRenderSettingsPtr())
        m_AmbientProbe = settings->GetAmbientProbe();
}

void DeferredObjectLighting::Apply(DrawBatcher& batcher, const RenderObject& object)
{
    const BaseRenderer& renderer = *object.node->renderer;
    m_LightmapST.Update(batcher, renderer, object.staticBatchKey);
    SphericalHarmonicsL2 objectSH;
    FillRendererLightProbeSH(*object.node, m_AmbientProbe,
                             RendererUsesLightProbes(renderer, m_Probes.position, m_Probes.indexed), objectSH);
    m_SH.Update(batcher, objectSH);
}

int DeferredObjectStencilRef(bool noBakedLighting, bool beyondShadowDistance, int renderLayer,
                             const LayerStencilMap& layers)
{
    int reference = kStencilGeometryBit;
    if (noBakedLighting)
        reference |= kStencilNoBakedLightingBit;
    if (beyondShadowDistance)
        reference |= kStencilNoShadowsBit;
    // A layer outside 0 to 31, or one whose stencilBit is negative, adds nothing; a layer mapped
    // to bit 2 adds 1 << 2 = 4.
    if (renderLayer >= 0 && renderLayer < 32 && layers.stencilBit[renderLayer] >= 0)
        reference |= 1 << layers.stencilBit[renderLayer];
    return reference;
}

int DeferredPathSubShader(const RenderObject& object, int pathSubShader)
{
    const Prismel::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    int subShader = object.GetSubShader();
    // The object's own choice wins. Otherwise pathSubShader indexes the shader's table unchecked,
    // so the pass setup must replace its default of -1.
    if (subShader == kSubShaderNotChosen)
        subShader = runtime->pathSubShaders[pathSubShader];
    // An index past the shader's count becomes -1 too, so callers can pass any non-negative answer
    // straight to GetSubShader.
    return subShader >= 0 && subShader < runtime->GetSubShaderCount() ? subShader : -1;
}

const DeviceStencilState* BeginDeferredMarkingPass(GfxDevice& device)
{
    device.SetNegativeScaleFaceFlip(false);
    // The state is only created here; DrawDeferredObjects binds it after each ApplyPass, together
    // with the object's reference.
    return device.CreateStencilState(MarkingPassStencil());
}

void DrawDeferredObjects(DeferredPassContext& pass, const DeferredObjectPass& setup)
{
    RenderLoop& loop = pass.loop;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    DeferredStencilMarking* marking = setup.marking;
    const SceneLightmaps* lightmaps = GetSceneLightmaps();
    if (setup.setupLightmaps)
        SetLightmapDecodeValues(lightmaps, context);
    const SceneLightProbeKinds probes = GetSceneLightProbeKinds();
    DrawBatcher batcher(nullptr);

    if (marking != nullptr)
    {
        // Existing entries are kept and room for a sixteenth of the objects is added, 100 slots
        // for 1600; the list can still grow past that.
        marking->leftover.reserve(marking->leftover.size() + pass.objects.size() / 16);
        // Reset for this pass, whereas receiverBounds is only grown, so the caller must start it
        // off empty.
        marking->forwardReceivers = false;
    }
    const float shadowDistance = loop.camera->GetShadowDistance();
    // The camera looks down its negative z axis, so the negated third row of worldToCamera is the
    // view direction in world space; an identity matrix gives (0, 0, -1).
    const Vector3f viewDirection(-loop.worldToCamera.Get(2, 0), -loop.worldToCamera.Get(2, 1),
                                 -loop.worldToCamera.Get(2, 2));
    DrawStateKey previousKey;
    int previousPass = -1;
    // Without marking the reference stays -1 for each object and so never forces a pass to be
    // applied again.
    int previousReference = -1;
    const ChannelAssigns* applied = nullptr;
    bool first = true;
    for (const RenderObject& object : pass.objects)
    {
        if (object.node == nullptr || object.node->renderer == nullptr || object.shader == nullptr ||
            object.material == nullptr)
            continue;
        BaseRenderer& renderer = *object.node->renderer;
        const VisibleNode& node = *object.node;
        const bool beyond = marking != nullptr && LiesBeyondShadowDistance(object, viewDirection, shadowDistance);
        const bool receives = marking != nullptr && !beyond && renderer.GetReceiveShadows();
        const int subShader = DeferredPathSubShader(object, setup.pathSubShader);
        if (subShader < 0)
        {
            if (marking == nullptr)
                continue;
            if (receives)
            {
                // Objects left for the forward loop receive shadows as well, so their bounds must
                // count before the shadows are prepared.
                GrowDeferredBounds(marking->receiverBounds, node.worldAABB);
                marking->forwardReceivers = true;
            }
            marking->leftover.push_back(object);
            continue;
        }

        DrawStateKey key;
        DrawStateKey::FromRenderObject(key, object);
        bool reapply = false;
        if (first || DrawStateKey::Differs(key, previousKey))
        {
            // Must come before the fade and the face sign change, because the queued objects were
            // gathered under the old ones.
            batcher.Flush();
            previousKey = key;
            ApplyLODFade(device, context, key.lodFade);
            SetWorldTransformSign(device, object.FlipsFaces());
            reapply = true;
            first = false;
        }
        else if (setup.flushUnbatchable && object.shader->IsBatchingDisabled(key.lodFade))
            batcher.Flush();
        if (setup.values != nullptr)
            setup.values->Apply(batcher, object, context);

        const Prismel::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
        const int reference = marking != nullptr
                                  ? DeferredObjectStencilRef(TakesNoBakedLighting(renderer, object, probes), beyond,
                                                             renderer.GetLayer(), marking->layers)
                                  : -1;
        const DrawTransform transform{node.worldMatrix, node.transformType};
        for (int k = 0; k < sub.GetPassCount(); ++k)
        {
            Prismel::Pass* passRecord = sub.GetPass(k);
            if (passRecord->lightMode != setup.lightMode)
                continue;
            bool apply = reapply;
            // With one matching pass, objects of equal key and reference share a batch. If passes
            // 0 and 2 both match, each object applies 0 and then 2, and the next one finds
            // previousPass at 2 and starts over.
            if (k != previousPass || reference != previousReference)
            {
                batcher.Flush();
                apply = true;
            }
            if (apply)
            {
                // Lightmaps are set only when a pass is applied; an object joining a batch draws
                // with those of the object that opened it.
                if (setup.setupLightmaps)
                    SetupObjectLightmaps(lightmaps, object.lightmapIndices, context);
                applied = object.material->ApplyPass(*passRecord, context, *object.shader, k);
                // The reference found on the device after ApplyPass is ORed in, so its bits are
                // written along with the object's, within the write mask.
                if (marking != nullptr)
                    device.SetStencilState(marking->stencil, reference | device.GetStencilRef());
                previousPass = k;
                previousReference = reference;
                reapply = false;
            }
            if (receives)
                GrowDeferredBounds(marking->receiverBounds, node.worldAABB);
            if (applied != nullptr)
                batcher.AddRenderer(renderer, transform, object.subsetIndex, *applied);
        }
    }
    // The last batch has no later state change to push it out.
    batcher.Flush();
}
