// Stand-ins for the 3D collider classes and the physics module interface:
// a collider fits itself to its GameObject's mesh when reset, which is what
// primitive creation relies on. The real physics components replace this
// file.
#pragma once

#include <cstdint>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"

class Collider : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassCollider;
    explicit Collider(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Collider"; }

    // Takes the size of the mesh its GameObject's mesh filter holds.
    void Reset() override;
    // The mesh the collider was last fitted to (0 = none).
    int32_t GetFittedMeshInstanceID() const { return m_FittedMesh; }

private:
    int32_t m_FittedMesh = 0;
};

class BoxCollider : public Collider
{
public:
    static constexpr int kClassID = kClassBoxCollider;
    explicit BoxCollider(MemLabel label) : Collider(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "BoxCollider"; }
};

class MeshCollider : public Collider
{
public:
    static constexpr int kClassID = kClassMeshCollider;
    explicit MeshCollider(MemLabel label) : Collider(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "MeshCollider"; }
};

// What the physics module offers the rest of the engine, reached through
// its module slot (GetIPhysics).
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    virtual void SetCapsuleColliderHeight(Kovex::Component& capsuleCollider, float height) = 0;
};
