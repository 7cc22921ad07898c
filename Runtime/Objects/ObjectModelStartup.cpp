/*
 * Brings the object model up through a fixed series of calls with optional hooks between them, and
 * takes it down again.
 */
#include "Runtime/Objects/ObjectModelStartup.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageHandler.h"

void InitializeObjectModel(const ObjectModelStartupHooks& hooks)
{
    CreateObjectModelStatics();
    if (hooks.registerClassList != nullptr)
        hooks.registerClassList();
    if (hooks.registerClasses != nullptr)
        hooks.registerClasses();
    Object::InitializeAllClasses();
    CreateMessageHandler();
    CallInitializeClassCallbacks();
    if (hooks.registerMessages != nullptr)
        hooks.registerMessages();
    CallPostInitializeClassCallbacks();
    BuildMessageHandler();
    InitializeGlobalManagerClassIDs();
}

// Cleanup callbacks come first, while the message handler and class registry still exist; the
// statics, created first, go last.
void CleanupObjectModel()
{
    CallCleanupClassCallbacks();
    DestroyMessageHandler();
    ClearClassRegistry();
    DestroyObjectModelStatics();
}
