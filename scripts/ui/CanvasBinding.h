// The UI's graphics on the engine assembly's canvas classes: a graphic's
// canvas renderer is the engine's CanvasRenderer (its mesh carried to the
// native renderer in a script mesh shared by every graphic), its canvas is
// the engine's Canvas (the graphic registry's key, pixel snapping and the
// default material come from it), and a canvas group is a raycast filter
// that answers with its blocks-raycasts flag: the groups above a graphic's
// engine object are one filter of the graphic's, read at each raycast.
#pragma once

#include "scripts/engine/Canvas.h"
#include "scripts/ui/Graphic.h"

namespace KovexEngine::UI
{
class EngineCanvasRenderer : public CanvasRendererTarget
{
public:
    explicit EngineCanvasRenderer(CanvasRenderer* renderer) : m_Renderer(renderer) {}

    bool cull() const override;
    void SetMesh(const MeshStreams& mesh) override;
    // A slot beyond the renderer's count is made first: the material's
    // place is the graphic's to choose.
    void SetMaterial(Object* material, int index) override;
    void SetTexture(Object* texture) override;
    void Clear() override;
    void SetColor(Color color) override;
    Color GetColor() const override;
    int absoluteDepth() const override;
    bool hasMoved() const override;
    void set_cull(bool cull) override;
    void EnableRectClipping(Rect rect) override;
    void DisableRectClipping() override;
    void set_hasPopInstruction(bool value) override;
    void set_popMaterialCount(int count) override;
    void SetPopMaterial(Object* material, int index) override;

    CanvasRenderer* renderer() const { return m_Renderer; }
    // The script mesh every graphic's geometry goes through.
    static Mesh* workerMesh();

private:
    CanvasRenderer* m_Renderer;
};

// The canvas as the graphic registry keys it: alive while its native
// canvas is.
CanvasKey CanvasKeyOf(Canvas* canvas);

// The host's canvas side from the engine's canvas: the registry key, the
// pixel-perfect flag, pixels per unit, the snapping of the graphic's rect
// transform and the default material.
void UseCanvas(GraphicHost& host, Canvas* canvas, RectTransform* graphicTransform);

// A canvas group as one of a graphic's raycast filters.
RaycastFilter CanvasGroupFilter(CanvasGroup* group);

// The canvas groups of the component's game object and of each parent up
// to the root, as the engine has them at the raycast: every group refuses
// the point when it does not block raycasts, in component order, and once
// a group that ignores its parent groups was met no group above is asked.
// A component gone refuses nothing.
RaycastFilter CanvasGroupsAboveFilter(Component* component);
}
