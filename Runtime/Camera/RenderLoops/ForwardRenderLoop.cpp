// The forward loop over one list of render objects: each object's
// sub-shader and usable passes become sortable entries, sorted opaque or
// transparent, then drawn between the list's two camera events, one base
// pass and one additive pass per extra per-pixel light, through the batcher
// so that consecutive objects with the same state reach the renderer as one
// batch.
#include <cstring>
#include <map>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"
#include "Runtime/Camera/RenderLoops/ForwardReflectionHooks.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// The three vertex modes must stay next to each other, because they are tested as the range
// kModeVertex to kModeVertexLMRGBM. Gather packs the value into eight bits of an entry.
enum PassLightMode : int
{
    kModeAlways = 0,
    kModeVertex = 1,
    kModeVertexLM = 2,
    kModeVertexLMRGBM = 3,
    kModeForwardBase = 4,
    kModeForwardAdd = 5,
};

// Lightmap indices are tested with "below this": 0xFFFD still counts as lightmapped, 0xFFFE and
// 0xFFFF do not.
const uint16_t kBakedNone = 0xFFFE;

// The working data of one list. blockOffsets runs parallel to objects, and entries name their
// object by index, so sorting the entries leaves both arrays valid. The objects must not be added
// to or reordered between Gather and the end of the drawing.
struct ForwardPassState
{
    RenderLoop* loop;
    dynamic_array<RenderObject>* objects;
    dynamic_array<int32_t> blockOffsets{MemLabel::TempAlloc};
    dynamic_array<uint8_t> lightBlocks{MemLabel::TempAlloc};
    dynamic_array<ForwardPassEntry> entries{MemLabel::TempAlloc};
};

// The offset counts bytes into lightBlocks. An offset of -1, or one past the end, gives null,
// which callers take as an object without lights. The pointer lasts only until lightBlocks grows,
// so Gather uses it at once and the drawing asks for it again.
const uint8_t* BlockOf(const ForwardPassState& state, int objectIndex)
{
    const int32_t offset = state.blockOffsets[objectIndex];
    if (offset < 0 || size_t(offset) >= state.lightBlocks.size())
        return nullptr;
    return state.lightBlocks.data() + offset;
}

// Gives 0 for a null block or a missing hook, so callers can loop over the result without further
// checks.
int AdditiveLights(const uint8_t* block)
{
    const ForwardLightingHooks& hooks = GetForwardLightingHooks();
    return block != nullptr && hooks.additiveLightCount != nullptr ? hooks.additiveLightCount(block) : 0;
}

// Decides whether a pass gets an entry. Vertex-lit objects take "always" passes and the one vertex
// mode that fits their lightmap: a lightmapped object on RGBM-capable hardware takes
// kModeVertexLMRGBM and refuses kModeVertexLM. Other objects take "always" and base passes, and
// the additive pass only when at least one additive light reaches them.
bool IsForwardPassUsable(bool softVegetation, bool requiresSoftVegetation, int lightMode, bool lightmapped,
                         bool rgbmCapable, bool vertexLit, bool hasAdditiveLights)
{
    if (requiresSoftVegetation && !softVegetation)
        return false;
    if (vertexLit)
    {
        switch (lightMode)
        {
        case kModeAlways:
            return true;
        case kModeVertex:
            return !lightmapped;
        case kModeVertexLM:
            return lightmapped && !rgbmCapable;
        case kModeVertexLMRGBM:
            return lightmapped && rgbmCapable;
        default:
            return false;
        }
    }
    if (lightMode == kModeForwardAdd)
        return hasAdditiveLights;
    return lightMode == kModeAlways || lightMode == kModeForwardBase;
}

// A sub-shader that has only "always" passes does not count as vertex-lit.
bool ShaderHasVertexLitPasses(const Prismel::SubShader& sub)
{
    for (const Prismel::Pass* pass : sub.passes)
        if (pass->lightMode >= kModeVertex && pass->lightMode <= kModeVertexLMRGBM)
            return true;
    return false;
}

// The first sub-shader with vertex-lit passes, -1 when none.
int FindVertexLitSubShader(const Prismel::RuntimeShader& shader)
{
    for (int i = 0; i < shader.GetSubShaderCount(); ++i)
        if (ShaderHasVertexLitPasses(shader.GetSubShader(i)))
            return i;
    return -1;
}

// Settles each object's sub-shader, asks the lighting for its light block, then appends one entry
// per usable pass. The block has to come before the pass tests, because the additive pass is
// usable only if the block holds additive lights.
void Gather(ForwardPassState& state, bool vertexLitPath, int pixelLightLimit, const float ambientSH[27])
{
    RenderLoop& loop = *state.loop;
    dynamic_array<RenderObject>& objects = *state.objects;
    const ForwardLightingHooks& hooks = GetForwardLightingHooks();
    const bool softVegetation = GetQualitySoftVegetation();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool rgbmCapable = caps.maxTexUnits >= 3 && caps.hasLightmapRGBM;
    // These sizes are only starting estimates; the arrays may still grow beyond them.
    state.blockOffsets.reserve(objects.size());
    state.lightBlocks.reserve(objects.size() * 160);
    state.entries.reserve(objects.size());
    const VisibleNode* firstNode = loop.cullResults->visibleNodes.data();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObject& object = objects[i];
        // Pushed before any "continue", so that a skipped object still has its slot and
        // blockOffsets[i] keeps belonging to objects[i].
        state.blockOffsets.push_back(-1);
        // Only the low 16 bits are tested here; the upper half of lightmapIndices has no part in
        // the choice of passes.
        const bool lightmapped = (object.lightmapIndices & 0xFFFF) < kBakedNone;
        uint8_t flags = lightmapped ? kForwardObjectLightmapped : 0;
        Prismel::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
            continue;
        int subShader = object.GetSubShader();
        if (subShader == kSubShaderNotChosen)
        {
            // On the vertex-lit path the shader's active sub-shader is ignored and the search
            // below runs. On the forward path the search is the fallback for a shader with no
            // active sub-shader. An object for which neither finds one gets no entries and is not
            // drawn.
            subShader = vertexLitPath ? -1 : runtime->activeSubShader;
            if (subShader < 0)
            {
                subShader = FindVertexLitSubShader(*runtime);
                if (subShader < 0)
                    continue;
                flags |= kForwardObjectVertexLit;
            }
            // Stores the choice in the object while keeping its flip-faces bit, which shares the
            // same 16-bit field.
            object.subShaderIndex = uint16_t((object.subShaderIndex & kSubShaderFlipFaces) | uint16_t(subShader));
        }
        if (subShader >= runtime->GetSubShaderCount())
            continue;
        const Prismel::SubShader& sub = runtime->GetSubShader(subShader);
        // Tells the lighting that this sub-shader has no additive pass to draw extra lights with.
        // Vertex-lit objects are left out, as they never take that pass.
        if ((flags & kForwardObjectVertexLit) == 0 && !sub.hasForwardAdd)
            flags |= kForwardObjectNoAdditivePass;

        // The node's index is its distance from the first visible node, so object.node must point
        // into this cull result's visibleNodes.
        if (hooks.findForwardLights != nullptr)
            state.blockOffsets[i] = hooks.findForwardLights(
                state.lightBlocks, *loop.cullResults, int(object.node - firstNode), flags, pixelLightLimit, ambientSH);
        const bool hasAdditive = AdditiveLights(BlockOf(state, int(i))) > 0;
        const bool vertexLit = (flags & kForwardObjectVertexLit) != 0;

        // Counted ahead of the loop that creates the entries, because the first entry must already
        // know whether a second pass follows. Counting stops at two: with three usable passes the
        // result is still 2, which is all the flag needs.
        int usable = 0;
        for (int p = 0; p < sub.GetPassCount() && usable < 2; ++p)
        {
            const Prismel::Pass& pass = *sub.GetPass(p);
            if (IsForwardPassUsable(softVegetation, pass.requiresSoftVegetation, pass.lightMode, lightmapped,
                                    rgbmCapable, vertexLit, hasAdditive))
                ++usable;
        }
        bool first = true;
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            Prismel::Pass* pass = sub.GetPass(p);
            if (!IsForwardPassUsable(softVegetation, pass->requiresSoftVegetation, pass->lightMode, lightmapped,
                                     rgbmCapable, vertexLit, hasAdditive))
                continue;
            // The pass index takes the low eight bits and the light mode the eight bits from
            // kForwardPassLightModeShift up. Pass 2 in mode kModeForwardAdd gives 2 | (5 <<
            // shift). The index counts all passes of the sub-shader, not just the usable ones,
            // since ApplyPass is given it later.
            uint32_t bits = uint32_t(p & 0xFF) | (uint32_t(pass->lightMode & 0xFF) << kForwardPassLightModeShift);
            if (first)
                bits |= kForwardPassFirstOfObject;
            if (usable >= 2)
                bits |= kForwardPassObjectHasTwo;
            first = false;
            state.entries.push_back(ForwardPassEntry{pass, int32_t(i), bits});
        }
    }
}

// Applies SH only when the 27 values change.
struct SHConstantState
{
    // The coefficients the device holds now. The constructor sends zeros without comparing, so
    // this copy and the device agree from the start.
    float applied[27];
    explicit SHConstantState(DrawBatcher& batcher)
    {
        std::memset(applied, 0, sizeof(applied));
        Apply(batcher, applied);
    }
    void Update(DrawBatcher& batcher, const float* sh)
    {
        // A missing block means zero light, so an object without SH does not inherit the values of
        // the one drawn before it.
        static const float zero[27] = {};
        if (sh == nullptr)
            sh = zero;
        // Compares bytes, not numbers: 0.0 and -0.0 count as different, which costs a needless
        // flush but never a wrong value.
        if (std::memcmp(sh, applied, sizeof(applied)) == 0)
            return;
        // Draws still waiting in the batcher belong to the old coefficients and must go out before
        // these are overwritten.
        batcher.Flush();
        std::memcpy(applied, sh, sizeof(applied));
        Apply(batcher, applied);
    }
    static void Apply(DrawBatcher& batcher, const float* c)
    {
        Vector4f vectors[kSHPerObjectVectorCount];
        PackSHPerObjectVectors(c, vectors);
        for (int i = 0; i < kSHPerObjectVectorCount; ++i)
            Set(batcher, PerObjectVector(kPerObjectSHAr + i), vectors[i]);
    }
    // Writes the value to both the device and the batcher's properties, so the two stay in step.
    // It does not flush; callers do that first when draws may be pending.
    static void Set(DrawBatcher& batcher, PerObjectVector which, const Vector4f& value)
    {
        SetPerObjectVector(batcher.GetDevice(), which, value);
        batcher.SetVector(GetPerObjectVectorProperty(which), value, false);
    }
};

// Tracks the lightmap scale and offset on the device. Objects that are statically batched or have
// no lightmap use the identity (1, 1, 0, 0); others bring their own values.
struct LightmapSTState
{
    // True while the identity is in place, so a run of objects that need it does not flush the
    // batcher each time.
    bool reset = false;
    explicit LightmapSTState(DrawBatcher& batcher) { Reset(batcher); }
    void Reset(DrawBatcher& batcher)
    {
        batcher.Flush();
        SHConstantState::Set(batcher, kPerObjectLightmapST, Vector4f(1, 1, 0, 0));
        SHConstantState::Set(batcher, kPerObjectDynamicLightmapST, Vector4f(1, 1, 0, 0));
        reset = true;
    }
    // A lightmapped object outside a static batch flushes and sets its own values every time, even
    // if they equal the previous ones, so such objects do not batch with each other. One valid
    // index, baked or dynamic, is enough, and both vectors are then set.
    void Update(DrawBatcher& batcher, const BaseRenderer& renderer, int32_t staticBatchKey)
    {
        if (staticBatchKey == 0 &&
            (renderer.GetLightmapIndex() < kBakedNone || renderer.GetDynamicLightmapIndex() < kBakedNone))
        {
            batcher.Flush();
            SHConstantState::Set(batcher, kPerObjectLightmapST, renderer.GetLightmapST());
            SHConstantState::Set(batcher, kPerObjectDynamicLightmapST, renderer.GetDynamicLightmapST());
            reset = false;
        }
        else if (!reset)
            Reset(batcher);
    }
};

// Draws the sorted entries in order. State is set up only when an entry differs from the one
// before it; equal neighbours just join the batcher. Since device and context state act at once
// while batched draws wait, every state change has to be preceded by a flush.
void DrawForwardPasses(ForwardPassState& state, bool batchingDisabled, bool clearTarget, bool opaque,
                       uint32_t setupFlags)
{
    RenderLoop& loop = *state.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    const ForwardLightingHooks& hooks = GetForwardLightingHooks();
    const std::multimap<int, Renderable*>& renderables = GetRenderManager().GetCustomRenderables();
    // Starts at the first custom renderable whose queue is not below the list's; the iterator then
    // only moves forward, so each one is drawn at most once.
    auto nextRenderable = renderables.lower_bound(loop.queueStart);
    // Additive lights may narrow the scissor, so the caller's setting is kept here and put back
    // after each additive entry and at the end.
    const bool scissorWasOn = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();
    const ForwardShadowHooks& shadowHooks = GetForwardShadowHooks();
    // Transparent lists leave this null, which turns off every shadow step below. The maps are
    // drawn before the camera's target is cleared and used.
    void* shadows =
        opaque && shadowHooks.renderShadows != nullptr
            ? shadowHooks.renderShadows(loop, *state.objects, state.blockOffsets, state.lightBlocks, context)
            : nullptr;
    // The caller's flags stay: after a deferred path they keep the target
    // texture from being copied over what that path drew.
    if (shadows != nullptr)
        CameraSetupRenderDefault(camera, context, setupFlags | kRenderFlagSetTarget);
    const ForwardReflectionHooks& reflectionHooks = GetForwardReflectionHooks();
    if (reflectionHooks.beginList != nullptr)
        reflectionHooks.beginList();

    const SceneLightmaps* lightmaps = GetSceneLightmaps();
    SetLightmapDecodeValues(lightmaps, context);
    device.SetViewMatrix(loop.worldToCamera);
    int currentQueue = loop.queueStart;
    if (clearTarget)
        CameraClear(camera, false);
    else
        device.MarkCurrentTargetsUntouched();
    if (hooks.setAmbientToDevice != nullptr)
        hooks.setAmbientToDevice();
    ExecuteCameraEvent(camera, opaque ? kCameraEventForwardOpaqueBegin : kCameraEventForwardTransparentBegin, context);

    // Creating these two states sends zero SH and the identity lightmap transform, so the first
    // draw does not depend on what an earlier list left behind.
    DrawBatcher batcher(nullptr);
    SHConstantState sh(batcher);
    LightmapSTState lightmapST(batcher);
    // The given queue is included, the list's queueEnd is not. With queueEnd at 2500, a call with
    // 2000 draws those up to 2000, and a last call with 2499 draws the rest.
    auto drawRenderablesUpTo = [&](int queue)
    {
        for (; nextRenderable != renderables.end() && nextRenderable->first <= queue &&
               nextRenderable->first < loop.queueEnd;
             ++nextRenderable)
            nextRenderable->second->Render(*loop.cullResults, context);
    };

    DrawStateKey previousKey;
    // Null matches no entry's pass, so the first entry always counts as changed and gets a full
    // set-up.
    const Prismel::Pass* previousPass = nullptr;
    const uint8_t* previousBlock = nullptr;
    const ChannelAssigns* applied = nullptr;
    bool shadowKeywordsSet = false;
    const dynamic_array<RenderObject>& objects = *state.objects;
    for (const ForwardPassEntry& entry : state.entries)
    {
        const RenderObject& object = objects[entry.objectIndex];
        BaseRenderer& renderer = *object.node->renderer;
        // Entering a higher queue first flushes the objects of the lower one, then draws the
        // custom renderables up to and including the new queue. Those of the same queue therefore
        // come before its objects.
        if (object.queue > currentQueue)
        {
            batcher.Flush();
            if (!loop.skipCustomRenderables)
                drawRenderablesUpTo(object.queue);
            currentQueue = object.queue;
        }
        DrawStateKey key;
        DrawStateKey::FromRenderObject(key, object);
        const uint8_t* block = BlockOf(state, entry.objectIndex);
        // Objects outside a static batch are kept apart when batching is off or when they have two
        // or more usable passes. Members of a static batch ignore both conditions.
        const bool noBatch =
            object.staticBatchKey == 0 && (batchingDisabled || (entry.bits & kForwardPassObjectHasTwo) != 0);
        const int lightMode = entry.GetLightMode();
        // Each object may have its own block, so different pointers are compared by content;
        // otherwise neighbours under the same lights would never batch. Two null blocks match, a
        // null and a real one do not.
        const bool sameLights =
            block == previousBlock || (block != nullptr && previousBlock != nullptr && hooks.blocksEqual != nullptr &&
                                       hooks.blocksEqual(block, previousBlock));
        bool changed = false;
        // Every pass may sample the reflection probes, whatever its light mode.
        const bool reflectionsChanged =
            reflectionHooks.findRendererValues != nullptr && reflectionHooks.findRendererValues(renderer);
        // An additive entry always counts as changed, because it sets up the state of each light
        // in turn and cannot join a batch.
        if (lightMode == kModeForwardAdd || DrawStateKey::Differs(key, previousKey) || entry.pass != previousPass ||
            !sameLights || reflectionsChanged)
        {
            batcher.Flush();
            previousKey = key;
            previousPass = entry.pass;
            previousBlock = block;
            // Both act on the device at once, so they come after the flush that ends the previous
            // state.
            ApplyLODFade(device, context, key.lodFade);
            SetWorldTransformSign(device, object.FlipsFaces());
            changed = true;
        }
        else if (noBatch || object.shader->IsBatchingDisabled(key.lodFade))
            batcher.Flush();

        // These two may flush as well, so they run before this entry's renderer is added;
        // otherwise it would be drawn with the values of the object before it.
        lightmapST.Update(batcher, renderer, object.staticBatchKey);
        // Only base passes receive SH. Any other light mode, or an object without a block, gets
        // zeros.
        sh.Update(batcher, lightMode == kModeForwardBase && block != nullptr && hooks.blockSH != nullptr
                               ? hooks.blockSH(block)
                               : nullptr);
        // The flush this needs has already happened, as changed reflections force the branch
        // above.
        if (reflectionsChanged && reflectionHooks.applyRendererValues != nullptr)
            reflectionHooks.applyRendererValues(context);
        const DrawTransform transform{object.node->worldMatrix, object.node->transformType};
        const int subset = object.subsetIndex;
        if (lightMode == kModeForwardAdd)
        {
            const int count = AdditiveLights(block);
            // The pass is applied and drawn once per light. The light and shadow values must be in
            // the context before ApplyPass, and the draw goes out at once because the next light
            // overwrites them.
            for (int k = 0; k < count; ++k)
            {
                if (hooks.setupForwardAddLight != nullptr)
                    hooks.setupForwardAddLight(block, k, context);
                if (hooks.setAddLightScissor != nullptr)
                    hooks.setAddLightScissor(block, k, loop.renderRect);
                const bool addShadows = shadows != nullptr && shadowHooks.setupAddShadows != nullptr &&
                                        shadowHooks.setupAddShadows(shadows, object, block, k, context);
                const ChannelAssigns* channels =
                    object.material->ApplyPass(*entry.pass, context, *object.shader, entry.GetPassIndex());
                // Cleared as soon as the pass is applied, so the shadow keywords of light k do not
                // carry over to light k + 1 when that one casts no shadow.
                if (addShadows && shadowHooks.clearShadowKeywords != nullptr)
                    shadowHooks.clearShadowKeywords(context);
                if (channels != nullptr)
                    batcher.RenderRendererNow(renderer, transform, subset, *channels);
            }
            if (scissorWasOn)
                device.SetScissorRect(savedScissor);
            else
                device.DisableScissor();
            // The pass applied last belongs to one additive light, so its channels must not be
            // reused. A following entry of another mode has a different pass, counts as changed
            // and applies its own.
            applied = nullptr;
            continue;
        }
        if (changed)
        {
            // Lights, lightmaps and shadows go into the context first; the ApplyPass after these
            // branches then works with them.
            if (lightMode >= kModeVertex && lightMode <= kModeVertexLMRGBM)
            {
                device.SetWorldMatrix(Matrix4x4f::identity);
                SetupObjectLightmaps(lightmaps, object.lightmapIndices, context);
                if (hooks.setupVertexLitLights != nullptr)
                    hooks.setupVertexLitLights(block, context);
            }
            else if (lightMode == kModeForwardBase)
            {
                if (hooks.setupForwardBaseLights != nullptr && block != nullptr)
                    hooks.setupForwardBaseLights(block, context);
                SetupObjectLightmaps(lightmaps, object.lightmapIndices, context);
                if (shadows != nullptr && shadowHooks.setupBaseShadows != nullptr)
                    shadowKeywordsSet = shadowHooks.setupBaseShadows(shadows, object, block, context);
            }
            else
            {
                // A null block switches the vertex lights off, so an "always" pass is not lit by
                // what an earlier vertex-lit object set up.
                if (hooks.setupVertexLitLights != nullptr)
                    hooks.setupVertexLitLights(nullptr, context);
                SetupObjectLightmaps(lightmaps, object.lightmapIndices, context);
            }
            // The result is kept for the following entries that need no change. If it is null,
            // they are skipped too, until another change applies a pass.
            applied = object.material->ApplyPass(*entry.pass, context, *object.shader, entry.GetPassIndex());
            if (shadowKeywordsSet && shadowHooks.clearShadowKeywords != nullptr)
                shadowHooks.clearShadowKeywords(context);
            shadowKeywordsSet = false;
        }
        if (applied != nullptr)
            batcher.AddRenderer(renderer, transform, subset, *applied);
    }
    // The last batch goes out before the remaining custom renderables, which keeps them behind the
    // objects of lower queues.
    batcher.Flush();
    if (!loop.skipCustomRenderables)
        drawRenderablesUpTo(loop.queueEnd - 1);
    if (scissorWasOn)
        device.SetScissorRect(savedScissor);
    else
        device.DisableScissor();
    // Sets the list's view again, so the end event sees it whatever was drawn in between.
    device.SetViewMatrix(loop.worldToCamera);
    ExecuteCameraEvent(camera, opaque ? kCameraEventForwardOpaqueEnd : kCameraEventForwardTransparentEnd, context);
    // Released last, after the draws and the end event, and only if renderShadows gave a state.
    if (shadows != nullptr && shadowHooks.release != nullptr)
        shadowHooks.release(shadows);
}

// The last sort orders of the cameras this thread rendered lately, by
// camera and pass kind. A camera met again at a reused address only tries a
// wrong guess, which the sort checks before it trusts it.
ForwardSortMemory& SortMemoryOf(const Camera* camera, bool opaque)
{
    struct Slot
    {
        const Camera* camera = nullptr;
        bool opaque = false;
        ForwardSortMemory memory;
    };
    // One camera uses a slot for opaque and another for transparent lists, so eight slots serve
    // four cameras that draw both. A further one replaces slots in turn, beginning with the one
    // filled longest ago.
    constexpr int kSlots = 8;
    thread_local Slot slots[kSlots];
    thread_local int nextSlot = 0;
    for (Slot& slot : slots)
        if (slot.camera == camera && slot.opaque == opaque)
            return slot.memory;
    Slot& slot = slots[nextSlot];
    nextSlot = (nextSlot + 1) % kSlots;
    slot.camera = camera;
    slot.opaque = opaque;
    // The old order belongs to another camera or pass kind, so the new owner starts without a
    // guess.
    slot.memory.order.clear();
    return slot.memory;
}
} // namespace

// Runs the steps in the order they depend on each other: finish the light lists, gather entries
// and light blocks, sort, then draw. All gathered data lives in a local state and ends with the
// call.
void RenderForward(RenderLoop& loop, dynamic_array<RenderObject>& objects, bool opaque, bool batchingDisabled,
                   bool clearTarget, uint32_t setupFlags)
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    const bool vertexLitPath = loop.renderingPath == kRenderPathVertexLit;
    // Zero on the vertex-lit path, and also when no quality settings are loaded.
    const int pixelLightLimit = vertexLitPath || quality == nullptr ? 0 : quality->GetCurrent().pixelLightCount;
    float ambientSH[27] = {};
    const ForwardLightingHooks& hooks = GetForwardLightingHooks();
    if (hooks.getAmbientSH != nullptr)
        hooks.getAmbientSH(ambientSH);

    // Must come before Gather, whose light look-ups need the finished per-renderer lists.
    if (hooks.syncLightJobs != nullptr)
        hooks.syncLightJobs(*loop.cullResults);
    ForwardPassState state;
    state.loop = &loop;
    state.objects = &objects;
    Gather(state, vertexLitPath, pixelLightLimit, ambientSH);

    const int sortMode = loop.camera->GetOpaqueSortMode();
    // Mode 1 always sorts coarsely and mode 0 does so except on GLES; any other value never does.
    const bool coarse = sortMode == 1 || (sortMode == 0 && !GetGraphicsCaps().isGLES);
    const ForwardSortContext sortContext{objects.data(), coarse};
    JobFence sorted;
    ForwardSortMemory& memory = SortMemoryOf(loop.camera, opaque);
    if (opaque)
        SortForwardOpaque(state.entries, sortContext, sorted, &memory);
    else
        SortForwardTransparent(state.entries, sortContext, sorted, &memory);
    // The sort may still be running in jobs that use the local entries and context, so it has to
    // finish before the entries are read.
    if (sorted.IsSet())
        SyncFence(sorted);
    DrawForwardPasses(state, batchingDisabled, clearTarget, opaque, setupFlags);
}
