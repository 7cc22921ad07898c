// The bound slider's fill image: the engine Image on its fill rect's game
// object, through that component's logic object, so that a filled fill
// shows the value by its fill amount.
#pragma once

#include "scripts/engine/RectTransform.h"
#include "scripts/ui/Image.h"

namespace KovexEngine::UI
{
// None without a live fill rect or an Image on it.
Image* EngineFillImage(RectTransform* fillRect);
}
