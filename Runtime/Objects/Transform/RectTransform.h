// The Transform of user-interface objects: a rectangle laid out inside the
// parent's rectangle through two anchors, an anchored position, a size
// delta and a pivot. The pivot's place is written into the local position,
// so rendering and hierarchy treat it as any Transform.
#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace UI
{
class RectTransform : public Transform
{
public:
    static constexpr int kClassID = kClassRectTransform;
    explicit RectTransform(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "RectTransform"; }
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    // On a sprite's GameObject the rectangle takes the sprite's size, and
    // the pivot its place in the sprite's bounds.
    void ResetToContextDefaults() override;
    void OnSupportedMessagesChanged(uint32_t mask) override;
    void Deactivate(int mode) override;

    Rectf GetRect();
    Rectf GetRectInParentSpace();
    Vector3f CalculateLocalPosition();
    // Bit 1: the local position moved; bit 2: the rectangle changed.
    int UpdateRect();
    void UpdateAndNotify();
    static void UpdateChildren(Transform& transform);
    void OnTransformChanged(int mask);
    void CaptureForReparent(Vector3f& worldPosition, Rectf& rect);
    void RestoreAfterReparent(const Vector3f& worldPosition, const Rectf& rect);
    // Asks the managed side to reapply what drives this rectangle.
    void SendReapplyDrivenProperties();

    // The UI system's setters: store only a value that differs, then lay out.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Driving is the canvas's business; these hooks do nothing here.
    void SetDrivingObject(Object*) {}
    void SetDrivenPropertyMask(int) {}
    Object* GetDrivingObject() const { return nullptr; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Rectf m_Rect;
    Vector2f m_AnchorMin{0.5f, 0.5f};
    Vector2f m_AnchorMax{0.5f, 0.5f};
    Vector2f m_AnchoredPosition{0.0f, 0.0f};
    Vector2f m_SizeDelta{100.0f, 100.0f};
    Vector2f m_Pivot{0.5f, 0.5f};

private:
    void SetIfChanged(Vector2f& field, const Vector2f& value);
};
}

UI::RectTransform* AsRectTransform(Object* object);
