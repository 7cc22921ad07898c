#include "Runtime/GI/Enlighten/GIDebugOverlay.h"

#include "Runtime/Camera/RenderLoops/CameraDebugOverlayHooks.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Scene/GIInputHashes.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
GIDebugOverlay* g_Overlay = nullptr;

void DrawAfterCamera(Camera&)
{
    if (g_Overlay != nullptr)
        GIDebugOverlay::Draw(*g_Overlay);
}
}

bool GIDebugOverlay::Exists()
{
    return g_Overlay != nullptr;
}

GIDebugOverlay* GIDebugOverlay::Get()
{
    return g_Overlay;
}

void GIDebugOverlay::Create()
{
    if (g_Overlay == nullptr)
        g_Overlay = KOVEX_NEW_ALIGNED(GIDebugOverlay, MemLabel::GI, 16)();
    CameraDebugOverlayHooks hooks;
    hooks.exists = &GIDebugOverlay::Exists;
    hooks.drawAfterCamera = &DrawAfterCamera;
    SetCameraDebugOverlayHooks(hooks);
}

void GIDebugOverlay::Destroy()
{
    if (g_Overlay != nullptr)
        KOVEX_DELETE(g_Overlay, MemLabel::GI);
    g_Overlay = nullptr;
    SetCameraDebugOverlayHooks(CameraDebugOverlayHooks());
}

void GIDebugOverlay::Draw(GIDebugOverlay& overlay)
{
    if (!IsPlayModeActive() || !EnlightenRuntimeManager::Exists())
        return;
    if (FindLiveObject(overlay.target) == nullptr)
        return;
    // No operation of this player sets a target: nothing further is drawn.
}
