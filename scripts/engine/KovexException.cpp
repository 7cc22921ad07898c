// KovexException and the script-object classes the engine looks up by name.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/ScriptableObject.h"

namespace KovexEngine
{
namespace
{
// The fixed literal of the constructor without arguments.
constexpr const char* kDefaultKovexExceptionMessage = "An engine error occurred.";
}

void KovexException_ctor(KovexException* self, const ZarvikMethod*)
{
    self->message = zarvik_string_new(kDefaultKovexExceptionMessage);
    self->hresult = static_cast<int32_t>(kKovexExceptionHResult);
}

void KovexException_ctor_message(KovexException* self, ZarvikString* message, const ZarvikMethod*)
{
    self->message = message;
    self->hresult = static_cast<int32_t>(kKovexExceptionHResult);
}

void KovexException_ctor_inner(KovexException* self, ZarvikString* message, ZarvikException* inner, const ZarvikMethod*)
{
    self->message = message;
    self->inner = inner;
    self->hresult = static_cast<int32_t>(kKovexExceptionHResult);
}

KovexException* NewKovexException(const char* message)
{
    auto* exception = reinterpret_cast<KovexException*>(zarvik_object_new(KovexException::zarvik_class));
    KovexException_ctor_message(exception, zarvik_string_new(message), nullptr);
    return exception;
}

#include "scripts/engine/ISerializationCallbackReceiver.bindings.inc"
#include "scripts/engine/KovexException.bindings.inc"

void RegisterKovexException(ZarvikImage* image)
{
    // Exceptions the engine raises by name get the same code as those made
    // through the constructors.
    DeclareKovexExceptionClass(image);
    RegisterKovexExceptionMethods();
}

void RegisterScriptObjects(ZarvikImage* image)
{
    DeclareScriptableObjectClass(image);
    DeclareISerializationCallbackReceiverClass(image);
}
}
