// The component that roots a tree of UI elements. It decides how its
// elements reach the screen (over everything, in front of a camera, or in the
// world), drives its own RectTransform to the screen or camera, keeps the
// nesting of canvases (a nested canvas draws inside its parent's order
// unless it overrides sorting), carries the sorting values and the scale
// factor, and owns the element records and batch output of its elements.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/UI/CanvasBatch.h"
#include "Runtime/UI/CanvasRenderData.h"

class Camera;
namespace Kovex
{
class Material;
}

namespace UI
{
class RectTransform;

enum RenderMode : int
{
    kScreenSpaceOverlay = 0,
    kScreenSpaceCamera = 1,
    kWorldSpace = 2,
};

class Canvas : public Behaviour
{
public:
    static constexpr int kClassID = kClassCanvas;
    explicit Canvas(MemLabel label);
    ~Canvas() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Canvas"; }
    static void InitializeClass();
    static void CleanupClass();

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void CleanupBeforeDestroy() override;
    // Drops the batch buffers; the next update builds them again.
    virtual void ReleaseGraphics();

    // Lookups; all walk the parent chain.
    Canvas* GetRootCanvas();
    Canvas* GetSortingRoot();
    RenderMode GetEffectiveRenderMode();
    bool GetPixelPerfect();
    int GetSortingOrder() { return GetSortingRoot()->m_SortingOrder; }
    int GetSortingLayerID() { return GetSortingRoot()->m_SortingLayerID; }
    int GetTargetDisplay() { return GetRootCanvas()->m_TargetDisplay; }
    Camera* GetWorldCamera();
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    float GetScaleFactor() { return GetRootCanvas()->m_ScaleFactor; }
    float GetReferencePixelsPerUnit() { return GetRootCanvas()->m_ReferencePixelsPerUnit; }
    int GetRenderOrder();
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    dynamic_array<Canvas*>& GetNestedCanvasesInternal() { return m_NestedCanvases; }

    // Own serialized values.
    RenderMode GetRenderMode() const { return RenderMode(m_RenderMode); }
    void SetRenderMode(RenderMode mode) { m_RenderMode = mode; }
    void SetCamera(Camera* camera);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float distance) { m_PlaneDistance = distance; }
    void SetPixelPerfect(bool value) { m_PixelPerfect = value; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    int16_t GetOwnSortingOrder() const { return m_SortingOrder; }
    int GetOwnSortingLayerID() const { return m_SortingLayerID; }
    void SetTargetDisplay(int8_t display) { m_TargetDisplay = display; }

    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);
    void SetOverrideSorting(bool value);
    void SetSortingLayerID(int id);
    void SetSortingOrder(int16_t order);
    static Kovex::Material* GetDefaultCanvasMaterial();

    int16_t GetSortingLayerValue() const { return m_SortingLayerValue; }
    float GetOrderInParent() const { return m_OrderInParent; }
    void SetOrderInParent(float order) { m_OrderInParent = order; }
    CanvasRenderData& GetRenderData() { return m_RenderData; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    bool IsRectUpdatePending() const { return m_RectUpdatePending; }
    void SetRectUpdatePending(bool pending) { m_RectUpdatePending = pending; }
    void SetBoundsDirtyUpwards();
    const Matrix4x4f& GetOverlayProjection() const { return m_OverlayProjection; }
    void SetOverlayProjection(const Matrix4x4f& projection) { m_OverlayProjection = projection; }

    // Algorithms of the canvas itself.
    void UpdateCanvasMatrix();
    void UpdateParentCanvas();
    CanvasBounds GetBounds();
    float GetCanvasGroupAlpha();
    // Sizes and places the root RectTransform for the screen or the camera.
    static void UpdateCanvasRectTransform(Canvas& canvas, bool placeInFrontOfCamera);
    // Adds the transform-change bits it caused to mask.
    void PlaceInFrontOfCamera(uint32_t& mask);
    void OnTransformChanged(int mask);
    void OnCanvasHierarchyChanged();

    RectTransform* GetRectTransform() const;
    // a draws before b among one parent's nested canvases.
    static bool CompareNested(Canvas* a, Canvas* b);

private:
    void LeavePlace();
    void TakePlace();

    // Serialized, in transfer order.
    int32_t m_RenderMode = kWorldSpace;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100.0f;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int8_t m_TargetDisplay = 0;

    Canvas* m_ParentCanvas = nullptr;
    dynamic_array<Canvas*> m_NestedCanvases{MemLabel::DynamicArray};
    float m_ScaleFactor = 1.0f;
    float m_ReferencePixelsPerUnit = 100.0f;
    int16_t m_SortingLayerValue = 0;
    float m_OrderInParent = -1.0f;
    CanvasRenderData m_RenderData;
    CanvasBatchData m_BatchData;
    CanvasBounds m_CachedBounds;
    bool m_BoundsDirty = true;
    bool m_RectUpdatePending = false;
    Matrix4x4f m_OverlayProjection;
};

// The canvas component of a GameObject, when it has one.
Canvas* GetCanvasOf(Kovex::GameObject* gameObject);
// The first Canvas on the GameObject or above it; null for none.
Canvas* FindCanvasInParents(Kovex::GameObject* gameObject);
} // namespace UI
