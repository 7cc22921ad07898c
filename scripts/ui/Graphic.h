// Graphic: the base of every visible UI element. It keeps its colour and
// raycast flag, tracks what must be regenerated (layout, vertices,
// material), and at the PreRender stage fills the shared vertex helper
// through OnPopulateMesh, lets the mesh modifiers beside it rewrite the
// result, and hands mesh, material and texture to its canvas renderer.
//
// What the graphic reads of its game object (rect, pivot, canvas, pixel
// snapping, the renderer) comes through GraphicHost, which the managed
// component fills from the engine and tests fill by hand.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scripts/engine/Math/Rect.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/GraphicRegistry.h"
#include "scripts/ui/MeshEffects.h"
#include "scripts/ui/UIEvent.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/VertexHelper.h"

namespace KovexEngine::UI
{
class UIGameObject;
class EventCamera;

// The canvas renderer as the graphic drives it.
class CanvasRendererTarget
{
public:
    virtual ~CanvasRendererTarget() = default;
    virtual bool cull() const { return false; }
    virtual void SetMesh(const MeshStreams& mesh) = 0;
    virtual void SetMaterial(Object* material, int index) = 0;
    virtual void SetTexture(Object* texture) = 0;
    virtual void Clear() = 0;
    // The renderer's own colour, which cross-fades tint, and its place in
    // the canvas's draw order (-1 until the canvas has placed it).
    virtual void SetColor(Color) {}
    virtual Color GetColor() const { return {1, 1, 1, 1}; }
    virtual int absoluteDepth() const { return -1; }
    // Clipping and masking: what rect masks and stencil masks set.
    virtual bool hasMoved() const { return true; }
    virtual void set_cull(bool) {}
    virtual void EnableRectClipping(Rect) {}
    virtual void DisableRectClipping() {}
    virtual void set_hasPopInstruction(bool) {}
    virtual void set_popMaterialCount(int) {}
    virtual void SetPopMaterial(Object*, int) {}
};

// A component that may refuse a raycast at a screen point
// (ICanvasRaycastFilter): canvas groups say so, for the ignore-parent rule.
struct RaycastFilter
{
    bool isCanvasGroup = false;
    bool ignoreParentGroups = false;
    std::function<bool(Vector2 screenPoint, const EventCamera* eventCamera)> isRaycastLocationValid;
};

// The game object's side of a graphic.
struct GraphicHost
{
    Rect rect{0, 0, 0, 0}; // the rect transform's rect, in its local space
    Vector2 pivot{0.5f, 0.5f};
    int transformDepth = 0;
    bool activeAndEnabled = true;
    bool alive = true;
    CanvasKey canvas;
    bool pixelPerfect = false;
    float referencePixelsPerUnit = 100.0f;            // of the canvas, when there is one
    std::function<Rect(Rect)> pixelAdjustRect;        // the canvas's snapping when pixel perfect
    std::function<Vector2(Vector2)> pixelAdjustPoint; // the same for a point
    CanvasRendererTarget* renderer = nullptr;
    Object* defaultMaterial = nullptr;
    // Appends the game object's components that modify meshes
    // (IMeshModifier), in component order; asked at each mesh update.
    std::function<void(std::vector<MeshEffect*>& into)> getMeshModifiers;
    // The raycast filters of the graphic's own game object, then of each
    // parent up to the root, each level in component order.
    std::vector<std::vector<RaycastFilter>> raycastFilters;
    std::function<void()> markLayoutForRebuild;
    // Pins the rect's anchor maximum to its minimum and gives it that size
    // delta: a native size, in the rect's local units.
    std::function<void(Vector2 sizeDelta)> setSizeAtAnchorMin;
    // What the engine knows of a live sprite (its rect, borders, UVs).
    std::function<const struct SpriteData*(Object* sprite)> spriteData;
    // The main texture of a live material, or null.
    std::function<Object*(Object* material)> materialMainTexture;
    std::string name = "Graphic";
    UIGameObject* gameObject = nullptr; // for the raycaster's hits and the controls
    // Switches the engine component on or off (a control showing or hiding
    // it, as a placeholder); without it only activeAndEnabled changes.
    std::function<void(bool enabled)> setEnabled;
};

class Graphic : public ICanvasElement
{
public:
    Graphic();
    explicit Graphic(GraphicObject& object);
    ~Graphic() override;

    GraphicHost host;

    // The stored fields, bound to the component's instance.
    GraphicObject& object;
    Object*& m_Material;
    Color& m_Color;
    bool& m_RaycastTarget;

    Color color() const { return m_Color; }
    void set_color(Color value);
    bool raycastTarget() const { return m_RaycastTarget; }
    void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    bool useLegacyMeshGeneration() const { return m_UseLegacyMeshGeneration; }

    virtual Object* mainTexture() const;
    // The user material while it is alive, else the default canvas material.
    virtual Object* material() const { return Alive(m_Material) ? m_Material : host.defaultMaterial; }
    virtual Object* materialForRendering() const { return material(); }

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    bool verticesDirty() const { return m_VertsDirty; }
    bool materialDirty() const { return m_MaterialDirty; }
    // Callbacks called whenever layout, vertices or the material is marked
    // dirty, in the order registered; registering gives the key by which
    // the callback is removed again.
    using DirtyCallback = UIEvent<>::Listener;
    uint64_t RegisterDirtyLayoutCallback(DirtyCallback action)
    {
        return m_OnDirtyLayout.AddListener(std::move(action));
    }
    void UnregisterDirtyLayoutCallback(uint64_t key) { m_OnDirtyLayout.RemoveListener(key); }
    uint64_t RegisterDirtyVerticesCallback(DirtyCallback action)
    {
        return m_OnDirtyVertices.AddListener(std::move(action));
    }
    void UnregisterDirtyVerticesCallback(uint64_t key) { m_OnDirtyVertices.RemoveListener(key); }
    uint64_t RegisterDirtyMaterialCallback(DirtyCallback action)
    {
        return m_OnDirtyMaterial.AddListener(std::move(action));
    }
    void UnregisterDirtyMaterialCallback(uint64_t key) { m_OnDirtyMaterial.RemoveListener(key); }

    virtual bool IsActive() const { return host.activeAndEnabled; }
    int depth() const { return host.renderer != nullptr ? host.renderer->absoluteDepth() : -1; }
    Rect GetPixelAdjustedRect() const;
    Vector2 PixelAdjustPoint(Vector2 point) const;

    // ICanvasElement.
    void Rebuild(CanvasUpdate stage) override;
    int TransformDepth() const override { return host.transformDepth; }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return !host.alive; }
    bool IsAliveEngineObject() const override { return host.alive; }
    std::string Describe() const override { return host.name; }

    virtual void UpdateGeometry();
    virtual void UpdateMaterial();
    virtual void OnPopulateMesh(VertexHelper& vh);
    virtual void SetNativeSize() {}

    // Whether a pointer at the screen point, seen through the raycaster's
    // event camera (none: the screen), may hit the graphic: false when
    // inactive or when a filter on it or above it refuses.
    virtual bool Raycast(Vector2 screenPoint, const EventCamera* eventCamera = nullptr) const;

    // Lifecycle hooks. canvas is what the canvas lookup finds now.
    virtual void OnEnable();
    virtual void OnDisable();
    void OnRectTransformDimensionsChange();
    void OnBeforeTransformParentChanged();
    void OnTransformParentChanged(CanvasKey canvas);
    void OnCanvasHierarchyChanged(CanvasKey canvas);
    void OnDidApplyAnimationProperties() { SetAllDirty(); }

    // The white texture every graphic falls back to.
    static Object*& whiteTexture();
    // The scratch helper and mesh every graphic's generation shares.
    static VertexHelper& sharedVertexHelper();
    static MeshStreams& workerMesh();

protected:
    explicit Graphic(std::shared_ptr<GraphicObject> owned);
    // The user material's main texture when both are alive.
    Object* MaterialTexture() const;
    std::shared_ptr<void> m_Owned; // the field struct when not bound to an instance
    bool m_UseLegacyMeshGeneration = true;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    UIEvent<> m_OnDirtyLayout, m_OnDirtyVertices, m_OnDirtyMaterial;
};
}
