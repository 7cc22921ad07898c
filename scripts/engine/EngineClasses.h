// The engine assembly's smaller classes whose layouts the engine reads or
// whose names it looks up: yield instructions, asynchronous operations,
// script objects, the engine's exception, tracked references and the
// attribute classes.
#pragma once

#include <functional>

#include "platform/zarvik/DateTime.h"
#include "scripts/engine/Object.h"

namespace KovexEngine
{
struct YieldInstruction : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

struct WaitForSeconds : ZarvikObject
{
    float m_Seconds;
    static inline ZarvikClass* zarvik_class;
};

struct AsyncOperation : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

struct ScriptableObject : Object
{
    static inline ZarvikClass* zarvik_class;
};

// ISerializationCallbackReceiver: the interface stored records implement to
// hear their storing and loading.
struct ISerializationCallbackReceiver : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};

// KovexException: the engine's own exception (result code 0x80004003).
struct KovexException : ZarvikException
{
    static inline ZarvikClass* zarvik_class;
};
inline constexpr uint32_t kKovexExceptionHResult = 0x80004003u;

// A new KovexException with the message, as `new KovexException(message)`.
KovexException* NewKovexException(const char* message);

// TrackedReference: a native pointer without an instance ID; only
// m_Pointer crosses to native code. Equal when the pointers are (a zero
// pointer equals null).
struct TrackedReference : ZarvikObject
{
    void* m_Pointer;
    static inline ZarvikClass* zarvik_class;
};

// The default value of an optional API parameter, as text.
struct DefaultValueAttribute : ZarvikObject
{
    ZarvikObject* DefaultValue;
    static inline ZarvikClass* zarvik_class;
};

// SystemClock's epoch (its table, SystemClock.bindings, has its members).
zarvik::DateTime SystemClock_Epoch();

// The attributes the engine and the serializer ask for.
struct RequireComponent : ZarvikObject
{
    ZarvikObject* m_Type0;
    ZarvikObject* m_Type1;
    ZarvikObject* m_Type2;
    static inline ZarvikClass* zarvik_class;
};

struct GUITargetAttribute : ZarvikObject
{
    int32_t m_DisplayMask;
    static inline ZarvikClass* zarvik_class;
};

// Where a component class is listed in the component menu.
struct ComponentMenu : ZarvikObject
{
    ZarvikString* m_MenuPath;
    int32_t m_Order;
    static inline ZarvikClass* zarvik_class;
};

// The inspector's help text of a stored field.
struct TooltipAttribute : ZarvikObject
{
    ZarvikString* tooltip;
    static inline ZarvikClass* zarvik_class;
};

// The bounds the inspector keeps a stored number field between.
struct RangeAttribute : ZarvikObject
{
    float min;
    float max;
    static inline ZarvikClass* zarvik_class;
};

struct FormerlySerializedAsAttribute : ZarvikObject
{
    ZarvikString* m_oldName;
    static inline ZarvikClass* zarvik_class;
};

// System.ObsoleteAttribute: a member or type kept for older scripts, with
// the message that names what replaces it.
struct ObsoleteAttribute : ZarvikObject
{
    ZarvikString* _message;
    static inline ZarvikClass* zarvik_class;
};

struct AttributeClasses
{
    ZarvikClass *requireComponent, *disallowMultipleComponent, *executeInEditMode, *guiTarget;
    ZarvikClass *serializeField, *hideInInspector, *serializePrivateVariables, *formerlySerializedAs;
    ZarvikClass *rpc, *sharedBetweenAnimators, *obsolete, *componentMenu, *tooltip, *range;
};
const AttributeClasses& GetAttributeClasses();

// Attribute records for script classes (ClassDef's attribute with init).
std::function<void(ZarvikObject*)> RequireComponentInit(ZarvikClass* type0, ZarvikClass* type1 = nullptr,
                                                        ZarvikClass* type2 = nullptr);
std::function<void(ZarvikObject*)> GUITargetInit(int32_t displayMask);
std::function<void(ZarvikObject*)> FormerlySerializedAsInit(const char* oldName);
std::function<void(ZarvikObject*)> ObsoleteInit(const char* message);
std::function<void(ZarvikObject*)> ComponentMenuInit(const char* menuPath, int32_t order = 0);
std::function<void(ZarvikObject*)> TooltipInit(const char* tooltip);
std::function<void(ZarvikObject*)> RangeInit(float min, float max);

// StackTraceUtility (its table, StackTraceUtility.bindings, has its members):
// frames of a captured stack, formatted (innermost first).
ZarvikString* StackTraceUtility_ExtractFormattedStackTrace(const ZarvikStackFrame* frames, size_t count);

void RegisterYieldInstructions(ZarvikImage* image);
void RegisterScriptObjects(ZarvikImage* image);
void RegisterKovexException(ZarvikImage* image);
void RegisterAttributes(ZarvikImage* image);
void RegisterStackTraceUtility(ZarvikImage* image);
void RegisterTrackedReference(ZarvikImage* image);
void RegisterSystemClock(ZarvikImage* image);
}

// The members of the classes above that have .bindings tables.
#include "scripts/engine/AsyncOperation.bindings.h"
#include "scripts/engine/AttributeHelperEngine.bindings.h"
#include "scripts/engine/ComponentMenu.bindings.h"
#include "scripts/engine/DefaultValueAttribute.bindings.h"
#include "scripts/engine/FormerlySerializedAsAttribute.bindings.h"
#include "scripts/engine/GUITargetAttribute.bindings.h"
#include "scripts/engine/ISerializationCallbackReceiver.bindings.h"
#include "scripts/engine/KovexException.bindings.h"
#include "scripts/engine/ObsoleteAttribute.bindings.h"
#include "scripts/engine/RangeAttribute.bindings.h"
#include "scripts/engine/RequireComponent.bindings.h"
#include "scripts/engine/StackTraceUtility.bindings.h"
#include "scripts/engine/SystemClock.bindings.h"
#include "scripts/engine/TooltipAttribute.bindings.h"
#include "scripts/engine/TrackedReference.bindings.h"
