// The cross-fade of a graphic's canvas-renderer colour that the controls'
// transitions use: from the renderer's current colour to a target over a
// duration of scaled or unscaled time, on all channels, the colour only
// or the alpha only. A new fade of the same graphic replaces the running
// one, but a fade to the colour the renderer already shows changes
// nothing; a zero duration sets the target at once.
#pragma once

#include "scripts/ui/Graphic.h"

namespace KovexEngine::UI
{
void CrossFadeColor(Graphic& graphic, Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha,
                    bool useRGB);
void CrossFadeAlpha(Graphic& graphic, float alpha, float duration, bool ignoreTimeScale);
}
