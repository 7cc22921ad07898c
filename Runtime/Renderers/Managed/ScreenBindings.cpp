// The screen's size, density and orientation settings as scripts reach
// them, over the shell's screen manager; before the manager exists the
// getters read zero (false) and the setters do nothing.
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/Managed/BindingSupport.h"

namespace
{

// The manager is looked up on each call and never kept, so a script that asks early reads 0 and
// gets the real width once the manager exists.
int Screen_Get_Custom_PropWidth()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

float Screen_Get_Custom_PropDpi()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

bool Screen_Get_Custom_PropFullScreen()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The null test has to stay on the left, because && then skips GetFullscreen when there is no
    // manager.
    return screen != nullptr && screen->GetFullscreen();
}

// Shared by the four autorotate getters, each with its own flag. With a mask of 5, bit 4 leaves 4
// and reads true, while bit 2 leaves 0 and reads false.
bool Allowed(int bit)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && (screen->GetAllowedOrientations() & bit) != 0;
}

// Shared by the four autorotate setters. It passes on one bit and its wanted state; merging that
// with the other orientations is left to SetAllowedOrientation.
void Allow(int bit, bool enabled)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowedOrientation(bit, enabled);
}

bool Screen_Get_Custom_PropAutorotateToPortrait()
{
    return Allowed(ScreenManager::kAllowPortrait);
}
void Screen_Set_Custom_PropAutorotateToPortrait(bool enabled)
{
    Allow(ScreenManager::kAllowPortrait, enabled);
}
bool Screen_Get_Custom_PropAutorotateToPortraitUpsideDown()
{
    return Allowed(ScreenManager::kAllowPortraitUpsideDown);
}
void Screen_Set_Custom_PropAutorotateToPortraitUpsideDown(bool enabled)
{
    Allow(ScreenManager::kAllowPortraitUpsideDown, enabled);
}
bool Screen_Get_Custom_PropAutorotateToLandscapeLeft()
{
    return Allowed(ScreenManager::kAllowLandscapeLeft);
}
void Screen_Set_Custom_PropAutorotateToLandscapeLeft(bool enabled)
{
    Allow(ScreenManager::kAllowLandscapeLeft, enabled);
}
bool Screen_Get_Custom_PropAutorotateToLandscapeRight()
{
    return Allowed(ScreenManager::kAllowLandscapeRight);
}
void Screen_Set_Custom_PropAutorotateToLandscapeRight(bool enabled)
{
    Allow(ScreenManager::kAllowLandscapeRight, enabled);
}

int Screen_Get_Custom_PropOrientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 0;
}

// A request: the shell turns the screen on its next frame.
void Screen_Set_Custom_PropOrientation(int orientation)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(orientation);
}

// No range test is made here, so zero and negative values reach the manager as they come.
void Screen_Set_Custom_PropSleepTimeout(int timeout)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSleepTimeout(timeout);
}
}

namespace RenderingBindings
{
// The calls of the managed classes' tables (scripts/engine/Screen.bindings).
#include "Runtime/Renderers/Managed/ScreenBindings.calls.inc"

void RegisterScreenCalls()
{
    // The table comes from the include above, which has to follow the functions so that their
    // names are declared by then.
    RegisterModuleCalls(kScreenBindingsCalls);
}
}
