#include "scripts/engine/Behaviour.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"

namespace KovexEngine
{
#include "scripts/engine/Behaviour.bindings.inc"
#include "scripts/engine/MonoBehaviour.bindings.inc"

void MonoBehaviour_print(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*)
{
    Debug_Log(nullptr, message, nullptr);
}

void DeclareBehaviours(ZarvikImage* image)
{
    DeclareBehaviourClass(image);
    RegisterBehaviourMethods();
    DeclareMonoBehaviourClass(image);
    RegisterMonoBehaviourMethods();
}

void RegisterCoroutineMembers()
{
    RegisterMonoBehaviourCoroutineMembers();
}
}
