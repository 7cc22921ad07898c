// The client's render surfaces: their records and usage states, the active
// targets, resolves and grabs, and the records' real surfaces made and
// freed on the render thread.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>
#include <utility>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

using namespace gfxstream;

// Copies the setup and puts real surfaces in place of the client's records, which the real device
// cannot use. A record is read for its real surface at this moment, so the surface must have been
// created by then.
RenderSurfaceSetup gfxstream::TranslateRenderSurfaceSetup(const RenderSurfaceSetup& setup, GfxDevice& real)
{
    RenderSurfaceSetup out = setup;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        RenderSurfaceBase* surface = i < setup.colorCount ? GetRealSurface(setup.color[i].object) : nullptr;
        // There are three cases. A slot with a real surface takes it, a slot within the count but
        // without one takes the back buffer, and a slot past the count stays empty. With a count
        // of 2 and no real surface in slot 1, slot 1 gets the back buffer and slot 2 an empty
        // handle.
        out.color[i] = surface != nullptr     ? RenderSurfaceHandle(surface)
                       : i < setup.colorCount ? real.GetBackBufferColorSurface()
                                              : RenderSurfaceHandle();
    }
    RenderSurfaceBase* depth = GetRealSurface(setup.depth.object);
    // Depth has no empty case: a setup without a depth surface gets the back buffer's.
    out.depth = depth != nullptr ? RenderSurfaceHandle(depth) : real.GetBackBufferDepthSurface();
    return out;
}

// ---- render surfaces ----

void GfxDeviceClient::UpdateUsageOnTargetChange(const RenderSurfaceSetup& setup)
{
    // Usage states move on only while timing is active. In this code 0 is untouched, 2 is drawn to
    // and 3 is a used target that has since been replaced.
    if (!stats.timingActive)
        return;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        ClientRenderSurface* previous = activeColorSurfaces[i];
        // Compared slot by slot, so a surface that moves from slot 0 to slot 1 counts as replaced
        // in slot 0. An untouched surface stays at 0.
        if (previous != nullptr && previous != setup.color[i].object && previous->usageState != 0)
            previous->usageState = 3;
    }
    if (activeDepthSurface != nullptr && activeDepthSurface != setup.depth.object &&
        activeDepthSurface->usageState != 0)
        activeDepthSurface->usageState = 3;
}

void GfxDeviceClient::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    // Must come before the active surfaces are overwritten below, since it compares them with the
    // new setup.
    UpdateUsageOnTargetChange(setup);
    // Held between 0 and kMaxColorTargets: -1 becomes 0, and a larger count becomes the maximum.
    const int count = setup.colorCount < 0                  ? 0
                      : setup.colorCount > kMaxColorTargets ? kMaxColorTargets
                                                            : setup.colorCount;
    // Slots past the count are cleared, so that no target of the previous setup stays active.
    for (int i = 0; i < kMaxColorTargets; ++i)
        activeColorSurfaces[i] = i < count ? static_cast<ClientRenderSurface*>(setup.color[i].object) : nullptr;
    activeDepthSurface = static_cast<ClientRenderSurface*>(setup.depth.object);
    activeColorCount = count;
    const ClientRenderSurface* color = activeColorSurfaces[0];
    // A mismatch is only logged and the targets are set all the same. Back-buffer colour is left
    // out of the check.
    if (color != nullptr && !color->backBuffer && activeDepthSurface != nullptr &&
        (color->width != activeDepthSurface->width || color->height != activeDepthSurface->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    // The setup is sent with the client's records in it, because their real surfaces may not exist
    // yet. Only the direct call translates it here.
    if (Send(SetRenderTargetsCmd{setup}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetRenderTargets(TranslateRenderSurfaceSetup(setup, *wrappedDevice));
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    if (index < 0 || index >= kMaxColorTargets)
        return RenderSurfaceHandle();
    // An empty slot holds null and so gives an empty handle, the same answer as an index out of
    // range.
    return RenderSurfaceHandle(activeColorSurfaces[index]);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    return RenderSurfaceHandle(activeDepthSurface);
}

int GfxDeviceClient::GetCurrentTargetWidth() const
{
    const ClientRenderSurface* surface = activeColorSurfaces[0];
    if (surface == nullptr)
        return 0;
    // A record with no width of its own falls back to its real surface: with 0 here and 1920
    // there, the answer is 1920. It is 0 while neither is known.
    if (surface->width != 0)
        return surface->width;
    return surface->real != nullptr ? surface->real->width : 0;
}

int GfxDeviceClient::GetCurrentTargetHeight() const
{
    const ClientRenderSurface* surface = activeColorSurfaces[0];
    if (surface == nullptr)
        return 0;
    // The height falls back on its own, independently of the width.
    if (surface->height != 0)
        return surface->height;
    return surface->real != nullptr ? surface->real->height : 0;
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // Send comes first in the condition because it does the writing. The real surfaces are looked
    // up only when it wrote nothing.
    if (!Send(ResolveColorSurfaceCmd{source.object, destination.object}) && wrappedDevice != nullptr)
        wrappedDevice->ResolveColorSurface(GetRealSurface(source), GetRealSurface(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (!Send(ResolveDepthIntoTextureCmd{color.object, depth.object}) && wrappedDevice != nullptr)
        wrappedDevice->ResolveDepthIntoTexture(GetRealSurface(color), GetRealSurface(depth));
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface.object == nullptr)
        return;
    // Changed at once on the client, not when the command is performed, so later calls here
    // already see the surface as untouched.
    static_cast<ClientRenderSurface*>(surface.object)->usageState = 0;
    if (!Send(DiscardContentsCmd{surface.object}) && wrappedDevice != nullptr)
    {
        // DiscardContents takes its handle by reference, so the real one needs a variable of its
        // own. The caller's handle stays as it was.
        RenderSurfaceHandle real = GetRealSurface(surface);
        wrappedDevice->DiscardContents(real);
    }
}

void GfxDeviceClient::MarkCurrentTargetsUntouched()
{
    // Not tied to timing, unlike BeforeDrawCall: the states are reset in either case.
    for (ClientRenderSurface* surface : activeColorSurfaces)
        if (surface != nullptr)
            surface->usageState = 0;
    if (activeDepthSurface != nullptr)
        activeDepthSurface->usageState = 0;
}

void GfxDeviceClient::MarkSurfaceUntouched(RenderSurfaceHandle surface)
{
    if (surface.object != nullptr)
        static_cast<ClientRenderSurface*>(surface.object)->usageState = 0;
}

void GfxDeviceClient::BeforeDrawCall()
{
    // The states are followed only while timing is active, as in UpdateUsageOnTargetChange. A
    // target marked 2 here becomes 3 when it is replaced.
    if (!stats.timingActive)
        return;
    for (ClientRenderSurface* surface : activeColorSurfaces)
        if (surface != nullptr)
            surface->usageState = 2;
    if (activeDepthSurface != nullptr)
        activeDepthSurface->usageState = 2;
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (Send(SetBackBufferColorDepthSurfaceCmd{color, depth}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetBackBufferColorDepthSurface(GetRealSurface(color), GetRealSurface(depth));
    // The client's own back-buffer records take the description; they keep
    // standing for the real device's back buffer.
    for (auto [from, to] : {std::pair{color, backBufferColor}, std::pair{depth, backBufferDepth}})
        if (from != nullptr && to != nullptr && from != to)
        {
            // Only the base part is copied, so the record keeps its own real surface and usage
            // state. The flag is set again afterwards because the copy has overwritten it.
            memcpy(static_cast<void*>(to), from, sizeof(RenderSurfaceBase));
            to->backBuffer = true;
        }
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ClientRenderSurface* surface = NewClientSurface(color);
    if (surface == nullptr)
        return nullptr;
    // The caller gets the record at once. With a live stream its real surface is filled in later,
    // so it may still be null on return.
    if (UsesLiveStream())
        SendLive(AllocRenderSurfaceCmd{surface, color ? 1u : 0u});
    else if (wrappedDevice != nullptr)
        surface->real = wrappedDevice->AllocRenderSurface(color);
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // True means that the release was taken over, so the record must not be touched any further
    // here.
    if (RecordRelease(DeallocRenderSurfaceCmd{static_cast<ClientRenderSurface*>(surface)}))
        return;
    if (UsesLiveStream())
    {
        // The record is not freed on this path: commands still in the stream may name it, and so
        // does this one.
        SendLiveAndSubmit(DeallocRenderSurfaceCmd{static_cast<ClientRenderSurface*>(surface)});
        return;
    }
    // The real surface goes first, because its address is held in the record that is freed next.
    if (wrappedDevice != nullptr && GetRealSurface(surface) != nullptr)
        wrappedDevice->DeallocRenderSurface(GetRealSurface(surface));
    KOVEX_FREE(MemLabel::GfxDevice, surface);
}

// The render thread gives the record's real surface storage; without one
// the real surface takes the record's description here first.
template <class Command, class Create>
bool GfxDeviceClient::CreateSurfacePlatform(RenderSurfaceBase* surface, int format, Create create)
{
    if (surface == nullptr)
        return false;
    if (UsesLiveStream())
    {
        // True here means only that the request was sent. Whether the real surface got its storage
        // is not known yet.
        SendLiveAndSubmit(Command{{static_cast<ClientRenderSurface*>(surface), format}});
        return true;
    }
    RenderSurfaceBase* real = GetRealSurface(surface);
    if (wrappedDevice == nullptr || real == nullptr)
        return false;
    // Copies the base description alone, so whatever the real device keeps after it in its own
    // surface type is left untouched.
    memcpy(static_cast<void*>(real), surface, sizeof(RenderSurfaceBase));
    return create(*wrappedDevice, real);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    return CreateSurfacePlatform<CreateColorRenderSurfacePlatformCmd>(
        surface, format,
        [format](GfxDevice& device, RenderSurfaceBase* real)
        { return device.CreateColorRenderSurfacePlatform(real, format); });
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    return CreateSurfacePlatform<CreateDepthRenderSurfacePlatformCmd>(
        surface, depthFormat,
        [depthFormat](GfxDevice& device, RenderSurfaceBase* real)
        { return device.CreateDepthRenderSurfacePlatform(real, depthFormat); });
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // An active target that goes away leaves the back buffer in its place,
    // never a record about to be freed.
    for (ClientRenderSurface*& active : activeColorSurfaces)
        if (active == surface)
            active = static_cast<ClientRenderSurface*>(backBufferColor);
    // Both replacements are made before the release is recorded or sent, so they hold on every
    // path below.
    if (activeDepthSurface == surface)
        activeDepthSurface = static_cast<ClientRenderSurface*>(backBufferDepth);
    if (RecordRelease(DestroyRenderSurfacePlatformCmd{surface}))
        return;
    // The null check on the real surface belongs to the direct path alone. With a live stream the
    // surface may not have been filled in yet, although its creation is already on the way.
    if (UsesLiveStream())
        SendLive(DestroyRenderSurfacePlatformCmd{surface});
    else if (wrappedDevice != nullptr && GetRealSurface(surface) != nullptr)
        wrappedDevice->DestroyRenderSurfacePlatform(GetRealSurface(surface));
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (destination == nullptr || source == nullptr)
        return;
    ClientRenderSurface* to = static_cast<ClientRenderSurface*>(destination);
    // The copy below covers the whole record, its real surface included. Without putting this
    // back, both records would name the source's real surface and the destination's own would be
    // lost.
    RenderSurfaceBase* keepReal = to->real;
    memcpy(static_cast<void*>(to), source, sizeof(ClientRenderSurface));
    to->real = keepReal;
    // By now the client's record has its new description. The command names both records so that
    // the real surfaces can follow in turn.
    if (Send(CopyRenderSurfaceDescCmd{destination, const_cast<RenderSurfaceBase*>(source)}))
        return;
    if (wrappedDevice != nullptr && keepReal != nullptr && GetRealSurface(const_cast<RenderSurfaceBase*>(source)))
        wrappedDevice->CopyRenderSurfaceDesc(keepReal, GetRealSurface(const_cast<RenderSurfaceBase*>(source)));
}

bool GfxDeviceClient::IsValidRenderTextureSize(int width, int height) const
{
    // Asked of the real device directly, with no command and no wait.
    return wrappedDevice != nullptr ? wrappedDevice->IsValidRenderTextureSize(width, height)
                                    : GfxDevice::IsValidRenderTextureSize(width, height);
}

void GfxDeviceClient::SetSurfaceUsageHint(RenderSurfaceHandle surface, int hint)
{
    if (!Send(SetSurfaceUsageHintCmd{surface.object, hint}) && wrappedDevice != nullptr)
        wrappedDevice->SetSurfaceUsageHint(GetRealSurface(surface), hint);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // The name follows the command as data of its own, so nothing may be written between the two.
    if (Send(SetRenderSurfaceNameCmd{surface}))
        PutName(Stream(), name);
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetRenderSurfaceName(GetRealSurface(surface), name);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    // The client's records travel in the command, and real surfaces are looked up here only for
    // the direct call.
    if (Send(GrabIntoRenderTextureCmd{color.object, depth.object, x, y, width, height}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->GrabIntoRenderTexture(GetRealSurface(color), GetRealSurface(depth), x, y, width, height);
}
