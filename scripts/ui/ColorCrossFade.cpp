#include "scripts/ui/ColorCrossFade.h"

#include <algorithm>

#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/Tweens.h"
#include "scripts/ui/UIGameObject.h"
#include "scripts/ui/UIInput.h"

namespace KovexEngine::UI
{
namespace
{
bool SameColor(Color a, Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

ColorTween::ColorTweenMode ModeFor(bool useAlpha, bool useRGB)
{
    if (useAlpha && useRGB)
        return ColorTween::ColorTweenMode::All;
    return useRGB ? ColorTween::ColorTweenMode::RGB : ColorTween::ColorTweenMode::Alpha;
}
}

void CrossFadeColor(Graphic& graphic, Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                    bool useRGB)
{
    CanvasRendererTarget* renderer = graphic.host.renderer;
    if (renderer == nullptr || (!useRGB && !useAlpha))
        return;
    // A fade to the colour the renderer already shows changes nothing, and
    // leaves a fade that is running to go on.
    const Color start = renderer->GetColor();
    if (SameColor(start, targetColor))
        return;
    FrameTasks::StopAll(&graphic);
    ColorTween tween;
    tween.startColor = start;
    tween.targetColor = targetColor;
    tween.tweenMode = ModeFor(useAlpha, useRGB);
    tween.duration = duration;
    tween.ignoreTimeScale = ignoreTimeScale;
    tween.AddOnChangedCallback([renderer](Color c) { renderer->SetColor(c); });
    // Only a game object out of the hierarchy stops a fade: a disabled
    // graphic whose game object is active still fades over time.
    const bool running =
        graphic.host.gameObject != nullptr ? graphic.host.gameObject->activeInHierarchy() : graphic.IsActive();
    if (!running)
    {
        tween.TweenValue(1.0f);
        return;
    }
    // The first step runs when started and already counts a frame's time;
    // every step below the duration waits a frame, and the one after the
    // duration is reached sets the end colour once more and ends.
    float elapsed = 0;
    FrameTasks::Start(&graphic,
                      [tween, elapsed]() mutable
                      {
                          if (elapsed < tween.duration)
                          {
                              const UIInput& input = UIInput::current();
                              elapsed += tween.ignoreTimeScale ? input.unscaledDeltaTime() : input.deltaTime();
                              tween.TweenValue(std::clamp(elapsed / tween.duration, 0.0f, 1.0f));
                              return true;
                          }
                          tween.TweenValue(1.0f);
                          return false;
                      });
}

void CrossFadeAlpha(Graphic& graphic, float alpha, float duration, bool ignoreTimeScale)
{
    // Black with the alpha: only the alpha moves, and a renderer showing
    // exactly that colour is left as it is.
    CrossFadeColor(graphic, {0, 0, 0, alpha}, duration, ignoreTimeScale, true, false);
}
}
