/*
 * Looks up managed classes and methods by name and keeps the results where native code can read
 * them without another lookup. The engine assembly's entries go into one heap record, built on
 * first use; that first use also registers the fill function, so later runs of the fill callbacks
 * rebuild it. The core library's entries go into a structure passed in by the caller, after the
 * callbacks have run, because its engine image is taken from the engine record.
 */
#include "Runtime/Scripting/ScriptingClasses.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
CoreScriptingClasses* g_CoreClasses = nullptr;

// Both lists are globals and so start zeroed, which is why count needs no initialiser.
struct CallbackArray
{
    ScriptingClassesCallback callbacks[kMaxScriptingClassesCallbacks];
    int count;
};
CallbackArray g_FillCallbacks;
CallbackArray g_ClearCallbacks;

void AddCallback(CallbackArray& array, ScriptingClassesCallback callback)
{
    // Slots run from 0 to 63: with count at 63 the callback goes into slot 63 and count becomes
    // 64, and the next one is logged and dropped.
    if (array.count >= kMaxScriptingClassesCallbacks)
    {
        ErrorString("Callback registration failed. Increase kMaxCallback.");
        return;
    }
    array.callbacks[array.count++] = callback;
}

constexpr const char* kEngineAssembly = "KovexEngine.dll";

void ForgetCoreScriptingClasses()
{
    // Deleting null is harmless, so this also works before the first fill. The null left behind
    // makes the next GetCoreScriptingClasses build and register again.
    delete g_CoreClasses;
    g_CoreClasses = nullptr;
}
}

void FillCoreScriptingClasses()
{
    // The new record is global at once: lookups made while it fills see it.
    CoreScriptingClasses* record = new CoreScriptingClasses();
    // The old record is freed only once the global points to the new one. References obtained
    // earlier from GetCoreScriptingClasses dangle after that, so they must be fetched again after
    // a refill.
    CoreScriptingClasses* old = g_CoreClasses;
    g_CoreClasses = record;
    delete old;
    for (const CoreScriptingEntry& entry : GetCoreScriptingEntries())
    {
        // A null methodName selects the class lookup and the klass member pointer; otherwise the
        // method member pointer is used.
        if (entry.methodName == nullptr)
            record->*entry.klass = entry.checked
                                       ? GetScriptingClassChecked(kEngineAssembly, entry.nameSpace, entry.className)
                                       : GetScriptingClass(kEngineAssembly, entry.nameSpace, entry.className);
        else
            record->*entry.method =
                entry.checked
                    ? GetScriptingMethodChecked(kEngineAssembly, entry.nameSpace, entry.className, entry.methodName)
                    : GetScriptingMethod(kEngineAssembly, entry.nameSpace, entry.className, entry.methodName);
    }
    // Looked up separately because the loop above searches only the engine assembly.
    record->multicastDelegate = scripting_class_from_name(scripting_get_corlib(), "System", "MulticastDelegate");
}

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    // Registering does not run the callback, so the first fill is called directly. A record
    // already put in place by SetCoreScriptingClasses skips both steps.
    if (g_CoreClasses == nullptr)
    {
        FillCoreScriptingClasses();
        RegisterCommonScriptingClassesCallbacks(&FillCoreScriptingClasses, &ForgetCoreScriptingClasses);
    }
    return *g_CoreClasses;
}

void SetCoreScriptingClasses(const CoreScriptingClasses& classes)
{
    // An existing record is overwritten in place, so references to it stay valid and see the new
    // values.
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
    // Both halves must match at the same index: (A, X) followed by (A, Y) counts as two pairs, and
    // A then runs twice per refill.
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
    // The count is read again on each pass, so a callback registered by a running callback still
    // runs in this same round.
    for (int i = 0; i < g_FillCallbacks.count; ++i)
        g_FillCallbacks.callbacks[i]();
}

void ClearCommonScriptingClassesCallbacks()
{
    // The record has to go as well: while it exists, GetCoreScriptingClasses does not register its
    // pair again.
    g_FillCallbacks.count = 0;
    g_ClearCallbacks.count = 0;
    ForgetCoreScriptingClasses();
}

void FillCoreLibraryScriptingClasses(CommonScriptingClasses& common)
{
    // Runs before the reset below, so callbacks that look at this structure still find its
    // previous contents.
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
    common.hashtable = find("System.Collections", "Hashtable");
    common.arrayList = find("System.Collections", "ArrayList");
    common.iList = find("System.Collections", "IList");
    common.iDictionary = find("System.Collections", "IDictionary");
    common.dateTime = find("System", "DateTime");
    common.iEnumeratorMoveNext.method =
        GetScriptingMethodChecked(corlib, "System.Collections", "IEnumerator", "MoveNext");
    common.iEnumeratorGetCurrent.method =
        GetScriptingMethodChecked(corlib, "System.Collections", "IEnumerator", "get_Current");
    common.iDisposableDispose.method = GetScriptingMethodChecked(corlib, "System", "IDisposable", "Dispose");
    common.systemEnum = find("System", "Enum");
    // An array class of rank 1, float[], is derived from the element class and stays null if that
    // lookup failed.
    common.floatArray = common.floatClass != nullptr ? scripting_array_class_get(common.floatClass, 1) : nullptr;
}
