/*
 * Hooks the 2D physics settings into the object system with a factory, start-up and clean-up
 * callbacks and the scripting classes, while the collider's message handlers go in through a
 * separate call.
 */
#include "Runtime/Physics/Physics2D/Physics2DRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"

namespace
{
Object* ProducePhysics2DSettings(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(Physics2DSettings, label)(label);
}
}

void RegisterPhysics2DClasses()
{
    // The size passed here must stay that of the type the factory builds.
    ProvideClassFactory(kClassPhysics2DSettings, &ProducePhysics2DSettings,
                        static_cast<int>(sizeof(Physics2DSettings)));
    SetClassLifecycleCallbacks(kClassPhysics2DSettings, &Physics2DSettings::InitializeClass,
                               &Physics2DSettings::CleanupClass);
    RegisterPhysics2DScriptingClasses();
}

void RegisterPhysics2DMessages()
{
    Collider2D::RegisterMessages();
}
