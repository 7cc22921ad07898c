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

namespace KovexEngine
{
namespace
{
void YieldInstruction_ctor(ZarvikObject*, const ZarvikMethod*) {}

KOVEX_ICALL(kReleaseCoroutine, "KovexEngine.Coroutine::ReleaseCoroutine()", void (*)(Coroutine*));
KOVEX_ICALL(kAsyncOperationDestroy, "KovexEngine.AsyncOperation::InternalDestroy()", void (*)(AsyncOperation*));

// The native-handle finaliser: the release, then the base finaliser,
// which for System.Object does nothing, so an exception the release raises
// simply goes on.
void Coroutine_Finalize(Coroutine* self, const ZarvikMethod*)
{
    kReleaseCoroutine.Get()(self);
}

void AsyncOperation_Finalize(AsyncOperation* self, const ZarvikMethod*)
{
    kAsyncOperationDestroy.Get()(self);
}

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
}

void RegisterYieldInstructions(ZarvikImage* image)
{
    ZarvikClass* yield = zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "YieldInstruction")
                             .method<&YieldInstruction_ctor>(".ctor")
                             .done();
    zarvik::ClassDef<Coroutine>(image, "KovexEngine", "Coroutine", yield)
        .flags(kZarvikClassSealed)
        .field("m_Ptr", &Coroutine::m_Ptr, kZarvikFieldPrivate)
        .virtual_method<&Coroutine_Finalize>("Finalize")
        .done();
    zarvik::ClassDef<WaitForSeconds>(image, "KovexEngine", "WaitForSeconds", yield)
        .flags(kZarvikClassSealed)
        .field("m_Seconds", &WaitForSeconds::m_Seconds, kZarvikFieldPrivate)
        .method<&WaitForSeconds_ctor>(".ctor")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "WaitForFixedUpdate", yield)
        .flags(kZarvikClassSealed)
        .method<&YieldInstruction_ctor>(".ctor")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "WaitForEndOfFrame", yield)
        .flags(kZarvikClassSealed)
        .method<&YieldInstruction_ctor>(".ctor")
        .done();
    zarvik::ClassDef<AsyncOperation>(image, "KovexEngine", "AsyncOperation", yield)
        .field("m_Ptr", &AsyncOperation::m_Ptr, kZarvikFieldPrivate)
        .virtual_method<&AsyncOperation_Finalize>("Finalize")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "SetupCoroutine")
        .flags(kZarvikClassSealed)
        .static_method<&SetupCoroutine_InvokeMember>("InvokeMember")
        .done();
}
}
