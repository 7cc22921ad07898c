// The per-class record shared by every MonoScript and MonoBehaviour of a
// script class: whether the class can be a script (and why not), and its
// event and engine-message methods, found once with their signatures
// checked. Entries are reference counted; the first reference belongs to
// the scripting manager's table.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

struct SerializationCommandCache;
class Object;

enum ScriptEventSlot
{
    kUpdate = 0,
    kLateUpdate = 1,
    kFixedUpdate = 2,
    kAwake = 3,
    kStart = 4,
    kMain = 5,
    kRenderObject = 6,
    kEnable = 7,
    kDisable = 8,
    kDisableInternal = 9,
    kCoroutineStart = 10,
    kCoroutineMain = 11,
    kRenderImageFilter = 12,
    kDrawGizmos = 13,
    kGUI = 14,
    kValidate = 15,
    kSerializeNetView = 16,
    kNetworkInstantiate = 17,
    kDestroy = 18,
    kAudioFilterRead = 19,
    kDidApplyAnimationProperties = 20,
    kScriptEventSlotCount = 28,
};

enum ScriptType
{
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeClassNotInitialized = -1,
    kScriptTypeNothingDerived = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7,
};

constexpr uint32_t kScriptCacheHashSeed = 0xd00dd00du;

struct MonoScriptCache
{
    MonoScriptCache() = default;
    // An unshared record for one class (no table reference, no methods).
    explicit MonoScriptCache(ScriptingClassPtr scriptClass) : klass(scriptClass) {}
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    ScriptingMethodPtr GetMethod(int slot) const
    {
        return slot >= 0 && static_cast<size_t>(slot) < methods.size() ? methods[slot].method : nullptr;
    }

    std::atomic<int32_t> refCount{1};
    // The first reference, the table's, has not been given up yet.
    std::atomic<bool> tableReference{true};
    ScriptingClassPtr klass = nullptr;
    std::vector<ScriptingMethodHandle> methods;
    int32_t scriptType = kScriptTypeNotInitialized;
    uint32_t nameHash = 0;
    std::string key; // the class key the hash was made from
    bool isStateMachineBehaviour = false;
    bool sharedBetweenAnimators = false;
    std::atomic<SerializationCommandCache*> serializationCommands{nullptr};

    static MonoScriptCache* Acquire(ScriptingClassPtr klass, Object* behaviour);
    static MonoScriptCache* Build(const std::string& key, ScriptingClassPtr klass, Object* behaviour);
    static void Retain(MonoScriptCache* entry);
    static void Release(MonoScriptCache* entry);
};

// "ClassNotFound" for null; else image name, namespace and the name chain
// (outermost first, joined by "+"), separated by ':'.
std::string GetScriptClassKey(ScriptingClassPtr klass);

typedef ScriptingMethodPtr (*ScriptMessageChecker)(ScriptingMethodPtr method, uint8_t flag, ScriptingClassPtr klass,
                                                   Object* behaviour);
void RegisterScriptMessage(int slot, ScriptMessageChecker checker, const char* name);
const char* GetScriptEventSlotName(int slot);
typedef void (*RPCMethodHook)(const char* methodName, uint8_t flag);
void SetRPCMethodHook(RPCMethodHook hook);

bool CheckMessageParameters(ScriptingMethodPtr method, uint8_t flag, ScriptingClassPtr klass,
                            const ScriptingClassPtr* expected, int count, Object* behaviour);
std::string GetScriptTypeErrorText(int code, const char* className);
// The method returns System.Collections.IEnumerator (a coroutine).
bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method);
