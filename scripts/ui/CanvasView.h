// The canvas and the canvas group as the event side reads them: the
// canvas's render mode, camera, sorting and target display, and a group's
// interactable and ignore-parent-groups flags. The engine's components
// fill them; tests set them by hand.
#pragma once

#include <climits>

#include "scripts/ui/EventCamera.h"
#include "scripts/ui/GraphicRegistry.h"

namespace KovexEngine::UI
{
enum class RenderMode : int32_t
{
    ScreenSpaceOverlay = 0,
    ScreenSpaceCamera = 1,
    WorldSpace = 2,
};

class CanvasView : public SceneComponent
{
public:
    explicit CanvasView(UIGameObject& gameObject) : SceneComponent(gameObject) {}

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    EventCamera* worldCamera = nullptr;
    int sortingOrder = 0;
    bool overrideSorting = false;
    int renderOrder = 0;
    int sortingLayerID = 0;
    int targetDisplay = 0;
    // What the graphic registry knows the canvas by when it is an engine
    // canvas (its graphics file themselves under the engine's), else none.
    const void* registryKey = nullptr;

    // The key the graphic registry files this canvas's graphics under.
    CanvasKey key() const { return {registryKey != nullptr ? registryKey : this, !IsDestroyed()}; }
};

class CanvasGroupView : public SceneComponent
{
public:
    explicit CanvasGroupView(UIGameObject& gameObject) : SceneComponent(gameObject) {}
    bool interactable = true;
    bool ignoreParentGroups = false;
    float alpha = 1;
};

// The screen an overlay canvas covers.
struct ScreenView
{
    int width = 640;
    int height = 480;
    bool fullScreen = false;
    struct Display
    {
        int systemWidth, systemHeight;
    };
    std::vector<Display> displays;
    static ScreenView& current();
};
}
