// Colliders give a GameObject a shape in the 3D scene: on the actor of the
// nearest active Rigidbody at or above it, or on a static actor of its own.
// The shape's filter words carry the layer and notification bits (word 0),
// the collider's address (words 1 and 3) and the actor kind (word 2).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/PPtr.h"
#include "platform/physicskit/PhysicsKit.h"

class Mesh;
class PhysicMaterial;
class Rigidbody;

// Notification bits of filter word 0 (shifted pair events of the kit).
constexpr uint32_t kNotifyWithPersists = 0x21C00;
constexpr uint32_t kNotifyFoundLost = 0x21400;
uint32_t NotificationBitsForMessages(uint32_t messageMask);
// The message-mask bit of a GameObject that handles "OnTriggerStay".
constexpr uint32_t kHandlesTriggerStay = 0x200;

class Collider : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassCollider;
    explicit Collider(MemLabel label);
    ~Collider() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Collider"; }

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void OnSupportedMessagesChanged(uint32_t mask) override;

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    Rigidbody* GetAttachedRigidbody() const;
    // World bounds of the shape; without one, the Transform's position.
    AABB GetBounds() const;
    physicskit::Shape* GetShape() const { return m_Shape; }
    const PPtr<PhysicMaterial>& GetMaterial() const { return m_Material; }

    void CreateIfActive();
    void Recreate();
    virtual void CleanupShape();
    // Creates the shape, attaching it to a body other than `ignore`.
    virtual void CreateShape(const Rigidbody* ignore) = 0;
    virtual void OnTransformChanged(uint32_t mask);
    void OnLayersChanged();

    bool IgnoresCollider(const Collider& other) const;
    // The world pose the collider's shape sits at.
    virtual void GetGlobalPose(Vector3f& position, Quaternionf& rotation) const;

    static void RegisterMessages();

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // The Transform's scale changed: the shape's geometry follows it.
    virtual void ScaleChanged() {}
    void Create(const physicskit::Geometry& geometry, const Rigidbody* ignore);
    void SetStaticActorPose();
    bool ComputeLocalPose(const Rigidbody& body, physicskit::Pose& pose) const;
    void ApplyShapeFlags();
    void WriteFilterData();
    bool IsActiveAndEnabled() const;

    PPtr<PhysicMaterial> m_Material;
    physicskit::Shape* m_Shape = nullptr;
    std::unique_ptr<physicskit::Actor> m_StaticActor;
    bool m_IsTrigger = false;
    bool m_Enabled = true;
    std::vector<Collider*> m_IgnoredColliders;
    float m_ContactOffset = 0.0f;
};

Rigidbody* FindAttachedRigidbody(const Kovex::GameObject& gameObject, const Rigidbody* ignore);

class BoxCollider : public Collider
{
public:
    static constexpr int kClassID = kClassBoxCollider;
    explicit BoxCollider(MemLabel label) : Collider(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "BoxCollider"; }

    void Reset() override;
    void ResetToContextDefaults() override;
    void CreateShape(const Rigidbody* ignore) override;
    void GetGlobalPose(Vector3f& position, Quaternionf& rotation) const override;

    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // |size x lossy scale| / 2 per axis, never below the float epsilon.
    Vector3f GetScaledHalfExtents() const;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    void ScaleChanged() override;

private:
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Size{1.0f, 1.0f, 1.0f};
};

class MeshCollider : public Collider
{
public:
    static constexpr int kClassID = kClassMeshCollider;
    explicit MeshCollider(MemLabel label) : Collider(label) {}
    ~MeshCollider() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshCollider"; }

    void Reset() override;
    // Data read over a live collider: a changed convexity or mesh makes its
    // shape again before the base's after-load.
    void AwakeAfterLoad(int mode) override;
    void CreateShape(const Rigidbody* ignore) override;
    void CleanupShape() override;
    void OnTransformChanged(uint32_t mask) override;
    void SetIsTrigger(bool trigger) override;
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    const std::string& GetDeferredError() const { return m_DeferredError; }
    // Whether the shape uses its Mesh's shared kit mesh rather than one
    // cooked for this collider's scale.
    bool UsesSharedKitMesh() const { return m_SharedKitMesh; }
    // "OnDidModifyMesh": the next assignment of the mesh makes the shape again.
    void MarkMeshChanged() { m_MeshChanged = true; }
    bool IsMeshChanged() const { return m_MeshChanged; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    void ScaleChanged() override;

private:
    struct KitMesh
    {
        void* mesh = nullptr;
        physicskit::Vec3 scale{1, 1, 1};
        bool shared = true;
    };
    // The kit mesh for the Transform's current scale; false when the mesh
    // cannot make one.
    bool GetKitMesh(KitMesh& out);
    physicskit::Geometry GeometryOf(const KitMesh& kitMesh) const;
    void ReleaseOwnKitMesh();
    void UnlinkFromMesh();
    void QueueError(const char* message);

    bool m_Convex = false;
    PPtr<Mesh> m_Mesh;
    int32_t m_LastMeshID = 0;
    int32_t m_LinkedMeshID = 0; // the Mesh whose users list holds this collider
    std::string m_DeferredError;
    bool m_MeshChanged = true;
    bool m_SharedKitMesh = true;
    void* m_OwnKitMesh = nullptr; // cooked for this collider, released with the shape
    // The Transform's scale and skew the shape's mesh was made for: a turn
    // under a stretched parent changes it without changing any scale.
    float m_MadeForScale[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};
