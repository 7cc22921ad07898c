#include "scripts/engine/Behaviour.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"

namespace KovexEngine
{
namespace
{
#define MONO_KEY(name, args) "KovexEngine.MonoBehaviour::" name "(" args ")"
KOVEX_ICALL(kGetEnabled, "KovexEngine.Behaviour::get_enabled()", bool (*)(Behaviour*));
KOVEX_ICALL(kSetEnabled, "KovexEngine.Behaviour::set_enabled(System.Boolean)", void (*)(Behaviour*, bool));
KOVEX_ICALL(kIsActiveAndEnabled, "KovexEngine.Behaviour::get_isActiveAndEnabled()", bool (*)(Behaviour*));
KOVEX_ICALL(kInvoke, MONO_KEY("Invoke", "System.String,System.Single"), void (*)(MonoBehaviour*, ZarvikString*, float));
KOVEX_ICALL(kInvokeRepeating, MONO_KEY("InvokeRepeating", "System.String,System.Single,System.Single"),
            void (*)(MonoBehaviour*, ZarvikString*, float, float));
KOVEX_ICALL(kCancelInvokeAll, MONO_KEY("Internal_CancelInvokeAll", ""), void (*)(MonoBehaviour*));
KOVEX_ICALL(kCancelInvoke, MONO_KEY("CancelInvoke", "System.String"), void (*)(MonoBehaviour*, ZarvikString*));
KOVEX_ICALL(kIsInvokingAll, MONO_KEY("Internal_IsInvokingAll", ""), bool (*)(MonoBehaviour*));
KOVEX_ICALL(kIsInvoking, MONO_KEY("IsInvoking", "System.String"), bool (*)(MonoBehaviour*, ZarvikString*));
KOVEX_ICALL(kStartCoroutineAuto, MONO_KEY("StartCoroutine_Auto", "System.Collections.IEnumerator"),
            Coroutine* (*)(MonoBehaviour*, ZarvikObject*));
KOVEX_ICALL(kStartCoroutine, MONO_KEY("StartCoroutine", "System.String,System.Object"),
            Coroutine* (*)(MonoBehaviour*, ZarvikString*, ZarvikObject*));
KOVEX_ICALL(kStopCoroutine, MONO_KEY("StopCoroutine", "System.String"), void (*)(MonoBehaviour*, ZarvikString*));
KOVEX_ICALL(kStopCoroutineViaEnumerator, MONO_KEY("StopCoroutineViaEnumerator_Auto", "System.Collections.IEnumerator"),
            void (*)(MonoBehaviour*, ZarvikObject*));
KOVEX_ICALL(kStopCoroutineAuto, MONO_KEY("StopCoroutine_Auto", "KovexEngine.Coroutine"),
            void (*)(MonoBehaviour*, Coroutine*));
KOVEX_ICALL(kStopAllCoroutines, MONO_KEY("StopAllCoroutines", ""), void (*)(MonoBehaviour*));
KOVEX_ICALL(kGetUseGUILayout, MONO_KEY("get_useGUILayout", ""), bool (*)(MonoBehaviour*));
KOVEX_ICALL(kSetUseGUILayout, MONO_KEY("set_useGUILayout", "System.Boolean"), void (*)(MonoBehaviour*, bool));
#undef MONO_KEY

void Behaviour_ctor(Behaviour*, const ZarvikMethod*) {}

Coroutine* MonoBehaviour_StartCoroutineNamed(MonoBehaviour* self, ZarvikString* name, const ZarvikMethod*)
{
    return kStartCoroutine.Get()(self, name, nullptr);
}
}

bool Behaviour_get_enabled(Behaviour* self, const ZarvikMethod*)
{
    return kGetEnabled.Get()(self);
}

void Behaviour_set_enabled(Behaviour* self, bool value, const ZarvikMethod*)
{
    kSetEnabled.Get()(self, value);
}

bool Behaviour_get_isActiveAndEnabled(Behaviour* self, const ZarvikMethod*)
{
    return kIsActiveAndEnabled.Get()(self);
}

void MonoBehaviour_ctor(MonoBehaviour*, const ZarvikMethod*) {}

void MonoBehaviour_Invoke(MonoBehaviour* self, ZarvikString* name, float time, const ZarvikMethod*)
{
    kInvoke.Get()(self, name, time);
}

void MonoBehaviour_InvokeRepeating(MonoBehaviour* self, ZarvikString* name, float time, float repeatRate,
                                   const ZarvikMethod*)
{
    kInvokeRepeating.Get()(self, name, time, repeatRate);
}

void MonoBehaviour_CancelInvokeAll(MonoBehaviour* self, const ZarvikMethod*)
{
    kCancelInvokeAll.Get()(self);
}

void MonoBehaviour_CancelInvoke(MonoBehaviour* self, ZarvikString* name, const ZarvikMethod*)
{
    kCancelInvoke.Get()(self, name);
}

bool MonoBehaviour_IsInvokingAll(MonoBehaviour* self, const ZarvikMethod*)
{
    return kIsInvokingAll.Get()(self);
}

bool MonoBehaviour_IsInvoking(MonoBehaviour* self, ZarvikString* name, const ZarvikMethod*)
{
    return kIsInvoking.Get()(self, name);
}

Coroutine* MonoBehaviour_StartCoroutine(MonoBehaviour* self, ZarvikObject* enumerator, const ZarvikMethod*)
{
    return kStartCoroutineAuto.Get()(self, enumerator);
}

Coroutine* MonoBehaviour_StartCoroutineByName(MonoBehaviour* self, ZarvikString* name, ZarvikObject* value,
                                              const ZarvikMethod*)
{
    return kStartCoroutine.Get()(self, name, value);
}

void MonoBehaviour_StopCoroutineByName(MonoBehaviour* self, ZarvikString* name, const ZarvikMethod*)
{
    kStopCoroutine.Get()(self, name);
}

void MonoBehaviour_StopCoroutineEnumerator(MonoBehaviour* self, ZarvikObject* enumerator, const ZarvikMethod*)
{
    kStopCoroutineViaEnumerator.Get()(self, enumerator);
}

void MonoBehaviour_StopCoroutine(MonoBehaviour* self, Coroutine* coroutine, const ZarvikMethod*)
{
    kStopCoroutineAuto.Get()(self, coroutine);
}

void MonoBehaviour_StopAllCoroutines(MonoBehaviour* self, const ZarvikMethod*)
{
    kStopAllCoroutines.Get()(self);
}

bool MonoBehaviour_get_useGUILayout(MonoBehaviour* self, const ZarvikMethod*)
{
    return kGetUseGUILayout.Get()(self);
}

void MonoBehaviour_set_useGUILayout(MonoBehaviour* self, bool value, const ZarvikMethod*)
{
    kSetUseGUILayout.Get()(self, value);
}

void MonoBehaviour_print(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*)
{
    Debug_Log(nullptr, message, nullptr);
}

void DeclareBehaviours(ZarvikImage* image)
{
    zarvik::ClassDef<Behaviour>(image, "KovexEngine", "Behaviour", Component::zarvik_class)
        .method<&Behaviour_ctor>(".ctor")
        .method<&Behaviour_get_enabled>("get_enabled")
        .method<&Behaviour_set_enabled>("set_enabled")
        .method<&Behaviour_get_isActiveAndEnabled>("get_isActiveAndEnabled")
        .done();
    zarvik::ClassDef<MonoBehaviour>(image, "KovexEngine", "MonoBehaviour", Behaviour::zarvik_class)
        .method<&MonoBehaviour_ctor>(".ctor")
        .method<&MonoBehaviour_Invoke>("Invoke")
        .method<&MonoBehaviour_InvokeRepeating>("InvokeRepeating")
        .method<&MonoBehaviour_CancelInvokeAll>("CancelInvoke")
        .method<&MonoBehaviour_CancelInvoke>("CancelInvoke")
        .method<&MonoBehaviour_IsInvokingAll>("IsInvoking")
        .method<&MonoBehaviour_IsInvoking>("IsInvoking")
        .method<&MonoBehaviour_StopCoroutineByName>("StopCoroutine")
        .method<&MonoBehaviour_StopCoroutineEnumerator>("StopCoroutine")
        .method<&MonoBehaviour_StopAllCoroutines>("StopAllCoroutines")
        .static_method<&MonoBehaviour_print>("print")
        .method<&MonoBehaviour_get_useGUILayout>("get_useGUILayout")
        .method<&MonoBehaviour_set_useGUILayout>("set_useGUILayout")
        .done();
}

// The coroutine members name KovexEngine.Coroutine, registered with the
// yield instructions after the behaviours.
void RegisterCoroutineMembers()
{
    zarvik::ClassDef<MonoBehaviour>::more()
        .method<&MonoBehaviour_StartCoroutine>("StartCoroutine")
        .method<&MonoBehaviour_StartCoroutineByName>("StartCoroutine")
        .method<&MonoBehaviour_StartCoroutineNamed>("StartCoroutine")
        .method<&MonoBehaviour_StopCoroutine>("StopCoroutine");
}
}
