// GraphicRegistry: the graphics registered under each canvas, which the
// graphic raycaster asks for instead of searching the scene. A graphic is
// registered from its OnEnable to its OnDisable and moves with its canvas.
// A missing or destroyed canvas makes registration a no-op; a canvas whose
// last graphic left keeps its (empty) set.
#pragma once

#include <unordered_map>

#include "scripts/ui/Collections.h"

namespace KovexEngine::UI
{
class Graphic;

// A canvas as the registry sees it: its identity and whether it is alive.
struct CanvasKey
{
    const void* canvas = nullptr;
    bool alive = false;
};

class GraphicRegistry
{
public:
    static GraphicRegistry& instance();

    static void RegisterGraphicForCanvas(CanvasKey canvas, Graphic* graphic);
    static void UnregisterGraphicForCanvas(CanvasKey canvas, Graphic* graphic);
    // The canvas's set, or the shared empty set when it has none.
    static const IndexedSet<Graphic*>& GetGraphicsForCanvas(CanvasKey canvas);

    void Reset() { m_Graphics.clear(); }

private:
    GraphicRegistry() = default;
    std::unordered_map<const void*, IndexedSet<Graphic*>> m_Graphics;
};
}
