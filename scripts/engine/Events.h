// KovexEngine.Events: serialized events. A persistent call is a record in
// scene data (target, method name, argument mode, cached argument) bound by
// reflection over the target's class at the first invoke; runtime listeners
// are added by code. Invoking walks a snapshot of the persistent calls and
// then the runtime ones, rebuilt only when a list changed.
//
// The generic families (ScriptAction<T...>, InvokableCall<T...>,
// ScriptEvent<T...>, CachedInvokableCall<T>) share one implementation over
// boxed values: each object carries the classes of its type arguments.
#pragma once

#include <cstdint>

#include "scripts/engine/Object.h"

namespace KovexEngine
{
enum class PersistentListenerMode : int32_t
{
    EventDefined = 0,
    Void = 1,
    Object = 2,
    Int = 3,
    Float = 4,
    String = 5,
    Bool = 6,
};

enum class ScriptEventCallState : int32_t
{
    Off = 0,
    On = 1,
    OnByDefault = 2,
};

inline constexpr int kMaxEventArguments = 4;

struct ArgumentCache : ZarvikObject
{
    Object* m_ObjectArgument;
    ZarvikString* m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument;
    float m_FloatArgument;
    ZarvikString* m_StringArgument;
    bool m_BoolArgument;
    static inline ZarvikClass* zarvik_class;
};

struct PersistentCall : ZarvikObject
{
    Object* m_Target;
    ZarvikString* m_MethodName;
    int32_t m_Mode;
    ArgumentCache* m_Arguments;
    int32_t m_CallState;
    static inline ZarvikClass* zarvik_class;
};

// m_Calls: PersistentCall[] in list order.
struct PersistentCallGroup : ZarvikObject
{
    ZarvikArray* m_Calls;
    static inline ZarvikClass* zarvik_class;
};

// The delegates: ScriptAction takes nothing; ScriptAction`1..`4 take their
// arguments boxed in an object[] when called through InvokeBoxed.
struct ScriptAction : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};
template <int N>
struct ScriptActionOf : ZarvikDelegate
{
    static inline ZarvikClass* zarvik_class;
};

struct BaseInvokableCall : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct InvokableCall : BaseInvokableCall
{
    ZarvikDelegate* Delegate;
    static inline ZarvikClass* zarvik_class;
};

// InvokableCall<T1..Tn>: the delegate and the classes of T1..Tn.
struct GenericInvokableCall : BaseInvokableCall
{
    ZarvikDelegate* Delegate;
    ZarvikClass* m_ArgumentClasses[kMaxEventArguments];
    int32_t m_ArgumentCount;
};
template <int N>
struct InvokableCallOf : GenericInvokableCall
{
    static inline ZarvikClass* zarvik_class;
};

// CachedInvokableCall<T>: an InvokableCall<T> that always passes m_Arg1[0].
struct CachedInvokableCall : GenericInvokableCall
{
    ZarvikArray* m_Arg1;
    static inline ZarvikClass* zarvik_class;
};

// Each list is an object[] of BaseInvokableCall with its count.
struct InvokableCallList : ZarvikObject
{
    ZarvikArray* m_PersistentCalls;
    ZarvikArray* m_RuntimeCalls;
    ZarvikArray* m_ExecutingCalls;
    int32_t m_PersistentCount;
    int32_t m_RuntimeCount;
    int32_t m_ExecutingCount;
    bool m_NeedsUpdate;
    static inline ZarvikClass* zarvik_class;
};

struct ScriptEventBase : ZarvikObject
{
    InvokableCallList* m_Calls;
    PersistentCallGroup* m_PersistentCalls;
    ZarvikString* m_TypeName;
    bool m_CallsDirty;
    static inline ZarvikClass* zarvik_class;
};

struct ScriptEvent : ScriptEventBase
{
    ZarvikArray* m_InvokeArray;
    static inline ZarvikClass* zarvik_class;
};

// ScriptEvent<T0..Tn>: the reused argument array and the classes of T0..Tn.
struct GenericScriptEvent : ScriptEventBase
{
    ZarvikArray* m_InvokeArray;
    ZarvikClass* m_ArgumentClasses[kMaxEventArguments];
    int32_t m_ArgumentCount;
};
template <int N>
struct ScriptEventOf : GenericScriptEvent
{
    static inline ZarvikClass* zarvik_class;
};

// ArgumentCache and PersistentCall.
ArgumentCache* NewArgumentCache();
PersistentCall* NewPersistentCall();
BaseInvokableCall* PersistentCall_GetRuntimeCall(PersistentCall* self, ScriptEventBase* theEvent, const ZarvikMethod*);
BaseInvokableCall* PersistentCall_GetObjectCall(ZarvikObject*, Object* target, const ZarvikMethod* method,
                                                ArgumentCache* arguments, const ZarvikMethod*);
PersistentCallGroup* NewPersistentCallGroup();
void PersistentCallGroup_Add(PersistentCallGroup* self, PersistentCall* call);
void PersistentCallGroup_Initialize(PersistentCallGroup* self, InvokableCallList* list, ScriptEventBase* theEvent,
                                    const ZarvikMethod*);

// The class named by an assembly-qualified type name, after the engine
// assembly's rule (a name without an assembly part is tried in the engine
// assembly first, then as given); KovexEngine.Object when none is found.
ZarvikClass* ResolveObjectArgumentClass(ZarvikString* typeName);

// Calls.
void BaseInvokableCall_ThrowOnInvalidArg(ZarvikObject* argument, ZarvikClass* expected);
bool BaseInvokableCall_Find(BaseInvokableCall* self, ZarvikObject* targetObj, const ZarvikMethod* method,
                            const ZarvikMethod*);
InvokableCall* NewInvokableCall(ZarvikObject* target, const ZarvikMethod* function);
InvokableCall* NewInvokableCallFromAction(ScriptAction* action);
GenericInvokableCall* NewGenericInvokableCall(ZarvikObject* target, const ZarvikMethod* function,
                                              const ZarvikClass* const* argumentClasses, int32_t count);
GenericInvokableCall* NewGenericInvokableCallFromAction(ZarvikDelegate* action,
                                                        const ZarvikClass* const* argumentClasses, int32_t count);
CachedInvokableCall* NewCachedInvokableCall(Object* target, const ZarvikMethod* function, ZarvikClass* argumentClass,
                                            ZarvikObject* boxedArgument);

// The call list.
InvokableCallList* NewInvokableCallList();
void InvokableCallList_AddPersistentInvokableCall(InvokableCallList* self, BaseInvokableCall* call,
                                                  const ZarvikMethod*);
void InvokableCallList_AddListener(InvokableCallList* self, BaseInvokableCall* call, const ZarvikMethod*);
void InvokableCallList_RemoveListener(InvokableCallList* self, ZarvikObject* targetObj, const ZarvikMethod* method,
                                      const ZarvikMethod*);
void InvokableCallList_ClearPersistent(InvokableCallList* self, const ZarvikMethod*);
void InvokableCallList_Invoke(InvokableCallList* self, ZarvikArray* parameters, const ZarvikMethod*);

// The event base.
const ZarvikMethod* ScriptEventBase_FindMethod(ScriptEventBase* self, PersistentCall* call, const ZarvikMethod*);
const ZarvikMethod* ScriptEventBase_FindMethodByMode(ScriptEventBase* self, ZarvikString* name, ZarvikObject* listener,
                                                     int32_t mode, ZarvikClass* argumentClass, const ZarvikMethod*);
void ScriptEventBase_RemoveListener(ScriptEventBase* self, ZarvikObject* targetObj, const ZarvikMethod* method,
                                    const ZarvikMethod*);
// The instance method of obj's class (or a base below System.Object) named
// functionName whose parameters are exactly argumentClasses and which
// returns nothing; null when there is none.
const ZarvikMethod* ScriptEventBase_GetValidMethodInfo(ZarvikObject* obj, ZarvikString* functionName,
                                                       const ZarvikClass* const* argumentClasses, int32_t count);

ScriptEvent* NewScriptEvent();

// ScriptEvent<T0..Tn> over the given argument classes (n = count, 1..4).
GenericScriptEvent* NewGenericScriptEvent(const ZarvikClass* const* argumentClasses, int32_t count);
// What `new` runs for a named event class derived from ScriptEvent<T0..Tn>
// (a stored one, also when the serializer makes it): the argument array
// and classes, then the base's; its type name is the derived class's.
void GenericScriptEvent_ctor(GenericScriptEvent* self, const ZarvikClass* const* argumentClasses, int32_t count);
void GenericScriptEvent_AddListener(GenericScriptEvent* self, ZarvikDelegate* call, const ZarvikMethod*);
void GenericScriptEvent_RemoveListener(GenericScriptEvent* self, ZarvikDelegate* call, const ZarvikMethod*);
// Invoke with the arguments (value types boxed), stored in m_InvokeArray.
void GenericScriptEvent_Invoke(GenericScriptEvent* self, ZarvikObject* const* arguments, int32_t count);

// A delegate of the given ScriptAction class bound to target and method.
ZarvikDelegate* NewScriptActionDelegate(ZarvikClass* delegateClass, ZarvikObject* target, const ZarvikMethod* method);
template <int N>
ZarvikClass* ScriptActionClass()
{
    return ScriptActionOf<N>::zarvik_class;
}

void RegisterEvents(ZarvikImage* image);
}

#include "scripts/engine/ArgumentCache.bindings.h"
#include "scripts/engine/BaseInvokableCall.bindings.h"
#include "scripts/engine/CachedInvokableCallOf1.bindings.h"
#include "scripts/engine/InvokableCall.bindings.h"
#include "scripts/engine/InvokableCallList.bindings.h"
#include "scripts/engine/InvokableCallOf1.bindings.h"
#include "scripts/engine/InvokableCallOf2.bindings.h"
#include "scripts/engine/InvokableCallOf3.bindings.h"
#include "scripts/engine/InvokableCallOf4.bindings.h"
#include "scripts/engine/PersistentCall.bindings.h"
#include "scripts/engine/PersistentCallGroup.bindings.h"
#include "scripts/engine/ScriptAction.bindings.h"
#include "scripts/engine/ScriptActionOf1.bindings.h"
#include "scripts/engine/ScriptActionOf2.bindings.h"
#include "scripts/engine/ScriptActionOf3.bindings.h"
#include "scripts/engine/ScriptActionOf4.bindings.h"
#include "scripts/engine/ScriptEvent.bindings.h"
#include "scripts/engine/ScriptEventBase.bindings.h"
#include "scripts/engine/ScriptEventOf1.bindings.h"
#include "scripts/engine/ScriptEventOf2.bindings.h"
#include "scripts/engine/ScriptEventOf3.bindings.h"
#include "scripts/engine/ScriptEventOf4.bindings.h"
