/*
 * Creates a ready-made shape from a row of kPrimitives. CreatePrimitive makes the GameObject with
 * its components, then assigns the mesh, adjusts the collider and sets the material. The mesh has
 * to come before the collider step, because fitting resets the collider against it. Each helper
 * looks its component up on the object and returns quietly when it is absent, so the remaining
 * steps still run.
 */
#include "Runtime/Player/Primitives.h"

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/ObjectUtilities.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/RendererLinks.h"
#include "Runtime/Player/BuiltinResourceManager.h"

namespace
{
// Not registered in this system; its step finds nothing until it is.
constexpr int kClassCapsuleCollider = 136;

// What a collider still needs once the mesh is assigned: nothing, a fixed capsule height, or a
// second reset.
enum ColliderStep
{
    kColliderStepNone,
    kColliderStepCapsuleHeight,
    kColliderStepFitToMesh,
};

struct PrimitiveDescription
{
    const char* name;
    const char* colliderClassName;
    const char* builtinMesh;
    ColliderStep colliderStep;
};

// CreatePrimitive indexes this table with the type number, so the rows must stay in the order of
// PrimitiveType: type 3 picks "Cube". The cylinder shares the capsule's collider and height step.
constexpr PrimitiveDescription kPrimitives[] = {
    {"Sphere", "SphereCollider", "New-Sphere.fbx", kColliderStepNone},
    {"Capsule", "CapsuleCollider", "New-Capsule.fbx", kColliderStepCapsuleHeight},
    {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx", kColliderStepCapsuleHeight},
    {"Cube", "BoxCollider", "Cube.fbx", kColliderStepFitToMesh},
    {"Plane", "MeshCollider", "New-Plane.fbx", kColliderStepFitToMesh},
    {"Quad", "MeshCollider", "Quad.fbx", kColliderStepFitToMesh},
};

void AssignBuiltinMesh(Kovex::GameObject& gameObject, const char* meshName)
{
    Kovex::Component* filter = gameObject.QueryComponentExactClassID(kClassMeshFilter);
    if (filter == nullptr)
        return;
    Object* mesh = GetBuiltinResourceManager().GetResource(kClassMesh, meshName);
    // A mesh that is not found is assigned as ID 0, and the primitive is still completed.
    SetMeshFilterMesh(*filter, mesh != nullptr ? mesh->GetInstanceID() : 0);
}

void RunColliderStep(Kovex::GameObject& gameObject, ColliderStep step)
{
    if (step == kColliderStepCapsuleHeight)
    {
        // Either pointer may be null, and the capsule then keeps the height it was created with.
        Kovex::Component* capsule = gameObject.QueryComponentExactClassID(kClassCapsuleCollider);
        IPhysics* physics = GetIPhysics();
        if (capsule != nullptr && physics != nullptr)
            physics->SetCapsuleColliderHeight(*capsule, 2.0f);
    }
    else if (step == kColliderStepFitToMesh)
    {
        // Reset again now that the mesh is assigned, so the collider fits it.
        if (Kovex::Component* collider = gameObject.QueryComponentDerivedFrom(kClassCollider))
            ResetAndAwake(*collider);
    }
}

void AssignDefaultMaterial(Kovex::GameObject& gameObject)
{
    // The lookup accepts subclasses, which is how it finds the MeshRenderer through the base
    // renderer class.
    Kovex::Component* renderer = gameObject.QueryComponentDerivedFrom(kClassRenderer);
    if (renderer == nullptr)
        return;
    // Slot 0 must exist before the material is written to it; a renderer that already has slots
    // keeps its count.
    if (GetRendererMaterialCount(*renderer) < 1)
        SetRendererMaterialCount(*renderer, 1);
    SetRendererMaterial(*renderer, GetDefaultMaterialInstanceID(), 0);
}
}

Kovex::GameObject* CreatePrimitive(int type)
{
    // This check also guards the table access below, which has no bounds test of its own.
    if (type < kPrimitiveSphere || type > kPrimitiveQuad)
        return nullptr;
    const PrimitiveDescription& primitive = kPrimitives[type];
    Kovex::GameObject* gameObject =
        CreateGameObject(primitive.name, {"MeshFilter", primitive.colliderClassName, "MeshRenderer"});
    if (gameObject == nullptr)
        return nullptr;
    AssignBuiltinMesh(*gameObject, primitive.builtinMesh);
    RunColliderStep(*gameObject, primitive.colliderStep);
    AssignDefaultMaterial(*gameObject);
    return gameObject;
}
