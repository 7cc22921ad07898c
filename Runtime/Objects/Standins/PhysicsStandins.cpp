/*
 * Fits a collider on Reset by copying the mesh ID from its GameObject's mesh filter.
 */
#include "Runtime/Objects/Standins/PhysicsStandins.h"

#include "Runtime/Objects/Standins/RenderingStandins.h"

void Collider::Reset()
{
    Kovex::Component::Reset();
    // Cleared first, so no GameObject or filter means 0.
    m_FittedMesh = 0;
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (MeshFilter* filter = dynamic_cast<MeshFilter*>(gameObject->QueryComponentDerivedFrom(kClassMeshFilter)))
        m_FittedMesh = filter->GetSharedMeshInstanceID();
}
