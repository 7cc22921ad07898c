/*
 * Goes from an engine rect to its image's logic object, giving null as soon as a step finds
 * nothing alive.
 */
#include "scripts/ui/SliderFillImage.h"

#include "scripts/engine/Component.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
Image* EngineFillImage(RectTransform* fillRect)
{
    if (!Alive(fillRect))
        return nullptr;
    auto* image = Component_GetComponentT<ImageObject>(fillRect);
    return Alive(image) ? dynamic_cast<Image*>(GraphicOf(image)) : nullptr;
}
}
