#include "Runtime/Objects/Standins/PhysicsStandins.h"

#include "Runtime/Objects/Standins/RenderingStandins.h"

namespace
{
IPhysics* g_Physics;
}

void Collider::Reset()
{
    Kovex::Component::Reset();
    m_FittedMesh = 0;
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (MeshFilter* filter = dynamic_cast<MeshFilter*>(gameObject->QueryComponentDerivedFrom(kClassMeshFilter)))
        m_FittedMesh = filter->GetSharedMeshInstanceID();
}

IPhysics* GetIPhysics()
{
    return g_Physics;
}

void SetIPhysics(IPhysics* physics)
{
    g_Physics = physics;
}
