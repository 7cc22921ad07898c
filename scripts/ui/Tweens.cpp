/*
 * Supplies the frame clock and the interpolation steps of the colour and float tweens. The tween
 * coroutine reads the clock on each step and passes its progress to TweenValue, which computes the
 * value and calls the listeners. Both tweens keep their listeners in a shared list that exists
 * only once a callback has been added.
 */
#include "scripts/ui/Tweens.h"

#include "scripts/engine/Math/Mathf.h"
#include "scripts/engine/Services.h"
#include "scripts/ui/CanvasUpdateRegistry.h"

namespace KovexEngine::UI
{
TweenClock& TweenFrameClock()
{
    // Never deleted, so the clock stays usable while other statics are destroyed at exit.
    static TweenClock* clock = new TweenClock{[] { return Time_get_deltaTime(nullptr, nullptr); },
                                              [] { return Time_get_unscaledDeltaTime(nullptr, nullptr); }};
    return *clock;
}

void ReportTweenWithoutHost()
{
    if (UILog().logWarning)
        UILog().logWarning("A tween was started on a runner that has no live host behaviour; nothing is animated",
                           nullptr);
}

void ColorTween::AddOnChangedCallback(std::function<void(Color)> callback)
{
    // A copy taken before the first callback has no list to share and later gets its own.
    if (!m_Target)
        m_Target = std::make_shared<std::vector<std::function<void(Color)>>>();
    m_Target->push_back(std::move(callback));
}

void ColorTween::TweenValue(float percentage) const
{
    if (!m_Target)
        return;
    // Progress outside 0 to 1 is held at the ends. Red from 0.2 to 1.0 at 0.25 gives 0.2 + 0.8 *
    // 0.25 = 0.4.
    const float t = std::clamp(percentage, 0.0f, 1.0f);
    Color c{startColor.r + (targetColor.r - startColor.r) * t, startColor.g + (targetColor.g - startColor.g) * t,
            startColor.b + (targetColor.b - startColor.b) * t, startColor.a + (targetColor.a - startColor.a) * t};
    if (tweenMode == ColorTweenMode::RGB)
        c.a = startColor.a;
    else if (tweenMode == ColorTweenMode::Alpha)
    {
        c.r = startColor.r;
        c.g = startColor.g;
        c.b = startColor.b;
    }
    // A copy, so a listener may add callbacks during the loop; they first run on the next step.
    const auto listeners = *m_Target;
    for (const auto& listener : listeners)
        listener(c);
}

void FloatTween::AddOnChangedCallback(std::function<void(float)> callback)
{
    if (!m_Target)
        m_Target = std::make_shared<std::vector<std::function<void(float)>>>();
    m_Target->push_back(std::move(callback));
}

void FloatTween::TweenValue(float percentage) const
{
    if (!m_Target)
        return;
    const float t = std::clamp(percentage, 0.0f, 1.0f);
    const float value = Mathf_Lerp(nullptr, startValue, targetValue, t, nullptr);
    const auto listeners = *m_Target;
    for (const auto& listener : listeners)
        listener(value);
}
}
