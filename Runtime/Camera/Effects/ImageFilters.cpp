/*
 * Runs a camera's image filters in two chains, one over the opaque picture and one over the
 * finished frame. SetupCameraImageFilters decides anew for a frame whether the camera draws into a
 * pooled texture or straight to its target; RenderImageFilters then runs a chain at its point in
 * the frame, and RunImageFilters passes the picture from filter to filter. The ImageFilters object
 * on the render loop carries lists, temporaries and flags between these steps, so setup has to
 * come before the chains. The final chain gives the temporaries back to the pool.
 */
#include "Runtime/Camera/Effects/ImageFilters.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
int ComponentIndexOf(const Kovex::Component* component)
{
    const Kovex::GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    // A filter without a component, or whose component has no GameObject, counts as -1 and so
    // sorts ahead of the others.
    return gameObject != nullptr ? gameObject->FindComponentIndex(component) : -1;
}

bool IsPoolTemp(const ImageFilters& filters, const RenderTexture* texture)
{
    // While one of the temporaries is null, a null texture also matches.
    return texture == filters.tempA || texture == filters.tempB;
}

void ReleaseToPool(RenderTexture* texture)
{
    if (texture != nullptr && GetRenderBufferManager() != nullptr)
        GetRenderBufferManager()->ReleaseTempBuffer(texture);
}

// Temporaries a chain made for itself; whatever is still held when the
// chain ends goes back to the pool.
struct ChainTemps
{
    std::vector<RenderTexture*> held;

    RenderTexture* Make(bool hdr)
    {
        RenderTexture* texture = CreateImageFilterTemp(false, hdr, 1);
        // A texture the pool could not supply is not recorded, so the list holds no nulls.
        if (texture != nullptr)
            held.push_back(texture);
        return texture;
    }
    void Release(RenderTexture* texture)
    {
        // Null and textures the chain did not make are not in the list and are ignored, so callers
        // need not check who owns what.
        auto found = std::find(held.begin(), held.end(), texture);
        if (found == held.end())
            return;
        held.erase(found);
        ReleaseToPool(texture);
    }
    void ReleaseAllBut(const RenderTexture* keep)
    {
        for (RenderTexture* texture : held)
            if (texture != keep)
                ReleaseToPool(texture);
        held.clear();
    }
};

bool IsBackBuffer(RenderSurfaceHandle surface)
{
    return surface.IsValid() && surface.object->backBuffer;
}

bool HasRenderTextures()
{
    return GetGraphicsCaps().hasRenderToTexture;
}

void ReleaseFilterTemporaries(ImageFilters& filters)
{
    // The last target must not outlive the pooled texture it names.
    if (IsPoolTemp(filters, filters.lastTarget))
        filters.lastTarget = nullptr;
    ReleaseToPool(filters.tempA);
    ReleaseToPool(filters.tempB);
    filters.tempA = filters.tempB = nullptr;
}

int QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    // Until the quality settings are loaded, anti-aliasing counts as off.
    return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
}
} // namespace

void ImageFilterList::Add(ImageFilters& filters, const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.opaqueOnly ? filters.opaqueFilters : filters.finalFilters;
    const int index = ComponentIndexOf(filter.component);
    auto position = list.begin();
    // Searches from the back for the last filter whose component does not come after this one, and
    // inserts behind it. With component indices 1, 3, 3, 5, a new 3 lands before the 5, so filters
    // of one component keep the order they were added in. If there is no such filter, the new one
    // goes to the front.
    for (auto it = list.end(); it != list.begin();)
    {
        --it;
        if (ComponentIndexOf(it->component) <= index)
        {
            position = it + 1;
            break;
        }
    }
    list.insert(position, filter);
}

void ImageFilterList::Remove(ImageFilters& filters, Kovex::Component* component, ImageFilterFunction function)
{
    // Both lists are searched, since the caller does not say which chain the filter was in, and
    // every matching entry goes.
    for (std::vector<ImageFilter>* list : {&filters.opaqueFilters, &filters.finalFilters})
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const ImageFilter& f)
                                   { return f.component == component && f.function == function; }),
                    list->end());
}

ImageFilters& GetImageFilters(RenderLoop& loop)
{
    // Created on first request, so a loop that no filter or intermediate target has touched keeps
    // a null pointer, which the other functions test for.
    if (loop.imageFilters == nullptr)
        loop.imageFilters = KOVEX_NEW(ImageFilters, MemLabel::Renderer)();
    return *loop.imageFilters;
}

void CameraAddImageFilter(Camera& camera, const ImageFilter& filter)
{
    ImageFilterList::Add(GetImageFilters(*GetCameraRenderState(camera).loop), filter);
}

void CameraRemoveImageFilter(Camera& camera, Kovex::Component* component, ImageFilterFunction function)
{
    ImageFilterList::Remove(GetImageFilters(*GetCameraRenderState(camera).loop), component, function);
}

RenderTexture* CreateImageFilterTemp(bool withDepth, bool hdr, int antiAliasing)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return nullptr;
    // The current camera's pixel size; the pool itself knows no camera.
    const Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return nullptr;
    const RectInt pixels = camera->GetScreenViewportRectInt();
    GfxDevice& device = GetGfxDevice();
    RenderTexture* texture =
        pool->GetTempBuffer(pixels.width, pixels.height, withDepth ? 2 : 0,
                            hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat(), 0, 0, antiAliasing);
    if (texture == nullptr)
        return nullptr;
    texture->SetTexelSizeYSign(true);
    texture->SetName("ImageEffects Temp");
    return texture;
}

void PrepareImageFilterTargets(ImageFilters& filters, bool needsIntermediate, bool hdr, int antiAliasing)
{
    // With no filter and no intermediate target asked for, the temporaries are left as they were.
    if (filters.opaqueFilters.empty() && filters.finalFilters.empty() && !needsIntermediate)
        return;
    if (!HasRenderTextures())
    {
        ReportDebugMessageOnce("can't use image filters (npot-RT are not supported or RT are disabled completely)",
                               kLogError, 0);
        return;
    }
    // A render can end before its final chain; what it left goes first.
    ReleaseToPool(filters.tempA);
    ReleaseToPool(filters.tempB);
    bool opaqueToLDR = false;
    // One such filter is enough: tempB receives the result of the opaque chain, which by then has
    // left HDR, so it needs no HDR format.
    for (const ImageFilter& filter : filters.opaqueFilters)
        opaqueToLDR = opaqueToLDR || filter.transformsToLDR;
    // The camera draws the scene into tempA, hence its depth buffer; tempB takes filtered colour
    // and goes without.
    filters.tempA = CreateImageFilterTemp(true, hdr, antiAliasing);
    filters.tempB = CreateImageFilterTemp(false, hdr && !opaqueToLDR, antiAliasing);
}

void RunImageFilters(ImageFilters& filters, RenderTexture* finalTarget, bool needsIntermediate, bool opaqueOnly,
                     bool grabbed, bool hdr)
{
    if (!HasRenderTextures())
        return;
    // Stands as the answer if this chain writes nothing; it is replaced near the end once
    // something was drawn.
    filters.lastTarget = RenderTexture::GetActive(0);
    RenderTexture* source;
    RenderTexture* destination;
    if (opaqueOnly)
    {
        source = filters.tempA;
        // The result stops in tempB when a later step will read it from there: the copy out of an
        // intermediate target, or a final chain that does not grab its own input. Otherwise it
        // goes straight to the final target.
        destination = needsIntermediate || (!filters.finalFilters.empty() && !grabbed) ? filters.tempB : finalTarget;
    }
    else
    {
        // This mirrors the choice of destination above: the final chain must read the texture that
        // the opaque chain wrote, or tempA when that chain was empty or wrote elsewhere. The two
        // conditions have to be changed together.
        const bool fromA = filters.opaqueFilters.empty() || (filters.finalFilters.empty() && !needsIntermediate) ||
                           (!needsIntermediate && grabbed);
        source = fromA ? filters.tempA : filters.tempB;
        destination = finalTarget;
    }

    ImageFilterBlitState& state = GetImageFilterBlitState();
    // The blit state is shared, so it is saved whole and restored at the end. A chain started from
    // inside a filter thus leaves the outer chain's state as it found it.
    const ImageFilterBlitState saved = state;
    state.inFilter = false;
    state.currentSource = source;
    state.finalTarget = destination;
    // A copy, because a filter function may add or remove filters while it runs, which would
    // invalidate references into the original list.
    const std::vector<ImageFilter> list = opaqueOnly ? filters.opaqueFilters : filters.finalFilters;

    GfxDevice& device = GetGfxDevice();
    ChainTemps temps;
    RenderTexture* current = source;
    RenderTexture* other = nullptr;
    bool chainHDR = hdr;
    const size_t count = list.size();
    // Two textures take turns as input and output. With three filters, source S, destination D and
    // one extra texture T, the steps are S to T, T to S, S to D, so the source is overwritten
    // along the way.
    for (size_t i = 0; i < count; ++i)
    {
        const ImageFilter& filter = list[i];
        RenderTexture* target = destination;
        bool switchedToLDR = false;
        // Only filters before the last need a scratch target; the last one writes to the
        // destination.
        if (i + 1 < count)
        {
            if (filter.transformsToLDR && chainHDR)
            {
                // The spare texture has the HDR format and cannot take LDR output. It goes back to
                // the pool if the chain made it, and a new one replaces it.
                if (!IsPoolTemp(filters, other))
                    temps.Release(other);
                other = temps.Make(false);
                chainHDR = false;
                switchedToLDR = true;
            }
            if (other == nullptr)
                other = temps.Make(chainHDR);
            target = other;
        }
        state.inFilter = true;
        RenderSurfaceHandle colour, depth;
        if (GetBlitTargetSurfaces(target, colour, depth))
        {
            // The filter is about to write the target, so its old colour need not be preserved.
            // The back buffer is exempt.
            if (colour.IsValid() && !IsBackBuffer(colour))
                device.DiscardContents(colour);
            // When the target shares the source's depth surface, that depth is still wanted after
            // the chain and must survive the pass.
            const bool ownDepth =
                state.currentSource != nullptr && depth.object == state.currentSource->GetDepthSurfaceHandle().object;
            if (depth.IsValid())
            {
                // Depth is dropped if there is no source, or if it belongs neither to the source
                // nor to the back buffer; in the other cases it is marked as untouched and kept.
                if (state.currentSource == nullptr || (!ownDepth && !IsBackBuffer(depth)))
                    device.DiscardContents(depth);
                else
                    device.MarkSurfaceUntouched(depth);
            }
        }
        if (filter.function != nullptr)
            filter.function(filter.component, current, target);
        state.inFilter = false;
        // The input of the switching filter was the last HDR texture in use. Clearing the pointer
        // stops it from becoming the next scratch target, so a following filter gets a fresh LDR
        // one. tempA and tempB are not released here because the ImageFilters object owns them.
        if (switchedToLDR)
        {
            if (!IsPoolTemp(filters, current))
                temps.Release(current);
            current = nullptr;
        }
        if (current != nullptr)
            current->SetTexelSizeYSign(true);
        // What was just read becomes the spare, and what was just written becomes the next input.
        other = current;
        current = target;
    }

    bool copied = false;
    // An empty final chain still has work when the frame was drawn into an intermediate texture:
    // without this copy the picture would not reach the target.
    if (count == 0 && !opaqueOnly && needsIntermediate && source != nullptr)
    {
        BlitCopy(source, destination);
        copied = true;
    }
    // Geometry drawn after the chain still has to be tested against the scene's depth, so the
    // destination's colour is bound together with the source's depth. This happens only if another
    // depth surface is active and both its size and the depth formats agree, since colour and
    // depth are used as a pair.
    if (source != nullptr && destination != nullptr && source->GetDepthSurfaceHandle().IsValid())
    {
        const RenderSurfaceHandle sourceDepth = source->GetDepthSurfaceHandle();
        const RenderSurfaceHandle activeDepth = device.GetActiveRenderDepthSurface();
        if (activeDepth.IsValid() && activeDepth.object != sourceDepth.object &&
            activeDepth.object->width == sourceDepth.object->width &&
            activeDepth.object->height == sourceDepth.object->height &&
            destination->GetDepthFormat() == source->GetDepthFormat())
        {
            RenderSurfaceHandle colour = destination->GetColorSurfaceHandle();
            RenderTexture* textures[1] = {destination};
            RenderTexture::SetActiveSurfaces(1, &colour, sourceDepth, textures, 0, -1, 0);
        }
    }
    if (count > 0 || copied)
        filters.lastTarget = destination;
    temps.ReleaseAllBut(destination);
    // After the opaque chain the temporaries stay, because the rest of the frame is drawn into one
    // of them and the final chain reads it.
    if (!opaqueOnly)
        ReleaseFilterTemporaries(filters);
    state = saved;
}

void RenderImageFilters(RenderLoop& loop, RenderTexture* cameraTarget, bool opaqueOnly)
{
    Camera& camera = *loop.camera;
    ShaderPassContext& context = GetDefaultPassContext();
    // The begin and end events are sent even when the loop has no filters.
    ExecuteCameraEvent(camera, opaqueOnly ? kCameraEventOpaqueImageFiltersBegin : kCameraEventImageFiltersBegin,
                       context);
    if (loop.imageFilters != nullptr)
    {
        ImageFilters& filters = *loop.imageFilters;
        const std::vector<ImageFilter>& list = opaqueOnly ? filters.opaqueFilters : filters.finalFilters;
        // In this mode the scene was not drawn into a temporary, so the current picture is first
        // copied into the texture the chain will read.
        if (!list.empty() && filters.grabbed)
        {
            RenderTexture* source = filters.tempA;
            if (opaqueOnly && filters.opaqueFilters.empty())
                source = nullptr;
            else if (!opaqueOnly && !(filters.opaqueFilters.empty() || !filters.needsIntermediate))
                source = filters.tempB;
            if (source != nullptr)
            {
                GetGfxDevice().MarkCurrentTargetsUntouched();
                const RectInt rect = camera.GetScreenViewportRectInt();
                // The copy is limited to the texture's own size in case the viewport is larger.
                source->GrabPixels(rect.x, rect.y, std::min(rect.width, source->GetDataWidth()),
                                   std::min(rect.height, source->GetDataHeight()));
                source->SetTexelSizeYSign(false);
            }
        }
        RunImageFilters(filters, cameraTarget, filters.needsIntermediate, opaqueOnly, filters.grabbed, filters.hdr);
        if (opaqueOnly && !filters.grabbed)
        {
            // The camera goes on drawing into the texture that now holds the picture, and the
            // final chain later reads that same one. The condition must therefore stay in step
            // with the choice of source in RunImageFilters.
            RenderTexture* next =
                filters.opaqueFilters.empty() || (filters.finalFilters.empty() && !filters.needsIntermediate)
                    ? filters.tempA
                    : filters.tempB;
            if (next != nullptr)
                GetCameraRenderState(camera).currentTarget = next;
        }
    }
    ExecuteCameraEvent(camera, opaqueOnly ? kCameraEventOpaqueImageFiltersEnd : kCameraEventImageFiltersEnd, context);
}

RenderTexture* SetupCameraImageFilters(Camera& camera, RenderLoop& loop, uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int path = GetCameraRenderingPath(camera);
    const bool deferred = path == kRenderPathLightPrePass || path == kRenderPathDeferred;
    // Filters on a multisampled forward camera do not force an intermediate target; they grab the
    // picture instead. The deferred paths use an intermediate target regardless of filters.
    const bool multisampled = caps.hasMultiSample && QualityAntiAliasing() >= 2;
    const bool hasFilters = loop.imageFilters != nullptr &&
                            (!loop.imageFilters->opaqueFilters.empty() || !loop.imageFilters->finalFilters.empty());
    const bool intermediate = deferred || (!multisampled && hasFilters);
    RenderTexture* target = camera.GetTargetTexture();
    // Samples are taken from the target texture only on the forward paths; deferred ones get 1.
    const int antiAliasing = target != nullptr && caps.hasMultiSample && !deferred ? target->GetAntiAliasing() : 1;
    // Decided afresh every frame: a deferred frame's intermediate target must
    // not carry over into a forward frame of the same camera, whose final
    // copy would then read a target that was never drawn.
    if ((flags & kRenderFlagPrepareImageFilters) != 0 && (intermediate || hasFilters || loop.imageFilters != nullptr))
    {
        ImageFilters& filters = GetImageFilters(loop);
        filters.needsIntermediate = intermediate;
        filters.hdr = CameraCalculateUsingHDR(camera);
        filters.grabbed = !intermediate && hasFilters;
        PrepareImageFilterTargets(filters, intermediate, filters.hdr, antiAliasing);
    }

    const RenderSurfaceHandle firstColour = camera.GetTargetColorSurface(0);
    const uint32_t clear = camera.GetClearFlags();
    // Null tells the caller to draw straight to the back buffer. Besides having no target texture
    // and no intermediate, this needs multisampling or a clear mode that keeps the old colour.
    const bool straight = !intermediate && target == nullptr && (!firstColour.IsValid() || IsBackBuffer(firstColour)) &&
                          (multisampled || (clear != kClearSkybox && clear != kClearSolidColor));
    if (straight)
        return nullptr;
    ImageFilters* filters = loop.imageFilters;
    // A caller that continues from an earlier chain gets the texture that chain left its picture
    // in, not a fresh drawing target.
    if ((flags & kRenderFlagLastImageFilterTarget) != 0)
        return filters != nullptr ? filters->lastTarget : nullptr;
    RenderTexture* drawInto = filters != nullptr ? filters->tempA : nullptr;
    if (drawInto == nullptr)
        return target;
    // A camera that does not clear colour draws over what its target already shows, so that
    // picture is brought into the temporary first. A skybox or solid colour would cover it, making
    // the copy pointless.
    if (target != nullptr && (flags & kRenderFlagNoTargetCopy) == 0 &&
        (clear == kClearDepthOnly || clear == kClearNothing))
        BlitCopy(target, drawInto);
    return drawInto;
}

void ReleaseImageFilterTargets(RenderLoop& loop)
{
    if (loop.imageFilters != nullptr)
        ReleaseFilterTemporaries(*loop.imageFilters);
}

void DestroyImageFilters(RenderLoop& loop)
{
    // The temporaries go back to the pool before the object is deleted, since it holds the
    // pointers to them.
    ReleaseImageFilterTargets(loop);
    KOVEX_DELETE(loop.imageFilters, MemLabel::Renderer);
    loop.imageFilters = nullptr;
}
