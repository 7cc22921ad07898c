/*
 * Holds the installed screen manager and the base behaviour that platform subclasses share. A
 * resolution change is recorded when requested and takes effect when ApplyRequestedResolution
 * runs, which fills the gaps from the current state and passes the result to
 * SetResolutionImmediate. A maker must be installed before InitScreenManager, or the pointer is
 * set to null. Orientation choices are translated from player-settings indexes into this class's
 * own bits and codes.
 */
#include "Runtime/Player/ScreenManager.h"

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/PlayerSettings.h"

namespace
{
ScreenManager* g_ScreenManager = nullptr;
ScreenManagerMaker g_ScreenManagerMaker = nullptr;
LowerResBlitTextureMaker g_LowerResBlitTextureMaker = nullptr;
}

ScreenManager& GetScreenManager()
{
    return *g_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    // Only the pointer changes here: the previous manager is not deleted, so PlayerCleanup fetches
    // it before clearing this.
    g_ScreenManager = manager;
}

void SetScreenManagerMaker(ScreenManagerMaker maker)
{
    g_ScreenManagerMaker = maker;
}

void InitScreenManager()
{
    SetScreenManager(g_ScreenManagerMaker != nullptr ? g_ScreenManagerMaker() : nullptr);
}

void SetLowerResBlitTextureMaker(LowerResBlitTextureMaker maker)
{
    g_LowerResBlitTextureMaker = maker;
}

Object* ScreenManager::GetLowerResBlitTexture()
{
    // The ID is kept, not the pointer, so a texture that no longer resolves is made anew.
    if (Object* texture = InstanceIDToObject(m_LowerResBlitTexture))
        return texture;
    if (g_LowerResBlitTextureMaker == nullptr)
        return nullptr;
    Object* texture = g_LowerResBlitTextureMaker();
    m_LowerResBlitTexture = texture != nullptr ? texture->GetInstanceID() : 0;
    return texture;
}

void ScreenManager::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    m_ResolutionRequest.width = width;
    m_ResolutionRequest.height = height;
    // Any negative value becomes -1 and any non-zero positive value 1, so -3 gives -1 and 5 gives
    // 1.
    m_ResolutionRequest.fullscreen = fullscreen < 0 ? -1 : fullscreen != 0 ? 1 : 0;
    m_ResolutionRequest.refreshRate = refreshRate;
}

bool ScreenManager::HasResolutionRequest() const
{
    const ResolutionRequest& r = m_ResolutionRequest;
    return r.width != -1 || r.height != -1 || r.fullscreen != -1 || r.refreshRate != -1;
}

bool ScreenManager::ApplyRequestedResolution()
{
    if (!HasResolutionRequest())
        return false;
    const ResolutionRequest request = m_ResolutionRequest;
    // With 1920 by 1080 current and only a width of 1280 pending, 1280 by 1080 is passed on.
    const int width = request.width != -1 ? request.width : GetWidth();
    const int height = request.height != -1 ? request.height : GetHeight();
    const bool fullscreen = request.fullscreen != -1 ? request.fullscreen != 0 : GetFullscreen();
    const int refresh = request.refreshRate != -1 ? request.refreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullscreen, refresh);
    m_ResolutionRequest = ResolutionRequest();
    // True says that a request was consumed; the result of SetResolutionImmediate is not passed
    // on.
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int)
{
    return false;
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetCursorInsideScreen(bool inside)
{
    m_CursorInWindow = inside;
    SetShowCursor(GetShowCursor() && GetCursorLockMode() != 1);
}

void ScreenManager::SetAllowedOrientation(int bit, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= bit;
    else
        m_AllowedOrientations &= ~bit;
    OnAllowedOrientationsChanged();
}

void ScreenManager::SetCursorLock(bool locked)
{
    m_CursorLocked = locked;
    if (!locked)
        SetCursorLockMode(false);
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    // Indexed by the settings' order, where 2 is landscape right and 3 is landscape left; the bits
    // run the other way, so index 2 gives 8 and index 3 gives 4.
    static const int kBits[4] = {kAllowPortrait, kAllowPortraitUpsideDown, kAllowLandscapeRight, kAllowLandscapeLeft};
    PlayerSettings& settings = GetPlayerSettings();
    for (int orientation = 0; orientation < 4; ++orientation)
        SetAllowedOrientation(kBits[orientation], settings.GetAutorotationAllowed(orientation));
}

void ScreenManager::RequestDefaultOrientation(int defaultOrientation)
{
    static const int kRequests[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    // Other values, such as 4, make no request.
    if (defaultOrientation >= 0 && defaultOrientation < 4)
        RequestOrientation(kRequests[defaultOrientation]);
}
