/*
 * Sorts each frame's input into back events and taps, with all state shared by the class. The back
 * key is handled first, so a consumed tap does not hold it up. A release then either completes a
 * double tap or becomes the pending tap, which a later frame without a release reports as single
 * once its time has run out.
 */
#include "scripts/app/TapInput.h"

#include <algorithm>

#include "scripts/app/AppLog.h"

namespace AppScripts
{
namespace
{
constexpr int32_t kBackKeyCode = 27;
constexpr float kBackRepeatSeconds = 1.0f;

bool WithinRadius(Vector3 a, Vector3 b, float radius)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy <= radius * radius;
}
}

void TapInput::Reset()
{
    consumed = false;
    onDoubleTap.Clear();
    onSingleTap.Clear();
    onBack.Clear();
    lastBackTime = 0;
    backLatched = false;
    tapHandled = false;
    doubleTapMs = 500;
    tapRadius = 0.1f;
    pendingTap = false;
    tapPosition = {0, 0, 0};
    tapTimeMs = 0;
}

void TapInput::UpdateTaps(TapInputHost& host)
{
    static_assert(kBackKeyCode == 27, "the back key is Escape");
    const float gameTime = host.GameTime();
    // The latch opens by time and not by letting go, so a second press within the second is
    // ignored.
    if (gameTime - lastBackTime > kBackRepeatSeconds)
        backLatched = false;
    if (host.BackKeyHeld() && !backLatched)
    {
        onBack();
        backLatched = true;
        lastBackTime = gameTime;
    }
    // The flag lasts for one update and skips all tap handling in it, the timeout of a pending tap
    // included.
    if (consumed)
    {
        consumed = false;
        return;
    }
    const int64_t now = host.LocalTimeMs();
    if (host.LeftMouseReleased())
    {
        const Vector3 release = host.MousePosition();
        tapHandled = false;
        if (pendingTap)
        {
            const Vector2 screen = host.ScreenSize();
            // On a 1080 by 1920 screen the radius is 108 pixels.
            const float radius = tapRadius * std::min(screen.x, screen.y);
            if (now - tapTimeMs < doubleTapMs && WithinRadius(release, tapPosition, radius))
            {
                onDoubleTap();
                LogInfo("double tap");
                // The pair leaves pendingTap set; this flag keeps the timeout below from reporting
                // it as a single tap.
                tapHandled = true;
            }
            else
            {
                // A release too late or too far away replaces the pending one, which is then not
                // reported.
                tapPosition = release;
                tapTimeMs = now;
            }
        }
        if (!pendingTap)
        {
            pendingTap = true;
            tapPosition = release;
            tapTimeMs = now;
        }
        return;
    }
    if (!tapHandled && pendingTap && now - tapTimeMs > doubleTapMs)
    {
        onSingleTap();
        LogInfo("single tap");
        tapHandled = true;
        tapPosition = host.MousePosition();
        tapTimeMs = now;
        pendingTap = false;
    }
}
}
