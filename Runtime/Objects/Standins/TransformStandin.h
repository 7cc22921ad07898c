// Stand-in for the Transform hierarchy (built with the scene graph later):
// only what activation and the consistency fixes read here: the father,
// the ordered children and the local placement. The real Transform
// replaces this file.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"

class Transform : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTransform;
    explicit Transform(MemLabel label) : Kovex::Component(label), m_Children(label) {}
    ~Transform() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Transform"; }

    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    dynamic_array<Transform*>& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }
    // Appends to the new father's children (stand-in: no placement math).
    void SetParent(Transform* father);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Kovex::Component::Transfer(transfer);
    }

    Vector3f m_LocalPosition{0.0f, 0.0f, 0.0f};
    Quaternionf m_LocalRotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_LocalScale{1.0f, 1.0f, 1.0f};
    bool m_WantsChangeMessage = false;

private:
    Transform* m_Father = nullptr;
    dynamic_array<Transform*> m_Children;
};

class RectTransform : public Transform
{
public:
    static constexpr int kClassID = kClassRectTransform;
    explicit RectTransform(MemLabel label) : Transform(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "RectTransform"; }
    DECLARE_OBJECT_SERIALIZE()

    float m_AnchoredPosition[2] = {0.0f, 0.0f};
};

// Moves source's place, children and (on request) placement into target.
void MergeTransformInto(Transform& source, Transform& target, bool copyPlacement);
