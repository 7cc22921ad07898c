// The slider bound to engine objects, a selectable kind: its logic object
// is made on the mirror of its game object and on every enable reads the
// stored direction, range, whole-numbers flag and value. The value it takes
// goes back into the stored m_Value and out through the stored event.
//
// The slider's logic moves its fill and handle through the layout tree's
// rects: the bound slider reads the stored fill and handle rect transforms
// and their parents from the engine (EngineRectNodes.h) before it acts on
// them, and writes the anchors it gives the fill and the handle back to
// the engine's rect transforms. A fill rect carrying a filled engine Image
// shows the value by that image's fill amount instead (SliderFillImage.h).
#pragma once

#include "scripts/ui/Slider.h"
#include "scripts/ui/SliderObjects.h"

namespace KovexEngine::UI
{
// The component's logic object; null when gone.
Slider* SliderOf(SliderObject* component);

// Registers the Slider class (after the selectable's) with its kind.
void RegisterSliderClass(ZarvikImage* image);
}
