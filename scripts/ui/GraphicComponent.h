// A graphic placed on a game object: the component that gives the graphic
// its object (for raycast hits and the controls' target lookup), its
// active state and, unless already set, the canvas above it.
#pragma once

#include "scripts/ui/CanvasView.h"
#include "scripts/ui/Graphic.h"

namespace KovexEngine::UI
{
class GraphicComponent : public SceneComponent
{
public:
    GraphicComponent(UIGameObject& gameObject, Graphic& graphic);
    Graphic& graphic() const { return *m_Graphic; }

    void OnEnable() override;
    void OnDisable() override;

    // The nearest canvas on the object or above it, or none.
    static CanvasView* FindCanvas(const UIGameObject& gameObject);

private:
    Graphic* m_Graphic;
};
}
