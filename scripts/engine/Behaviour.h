// KovexEngine.Behaviour and KovexEngine.MonoBehaviour: the enabled state,
// delayed invocation by name and coroutines, all forwarded to the native
// behaviour. Every script component's class derives from MonoBehaviour.
#pragma once

#include "scripts/engine/Component.h"

namespace KovexEngine
{
struct Behaviour : Component
{
    static inline ZarvikClass* zarvik_class;
};

struct MonoBehaviour : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};

// KovexEngine.Coroutine: the engine's coroutine record in its first field.
struct Coroutine : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

bool Behaviour_get_enabled(Behaviour* self, const ZarvikMethod*);
void Behaviour_set_enabled(Behaviour* self, bool value, const ZarvikMethod*);
bool Behaviour_get_isActiveAndEnabled(Behaviour* self, const ZarvikMethod*);

void MonoBehaviour_ctor(MonoBehaviour* self, const ZarvikMethod*);
void MonoBehaviour_Invoke(MonoBehaviour* self, ZarvikString* name, float time, const ZarvikMethod*);
void MonoBehaviour_InvokeRepeating(MonoBehaviour* self, ZarvikString* name, float time, float repeatRate,
                                   const ZarvikMethod*);
void MonoBehaviour_CancelInvokeAll(MonoBehaviour* self, const ZarvikMethod*);
void MonoBehaviour_CancelInvoke(MonoBehaviour* self, ZarvikString* name, const ZarvikMethod*);
bool MonoBehaviour_IsInvokingAll(MonoBehaviour* self, const ZarvikMethod*);
bool MonoBehaviour_IsInvoking(MonoBehaviour* self, ZarvikString* name, const ZarvikMethod*);
Coroutine* MonoBehaviour_StartCoroutine(MonoBehaviour* self, ZarvikObject* enumerator, const ZarvikMethod*);
Coroutine* MonoBehaviour_StartCoroutineByName(MonoBehaviour* self, ZarvikString* name, ZarvikObject* value,
                                              const ZarvikMethod*);
void MonoBehaviour_StopCoroutineByName(MonoBehaviour* self, ZarvikString* name, const ZarvikMethod*);
void MonoBehaviour_StopCoroutineEnumerator(MonoBehaviour* self, ZarvikObject* enumerator, const ZarvikMethod*);
void MonoBehaviour_StopCoroutine(MonoBehaviour* self, Coroutine* coroutine, const ZarvikMethod*);
void MonoBehaviour_StopAllCoroutines(MonoBehaviour* self, const ZarvikMethod*);
// A script's shorthand for Debug.Log.
void MonoBehaviour_print(ZarvikObject*, ZarvikObject* message, const ZarvikMethod*);
bool MonoBehaviour_get_useGUILayout(MonoBehaviour* self, const ZarvikMethod*);
void MonoBehaviour_set_useGUILayout(MonoBehaviour* self, bool value, const ZarvikMethod*);

void DeclareBehaviours(ZarvikImage* image);
void RegisterCoroutineMembers();
}
