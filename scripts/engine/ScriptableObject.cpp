#include "scripts/engine/ScriptableObject.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
#include "scripts/engine/ScriptableObject.bindings.inc"
}
