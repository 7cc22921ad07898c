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

// The animator as a selectable's animation transition drives it.
class AnimatorView : public SceneComponent
{
public:
    explicit AnimatorView(UIGameObject& gameObject) : SceneComponent(gameObject) {}
    bool hasController = true;
    std::vector<std::string> calls; // "reset:<name>" and "set:<name>", in order
    void ResetTrigger(const std::string& name) { calls.push_back("reset:" + name); }
    void SetTrigger(const std::string& name) { calls.push_back("set:" + name); }
};
}
