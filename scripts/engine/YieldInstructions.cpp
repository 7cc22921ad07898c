// The objects a coroutine yields, whose layouts the engine reads (the
// coroutine record and the asynchronous operation in their first field, the
// delay of WaitForSeconds as its float), and SetupCoroutine, through which
// the engine starts a coroutine by method name.
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Coroutine.bindings.h"
#include "scripts/engine/SetupCoroutine.bindings.h"
#include "scripts/engine/WaitForEndOfFrame.bindings.h"
#include "scripts/engine/WaitForFixedUpdate.bindings.h"
#include "scripts/engine/WaitForSeconds.bindings.h"
#include "scripts/engine/YieldInstruction.bindings.h"

namespace KovexEngine
{
#include "scripts/engine/AsyncOperation.bindings.inc"
#include "scripts/engine/Coroutine.bindings.inc"
#include "scripts/engine/SetupCoroutine.bindings.inc"
#include "scripts/engine/WaitForEndOfFrame.bindings.inc"
#include "scripts/engine/WaitForFixedUpdate.bindings.inc"
#include "scripts/engine/WaitForSeconds.bindings.inc"
#include "scripts/engine/YieldInstruction.bindings.inc"

void WaitForSeconds_ctor(WaitForSeconds* self, float seconds, const ZarvikMethod*)
{
    self->m_Seconds = seconds;
}

// The named method of the behaviour's own class, found by reflection with
// instance, public and non-public binding (flags 308), called with the
// value as its one argument, or with none for a null value.
ZarvikObject* SetupCoroutine_InvokeMember(ZarvikObject*, ZarvikObject* behaviour, ZarvikString* name,
                                          ZarvikObject* value, const ZarvikMethod*)
{
    zarvik::NullCheck(behaviour);
    const std::string text = zarvik::Utf8Of(name);
    const ZarvikMethod* method =
        zarvik_class_get_method_from_name(behaviour->klass, text.c_str(), value != nullptr ? 1 : 0);
    if (method == nullptr || !zarvik_method_is_instance(method))
    {
        const std::string message = "Method '" + text + "' not found.";
        ZarvikRaiseException(zarvik_get_exception_missing_method(message.c_str()));
    }
    // A value-type parameter receives the address of the boxed value.
    void* argument = value;
    if (value != nullptr && zarvik_class_is_valuetype(zarvik_class_from_type(zarvik_method_get_param(method, 0))))
        argument = zarvik_object_unbox(value);
    void* arguments[1] = {argument};
    ZarvikException* thrown = nullptr;
    ZarvikObject* result = zarvik_runtime_invoke(method, behaviour, value != nullptr ? arguments : nullptr, &thrown);
    if (thrown != nullptr)
        ZarvikRaiseException(thrown);
    return result;
}

void RegisterYieldInstructions(ZarvikImage* image)
{
    DeclareYieldInstructionClass(image);
    DeclareCoroutineClass(image);
    DeclareWaitForSecondsClass(image);
    RegisterWaitForSecondsMethods();
    DeclareWaitForFixedUpdateClass(image);
    DeclareWaitForEndOfFrameClass(image);
    DeclareAsyncOperationClass(image);
    DeclareSetupCoroutineClass(image);
}
}
