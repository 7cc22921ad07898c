// The engine's view of the screen: its size and refresh rate, a pending
// resolution request, the orientation and allowed orientations, and the
// cursor state. This base gives the default behaviour; the iOS shell's
// subclass replaces the platform parts (size, DPI, sleep timeout,
// orientation requests).
#pragma once

#include <cstdint>
#include <vector>

class Object;

class ScreenManager
{
public:
    // Orientation bits of the allowed set.
    enum
    {
        kAllowPortrait = 1,
        kAllowPortraitUpsideDown = 2,
        kAllowLandscapeLeft = 4,
        kAllowLandscapeRight = 8,
    };
    // Orientation codes.
    enum
    {
        kPortrait = 1,
        kPortraitUpsideDown = 2,
        kLandscapeLeft = 3,
        kLandscapeRight = 4,
        kAutoRotation = 5,
    };

    struct Resolution
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };
    // -1 in a field means "not requested".
    struct ResolutionRequest
    {
        int width = -1;
        int height = -1;
        int fullscreen = -1;
        int refreshRate = -1;
    };

    ScreenManager() = default;
    virtual ~ScreenManager() = default;

    // -1 in any argument leaves that part as it is; fullscreen is 0 or 1.
    virtual void RequestResolution(int width, int height, int fullscreen, int refreshRate);
    // Applies a pending request through SetResolutionImmediate, filling the
    // fields not requested from the current state; false when none is.
    virtual bool ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual void SetActiveDisplay(int) {}
    virtual std::vector<Resolution> GetResolutions() const { return {}; }
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual int GetCursorLockMode() const { return 0; }
    virtual void SetCursorLockMode(bool) {}
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int) {}
    virtual bool GetCursorInsideScreen() const { return m_CursorInWindow; }
    virtual void SetCursorInsideScreen(bool inside);
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual float GetDPI() const { return 0.0f; }
    virtual bool GetFullscreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    virtual void SetAllowedOrientation(int bit, bool enabled);

    void SetCursorLock(bool locked);
    // Allowed orientations from the player settings' autorotation flags.
    void EnableOrientationsFromPlayerSettings();
    // Player-settings default orientation 0..3 to an orientation request.
    void RequestDefaultOrientation(int defaultOrientation);

    const ResolutionRequest& GetRequestedResolution() const { return m_ResolutionRequest; }
    bool HasResolutionRequest() const;
    int GetAllowedOrientations() const { return m_AllowedOrientations; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    bool GetCursorLock() const { return m_CursorLocked; }
    // The texture standing for the main surface in the final blit, made on
    // the first request and kept; null without a maker.
    Object* GetLowerResBlitTexture();

protected:
    // The shell re-checks the orientation when the allowed set changes.
    virtual void OnAllowedOrientationsChanged() {}

    ResolutionRequest m_ResolutionRequest;
    bool m_CursorLocked = true;
    bool m_CursorInWindow = false;
    bool m_IsFullscreen = false;
    int m_AllowedOrientations = 0;
    int m_ScreenOrientation = kPortrait;
    int m_RequestedOrientation = 0;
    int32_t m_LowerResBlitTexture = 0;
};

// The one instance; the engine start-up installs it and deletes it at
// release. GetScreenManager requires it; GetScreenManagerPtr may be null.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
void SetScreenManager(ScreenManager* manager);

// The platform's screen manager is made by the layer that knows the
// platform; start-up asks for it through the maker installed here. Without
// a maker the engine runs without a screen manager.
using ScreenManagerMaker = ScreenManager* (*)();
void SetScreenManagerMaker(ScreenManagerMaker maker);
// Installs a new screen manager from the maker (none without one).
void InitScreenManager();

// The texture library makes the lower-resolution blit texture.
using LowerResBlitTextureMaker = Object* (*)();
void SetLowerResBlitTextureMaker(LowerResBlitTextureMaker maker);
