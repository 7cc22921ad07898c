/*
 * Gives the class registry a factory for each 3D physics class, along with the manager class's
 * life-cycle callbacks and the script bindings; a second entry point registers the message
 * handlers.
 */
#include "Runtime/Physics/Dynamics/PhysicsRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsBindings.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"

namespace
{
// Each instantiation is a plain function whose address the registry can take; the label serves
// both the allocation and the constructor, and the creation mode is ignored.
template <class T>
Object* ProducePhysicsObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(T, label)(label);
}

template <class T>
void Provide()
{
    ProvideClassFactory(T::kClassID, &ProducePhysicsObject<T>, static_cast<int>(sizeof(T)));
}
} // namespace

void RegisterPhysicsClasses()
{
    Provide<PhysicsManager>();
    Provide<Rigidbody>();
    Provide<BoxCollider>();
    Provide<MeshCollider>();
    SetClassLifecycleCallbacks(kClassPhysicsManager, &PhysicsManager::InitializeClass, &PhysicsManager::CleanupClass);
    RegisterPhysicsScriptingClasses();
}

void RegisterPhysicsMessages()
{
    Rigidbody::RegisterMessages();
    Collider::RegisterMessages();
}
