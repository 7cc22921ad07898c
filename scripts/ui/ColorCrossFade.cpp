#include "scripts/ui/ColorCrossFade.h"

#include <algorithm>

#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/UIInput.h"

namespace KovexEngine::UI
{
namespace
{
bool SameColor(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

Color Mix(Color from, Color to, float t, bool useAlpha, bool useRGB)
{
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    Color c = from;
    if (useRGB)
        c = {lerp(from.r, to.r), lerp(from.g, to.g), lerp(from.b, to.b), c.a};
    if (useAlpha)
        c.a = lerp(from.a, to.a);
    return c;
}
}

void CrossFadeColor(Graphic& graphic, Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                    bool useRGB)
{
    CanvasRendererTarget* renderer = graphic.host.renderer;
    if (renderer == nullptr || (!useRGB && !useAlpha))
        return;
    // The running fade stops even when the renderer already shows the
    // target: a fade's first step leaves the start colour in place, so a
    // fade begun in this frame would otherwise outlast an instant change
    // back to that colour.
    FrameTasks::StopAll(&graphic);
    const Color start = renderer->GetColor();
    if (SameColor(start, targetColor))
        return;
    if (!graphic.IsActive() || duration <= 0)
    {
        renderer->SetColor(Mix(start, targetColor, 1, useAlpha, useRGB));
        return;
    }
    float elapsed = 0;
    bool first = true;
    FrameTasks::Start(
        &graphic,
        [renderer, start, targetColor, duration, ignoreTimeScale, useAlpha, useRGB, elapsed, first]() mutable
        {
            // The first step runs when started, before any time passed.
            if (!first)
            {
                const UIInput& input = UIInput::current();
                elapsed += ignoreTimeScale ? input.unscaledDeltaTime() : input.deltaTime();
            }
            first = false;
            const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
            renderer->SetColor(Mix(start, targetColor, t, useAlpha, useRGB));
            return t < 1.0f;
        });
}

void CrossFadeAlpha(Graphic& graphic, float alpha, float duration, bool ignoreTimeScale)
{
    CrossFadeColor(graphic, {1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}
}
