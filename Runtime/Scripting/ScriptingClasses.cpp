#include "Runtime/Scripting/ScriptingClasses.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
CoreScriptingClasses* g_CoreClasses = nullptr;

struct CallbackArray
{
    ScriptingClassesCallback callbacks[kMaxScriptingClassesCallbacks];
    int count;
};
CallbackArray g_FillCallbacks;
CallbackArray g_ClearCallbacks;

void AddCallback(CallbackArray& array, ScriptingClassesCallback callback)
{
    if (array.count >= kMaxScriptingClassesCallbacks)
    {
        ErrorString("Callback registration failed. Increase kMaxCallback.");
        return;
    }
    array.callbacks[array.count++] = callback;
}

// The engine assembly's entries the engine uses by name. "optional"
// entries log nothing when absent; the others use the checked lookups.
struct ClassEntry
{
    ScriptingClassPtr CoreScriptingClasses::*member;
    const char* nameSpace;
    const char* name;
    bool optional;
};
struct MethodEntry
{
    ScriptingMethodPtr CoreScriptingClasses::*member;
    const char* nameSpace;
    const char* className;
    const char* method;
    bool optional;
};

constexpr const char* kEngine = "KovexEngine";
constexpr const char* kEngineAssembly = "KovexEngine.dll";

const ClassEntry kClassEntries[] = {
    {&CoreScriptingClasses::animationCurve, kEngine, "AnimationCurve", true},
    {&CoreScriptingClasses::component, kEngine, "Component", false},
    {&CoreScriptingClasses::coroutine, kEngine, "Coroutine", false},
    {&CoreScriptingClasses::asyncOperation, kEngine, "AsyncOperation", false},
    {&CoreScriptingClasses::color, kEngine, "Color", true},
    {&CoreScriptingClasses::color32, kEngine, "Color32", true},
    {&CoreScriptingClasses::bounds, kEngine, "Bounds", true},
    {&CoreScriptingClasses::imageEffectOpaque, kEngine, "ImageEffectOpaque", true},
    {&CoreScriptingClasses::imageEffectTransformsToLDR, kEngine, "ImageEffectTransformsToLDR", true},
    {&CoreScriptingClasses::serializationCallbackReceiver, kEngine, "ISerializationCallbackReceiver", false},
    {&CoreScriptingClasses::layerMask, kEngine, "LayerMask", true},
    {&CoreScriptingClasses::matrix4x4, kEngine, "Matrix4x4", true},
    {&CoreScriptingClasses::monoBehaviour, kEngine, "MonoBehaviour", false},
    {&CoreScriptingClasses::engineObject, kEngine, "Object", false},
    {&CoreScriptingClasses::gradient, kEngine, "Gradient", true},
    {&CoreScriptingClasses::quaternion, kEngine, "Quaternion", true},
    {&CoreScriptingClasses::rect, kEngine, "Rect", true},
    {&CoreScriptingClasses::rectOffset, kEngine, "RectOffset", true},
    {&CoreScriptingClasses::rpc, kEngine, "RPC", false},
    {&CoreScriptingClasses::scriptableObject, kEngine, "ScriptableObject", false},
    {&CoreScriptingClasses::serializeField, kEngine, "SerializeField", true},
    {&CoreScriptingClasses::serializePrivateVariables, kEngine, "SerializePrivateVariables", true},
    {&CoreScriptingClasses::setupCoroutine, kEngine, "SetupCoroutine", false},
    {&CoreScriptingClasses::sharedBetweenAnimatorsAttribute, kEngine, "SharedBetweenAnimatorsAttribute", false},
    {&CoreScriptingClasses::stateMachineBehaviour, kEngine, "StateMachineBehaviour", false},
    {&CoreScriptingClasses::kovexException, kEngine, "KovexException", false},
    {&CoreScriptingClasses::vector2, kEngine, "Vector2", true},
    {&CoreScriptingClasses::vector3, kEngine, "Vector3", true},
    {&CoreScriptingClasses::vector4, kEngine, "Vector4", true},
    {&CoreScriptingClasses::waitForEndOfFrame, kEngine, "WaitForEndOfFrame", false},
    {&CoreScriptingClasses::waitForFixedUpdate, kEngine, "WaitForFixedUpdate", false},
    {&CoreScriptingClasses::waitForSeconds, kEngine, "WaitForSeconds", false},
    {&CoreScriptingClasses::www, kEngine, "WWW", true},
};

const MethodEntry kMethodEntries[] = {
    {&CoreScriptingClasses::getRequiredComponents, kEngine, "AttributeHelperEngine", "GetRequiredComponents", false},
    {&CoreScriptingClasses::getParentTypeDisallowingMultipleInclusion, kEngine, "AttributeHelperEngine",
     "GetParentTypeDisallowingMultipleInclusion", false},
    {&CoreScriptingClasses::onAfterDeserialize, kEngine, "ISerializationCallbackReceiver", "OnAfterDeserialize", true},
    {&CoreScriptingClasses::onBeforeSerialize, kEngine, "ISerializationCallbackReceiver", "OnBeforeSerialize", true},
    {&CoreScriptingClasses::setupCoroutineInvokeMember, kEngine, "SetupCoroutine", "InvokeMember", false},
    {&CoreScriptingClasses::extractStackTrace, kEngine, "StackTraceUtility", "ExtractStackTrace", false},
    {&CoreScriptingClasses::postprocessStacktrace, kEngine, "StackTraceUtility", "PostprocessStacktrace", false},
    {&CoreScriptingClasses::extractStringFromExceptionInternal, kEngine, "StackTraceUtility",
     "ExtractStringFromExceptionInternal", false},
    {&CoreScriptingClasses::setProjectFolder, kEngine, "StackTraceUtility", "SetProjectFolder", false},
    {&CoreScriptingClasses::registerUECatcher, kEngine, "UnhandledExceptionHandler", "RegisterUECatcher", false},
    {&CoreScriptingClasses::callLogCallback, kEngine, "Application", "CallLogCallback", false},
};

void ForgetCoreScriptingClasses()
{
    delete g_CoreClasses;
    g_CoreClasses = nullptr;
}
}

void FillCoreScriptingClasses()
{
    // The new record is global at once: lookups made while it fills see it.
    CoreScriptingClasses* record = new CoreScriptingClasses();
    CoreScriptingClasses* old = g_CoreClasses;
    g_CoreClasses = record;
    delete old;
    for (const ClassEntry& entry : kClassEntries)
        record->*entry.member = entry.optional ? GetScriptingClass(kEngineAssembly, entry.nameSpace, entry.name)
                                               : GetScriptingClassChecked(kEngineAssembly, entry.nameSpace, entry.name);
    for (const MethodEntry& entry : kMethodEntries)
        record->*entry.member =
            entry.optional ? GetScriptingMethod(kEngineAssembly, entry.nameSpace, entry.className, entry.method)
                           : GetScriptingMethodChecked(kEngineAssembly, entry.nameSpace, entry.className, entry.method);
    record->multicastDelegate = scripting_class_from_name(scripting_get_corlib(), "System", "MulticastDelegate");
}

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (g_CoreClasses == nullptr)
    {
        FillCoreScriptingClasses();
        RegisterCommonScriptingClassesCallbacks(&FillCoreScriptingClasses, &ForgetCoreScriptingClasses);
    }
    return *g_CoreClasses;
}

void SetCoreScriptingClasses(const CoreScriptingClasses& classes)
{
    if (g_CoreClasses == nullptr)
        g_CoreClasses = new CoreScriptingClasses();
    *g_CoreClasses = classes;
}

// A module whose bindings are entered at every engine start registers the
// same pair each time: entered once, so that an engine started again and
// again (the shell's tests, a second scene host) neither runs a module's
// fill twice nor fills the lists until a later module's pair is refused.
bool IsRegistered(ScriptingClassesCallback fill, ScriptingClassesCallback clear)
{
    for (int i = 0; i < g_FillCallbacks.count && i < g_ClearCallbacks.count; ++i)
        if (g_FillCallbacks.callbacks[i] == fill && g_ClearCallbacks.callbacks[i] == clear)
            return true;
    return false;
}

void RegisterCommonScriptingClassesCallbacks(ScriptingClassesCallback fill, ScriptingClassesCallback clear)
{
    if (IsRegistered(fill, clear))
        return;
    AddCallback(g_FillCallbacks, fill);
    AddCallback(g_ClearCallbacks, clear);
}

void RunCommonScriptingClassesFillCallbacks()
{
    for (int i = 0; i < g_FillCallbacks.count; ++i)
        g_FillCallbacks.callbacks[i]();
}

void ClearCommonScriptingClassesCallbacks()
{
    g_FillCallbacks.count = 0;
    g_ClearCallbacks.count = 0;
    ForgetCoreScriptingClasses();
}

void FillCoreLibraryScriptingClasses(CommonScriptingClasses& common)
{
    RunCommonScriptingClassesFillCallbacks();
    common = CommonScriptingClasses();
    common.engineImage = scripting_class_get_image(GetCoreScriptingClasses().engineObject);
    const char* corlib = "mscorlib.dll";
    auto find = [corlib](const char* nameSpace, const char* name)
    { return GetScriptingClassChecked(corlib, nameSpace, name); };
    common.iEnumerator = find("System.Collections", "IEnumerator");
    common.systemObject = find("System", "Object");
    common.string = find("System", "String");
    common.int32 = find("System", "Int32");
    common.floatClass = find("System", "Single");
    common.doubleClass = find("System", "Double");
    common.byteClass = find("System", "Byte");
    common.charClass = find("System", "Char");
    common.intPtr = find("System", "IntPtr");
    common.uInt16 = find("System", "UInt16");
    common.uInt32 = find("System", "UInt32");
    common.int16 = find("System", "Int16");
    common.int64 = find("System", "Int64");
    common.boolean = find("System", "Boolean");
    common.multicastDelegate = find("System", "MulticastDelegate");
    // The runtime's class library has no collections or dates yet: these
    // are looked up without a message, so start-up does not log their
    // absence every run.
    auto optional = [corlib](const char* nameSpace, const char* name)
    { return GetScriptingClass(corlib, nameSpace, name); };
    common.hashtable = optional("System.Collections", "Hashtable");
    common.arrayList = optional("System.Collections", "ArrayList");
    common.iList = optional("System.Collections", "IList");
    common.iDictionary = optional("System.Collections", "IDictionary");
    common.dateTime = optional("System", "DateTime");
    common.iEnumeratorMoveNext.method =
        GetScriptingMethodChecked(corlib, "System.Collections", "IEnumerator", "MoveNext");
    common.iEnumeratorGetCurrent.method =
        GetScriptingMethodChecked(corlib, "System.Collections", "IEnumerator", "get_Current");
    common.iDisposableDispose.method = GetScriptingMethodChecked(corlib, "System", "IDisposable", "Dispose");
    common.systemEnum = find("System", "Enum");
    common.floatArray = common.floatClass != nullptr ? scripting_array_class_get(common.floatClass, 1) : nullptr;
}
