#include "scripts/engine/KovexEngineAssembly.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Network.h"
#include "scripts/engine/Transform.h"

namespace KovexEngine
{
namespace
{
void UnhandledExceptionHandler_RegisterUECatcher(ZarvikObject*, const ZarvikMethod*) {}

// Classes before the methods that name them: the object hierarchy first,
// then the members that refer across it.
ZarvikImage* Register()
{
    ZarvikImage* image = zarvik::register_image("KovexEngine.dll");
    RegisterVector3(image);
    RegisterQuaternion(image);
    RegisterMatrix4x4(image);
    RegisterObject(image);
    DeclareComponentAndGameObject(image);
    DeclareBehaviours(image);
    DeclareTransform(image);
    RegisterComponentAndGameObjectMethods();
    RegisterTransform(image);
    RegisterYieldInstructions(image);
    RegisterCoroutineMembers();
    RegisterScriptObjects(image);
    RegisterKovexException(image);
    RegisterAttributes(image);
    RegisterStackTraceUtility(image);
    RegisterTrackedReference(image);
    RegisterSystemClock(image);
    RegisterNetworkTypes(image);
    // The engine registers its catcher at start-up; the handler that turns
    // the domain's unhandled exceptions into log entries comes with the
    // logging classes.
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "UnhandledExceptionHandler")
        .flags(kZarvikClassSealed | kZarvikClassAbstract)
        .static_method<&UnhandledExceptionHandler_RegisterUECatcher>("RegisterUECatcher")
        .done();
    return image;
}
}

ZarvikImage* RegisterKovexEngineAssembly()
{
    static ZarvikImage* image = Register();
    return image;
}
}
