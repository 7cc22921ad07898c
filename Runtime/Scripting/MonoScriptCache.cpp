/*
 * Builds, shares and frees the records that hold a script class's callable methods. Acquire turns
 * the class into a text key, asks the scripting manager for an entry under it and builds one only
 * on a miss. A build classifies the class, gathers its instance methods by name, then fills the
 * event slots and after them the engine-message slots, logging methods whose signature does not
 * fit. A new entry starts with a count of one that stands for the manager's table, so Retain and
 * Release treat that reference apart from those of the holders. The event table and the RPC hook
 * are shared by all builds, and changing them affects only entries built afterwards.
 */
#include "Runtime/Scripting/MonoScriptCache.h"

#include <cstring>
#include <map>

#include "Runtime/Core/Hash/MurmurHash2.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace
{
// A null name marks an unused slot. A null checker selects the default rule in FillEventSlots: no
// parameters, and no coroutine except for Start and Main.
struct EventSlot
{
    const char* name;
    ScriptMessageChecker checker;
};

// Resolves the type names to classes and returns the method if its parameters fit, else null, so
// the result can be stored in a slot directly. The local array limits the list to four names. A
// name that resolves to no class stays null in the array, and that position then accepts only a
// System.Object parameter.
ScriptingMethodPtr CheckWith(ScriptingMethodPtr method, uint8_t flag, ScriptingClassPtr klass, Object* behaviour,
                             std::initializer_list<const char*> names)
{
    ScriptingClassPtr expected[4] = {};
    int count = 0;
    for (const char* name : names)
    {
        // "float[]" and "int" are not engine classes, so they are taken from the manager's common
        // classes instead of being looked up by name.
        ScriptingClassPtr found = std::strcmp(name, "float[]") == 0
                                      ? GetScriptingManager().GetCommonClasses().floatArray
                                      : (std::strcmp(name, "int") == 0 ? GetScriptingManager().GetCommonClasses().int32
                                                                       : FindEngineScriptingClass(name));
        expected[count++] = found;
    }
    return CheckMessageParameters(method, flag, klass, expected, count, behaviour) ? method : nullptr;
}

ScriptingMethodPtr CheckRenderImageSignature(ScriptingMethodPtr m, uint8_t f, ScriptingClassPtr k, Object* b)
{
    return CheckWith(m, f, k, b, {"RenderTexture", "RenderTexture"});
}
ScriptingMethodPtr CheckSerializeNetView(ScriptingMethodPtr m, uint8_t f, ScriptingClassPtr k, Object* b)
{
    // The second parameter is optional. Any count other than two falls through to the
    // one-parameter check, so a method with three parameters is reported as needing exactly 1.
    if (scripting_method_get_param_count(m) == 2)
        return CheckWith(m, f, k, b, {"BitStream", "NetworkMessageInfo"});
    return CheckWith(m, f, k, b, {"BitStream"});
}
ScriptingMethodPtr CheckNetworkInstantiate(ScriptingMethodPtr m, uint8_t f, ScriptingClassPtr k, Object* b)
{
    return CheckWith(m, f, k, b, {"NetworkMessageInfo"});
}
ScriptingMethodPtr CheckAudioFilterRead(ScriptingMethodPtr m, uint8_t f, ScriptingClassPtr k, Object* b)
{
    return CheckWith(m, f, k, b, {"float[]", "int"});
}

// Indexed by ScriptEventSlot, so the order must match that enum. The 21 entries listed leave slots
// 21 to 27 with null names, which are skipped until RegisterScriptMessage fills them. Start and
// Main are listed twice on purpose: slots 4 and 5 are for plain methods, 10 and 11 also take
// coroutines.
EventSlot g_EventSlots[kScriptEventSlotCount] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", &CheckRenderImageSignature},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnSerializeNetworkView", &CheckSerializeNetView},
    {"OnNetworkInstantiate", &CheckNetworkInstantiate},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", &CheckAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
};

// While this is null, builds do not look for RPC methods at all.
RPCMethodHook g_RPCHook = nullptr;

// Either id falls back to 0, so an error can be logged without a behaviour or before there is a
// scripting manager.
void LogScriptError(const std::string& text, Object* behaviour)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ReportDebugMessage(text.c_str(), 0, "", 0, kLogScriptError, behaviour != nullptr ? behaviour->GetInstanceID() : 0,
                       manager != nullptr ? manager->GetInstanceID() : 0);
}

// Null when the parameter has no type; both parameter checks count that as a mismatch.
ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int index)
{
    ScriptingTypePtr type = scripting_method_get_param(method, index);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

// The order of the tests decides the answer. Abstract and generic come before the base classes, so
// an abstract class derived from MonoBehaviour gives -4 and not 0. A base class that is not loaded
// is skipped, and a class that matches neither base gives -2. Build goes on to collect methods
// only for results of 0 and above.
int Classify(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (klass == nullptr)
        return kScriptTypeScriptMissing;
    if (scripting_class_is_abstract(klass))
        return kScriptTypeClassIsAbstract;
    if (scripting_class_is_generic(klass) || scripting_class_is_inflated(klass))
        return kScriptTypeClassIsGeneric;
    if (core.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, core.monoBehaviour))
        return kScriptTypeMonoBehaviourDerived;
    if (core.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, core.scriptableObject))
        return kScriptTypeScriptableObjectDerived;
    return kScriptTypeNothingDerived;
}

// Instance methods of the class and its bases up to KovexEngine.Object, a
// derived class's method replacing a base's of the same name, and within
// one class the first listed overload winning.
std::map<std::string, ScriptingMethodPtr> CollectMethods(ScriptingClassPtr klass)
{
    std::vector<ScriptingMethodPtr> collected;
    ScriptingClassPtr stop = GetCoreScriptingClasses().engineObject;
    for (ScriptingClassPtr walk = klass; walk != nullptr; walk = scripting_class_get_parent(walk))
    {
        std::vector<ScriptingMethodPtr> own;
        scripting_class_get_methods(walk, own);
        // Kept in reverse, so walking the whole list backwards visits each
        // class's methods in declaration order, base-most class first.
        collected.insert(collected.end(), own.rbegin(), own.rend());
        // Tested after the insert, so the methods of the stop class itself are included.
        if (walk == stop)
            break;
    }
    std::map<std::string, ScriptingMethodPtr> byName;
    std::map<std::string, ScriptingClassPtr> owner;
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
    {
        if (!scripting_method_is_instance(*it))
            continue;
        const std::string name = scripting_method_get_name(*it);
        ScriptingClassPtr declaring = scripting_method_get_class(*it);
        // Suppose a base declares Update() and the derived class declares Update() and then
        // Update(int). The base's method is stored first, the derived Update() replaces it because
        // the recorded owner differs, and Update(int) is skipped because the owner is now the same
        // class.
        auto known = owner.find(name);
        if (known != owner.end() && known->second == declaring)
            continue; // a later overload of the same class
        byName[name] = *it;
        owner[name] = declaring;
    }
    return byName;
}

// Slots whose event the class does not implement keep the empty handle they were given in Build. A
// method that is found but refused is stored as null, so the event is simply not called on this
// class.
void FillEventSlots(MonoScriptCache& entry, const std::map<std::string, ScriptingMethodPtr>& methods,
                    const char* className, Object* behaviour)
{
    for (int slot = 0; slot < kScriptEventSlotCount; ++slot)
    {
        const EventSlot& event = g_EventSlots[slot];
        if (event.name == nullptr)
            continue;
        auto found = methods.find(event.name);
        if (found == methods.end())
            continue;
        ScriptingMethodPtr method = found->second;
        // A slot with its own checker skips the default rules below; the checker logs its own
        // errors.
        if (event.checker != nullptr)
            method = event.checker(method, 0, entry.klass, behaviour);
        else if (scripting_method_get_param_count(method) != 0)
        {
            LogScriptError(std::string("Script error (") + className + "): " + event.name +
                               "() can not take parameters.",
                           behaviour);
            method = nullptr;
        }
        else if (ScriptingMethodReturnsEnumerator(method))
        {
            // Decides between the paired slots without an error. A Start that returns IEnumerator
            // is null in slot 4 and kept in slot 10, while a void Start is kept in both. A filled
            // slot 4 therefore means that Start is not a coroutine.
            if (slot == kStart || slot == kMain)
                method = nullptr;
            else if (slot != kCoroutineStart && slot != kCoroutineMain)
            {
                LogScriptError(std::string("Script error (") + className + "): " + event.name +
                                   "() can not be a coroutine.",
                               behaviour);
                method = nullptr;
            }
        }
        entry.methods[slot] = scripting_method_handle_from_method(method);
    }
}

// The parameter type a refusal names: the engine class's name, the type the
// message declares, or, for a pseudo class that declares none, its managed
// class (else the report would name no type at all).
const char* ExpectedParameterTypeName(const MessageIdentifier& message)
{
    if (message.parameterType < 100000)
        return Object::ClassIDToString(message.parameterType);
    if (message.scriptParameterTypeName != nullptr)
        return message.scriptParameterTypeName;
    switch (message.parameterType)
    {
    case 100000:
        return "Int32";
    case 100001:
        return "Boolean";
    case 100002:
        return "Single";
    case 100004:
        return "Collision";
    case 100007:
        return "Collision2D";
    default:
        return "";
    }
}

// A System.Object parameter takes any message, and the type named by the message matches exactly.
// Ids from 100000 up are pseudo classes without inheritance and must be equal. For engine classes
// the parameter's class is tested for derivation from the message's class, after a negative id has
// been refused.
bool MessageParameterAccepted(ScriptingClassPtr parameter, const MessageIdentifier& message)
{
    ScriptingManager& manager = GetScriptingManager();
    if (parameter == nullptr)
        return false;
    if (parameter == manager.GetCommonClasses().systemObject)
        return true;
    if (message.scriptParameterTypeName != nullptr &&
        parameter == FindEngineScriptingClass(message.scriptParameterTypeName))
        return true;
    if (message.parameterType >= 100000)
        return manager.ScriptingClassToClassID(parameter) == message.parameterType;
    const int engineClass = manager.ScriptingClassToClassID(parameter);
    return engineClass >= 0 && IsDerivedFrom(engineClass, message.parameterType);
}

// Each refusal leaves the slot empty and goes on to the next message, so one bad method does not
// cost the class its others.
void FillMessageSlots(MonoScriptCache& entry, const std::map<std::string, ScriptingMethodPtr>& methods,
                      Object* behaviour)
{
    for (MessageIdentifier* message : GetRegisteredMessages())
    {
        if ((message->options & kMessageToScripts) == 0 || message->messageID < 0)
            continue;
        // Message slots follow the 28 event slots, so message id 3 lands in slot 31.
        const size_t slot = kScriptEventSlotCount + static_cast<size_t>(message->messageID);
        // The vector was sized from the number of registered messages. An id at or above that
        // number has no slot, and this test keeps the write in range.
        if (slot >= entry.methods.size())
            continue;
        auto found = methods.find(message->messageName);
        if (found == methods.end())
            continue;
        ScriptingMethodPtr method = found->second;
        const int count = scripting_method_get_param_count(method);
        const std::string head = std::string("Script error: ") + message->messageName + "\n";
        if (count >= 2)
        {
            LogScriptError(head + "The message must have 0 or 1 parameters.\nThe message will be ignored.", behaviour);
            continue;
        }
        // A method without parameters is accepted for every message, even one that carries data.
        if (count == 1)
        {
            if (message->parameterType == kMessageDataNone)
            {
                LogScriptError(head + "The message may not have any parameters.\nThe message will be ignored.",
                               behaviour);
                continue;
            }
            // For script object messages a failed match is ignored, so any single parameter type
            // is accepted.
            if (!MessageParameterAccepted(ParameterClass(method, 0), *message) &&
                message->parameterType != kMessageDataScriptObject)
            {
                const char* typeName = ExpectedParameterTypeName(*message);
                LogScriptError(head + "This message parameter has to be of type: " + (typeName ? typeName : "") +
                                   "\nThe message will be ignored.",
                               behaviour);
                continue;
            }
        }
        entry.methods[slot] = scripting_method_handle_from_method(method);
    }
}

// Walks the same class chain as CollectMethods, stop class included, but does not merge by name: a
// method declared in both a base and a derived class is reported once for each declaration.
void ReportRPCMethods(ScriptingClassPtr klass)
{
    ScriptingClassPtr rpc = GetCoreScriptingClasses().rpc;
    if (g_RPCHook == nullptr || rpc == nullptr)
        return;
    ScriptingClassPtr stop = GetCoreScriptingClasses().engineObject;
    for (ScriptingClassPtr walk = klass; walk != nullptr; walk = scripting_class_get_parent(walk))
    {
        std::vector<ScriptingMethodPtr> own;
        scripting_class_get_methods(walk, own);
        for (ScriptingMethodPtr method : own)
            if (scripting_method_is_instance(method) && scripting_method_has_attribute(method, rpc))
                g_RPCHook(scripting_method_get_name(method), 0);
        if (walk == stop)
            break;
    }
}
}

// The serialization commands belong to the entry and go with it. The pointer is still null if none
// were ever stored.
MonoScriptCache::~MonoScriptCache()
{
    DestroySerializationCommandCache(serializationCommands.load());
}

// Compares for the exact class, so a method declared to return a generic IEnumerator<T>, or a
// class that implements IEnumerator, is not counted as a coroutine. Without a scripting manager
// the answer is false.
bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = method != nullptr ? scripting_method_get_return_type(method) : nullptr;
    ScriptingClassPtr klass = type != nullptr ? scripting_class_from_type(type) : nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    return klass != nullptr && manager != nullptr && klass == manager->GetCommonClasses().iEnumerator;
}

// Nested classes are walked outwards, each outer name put in front. Inner inside Outer, in
// namespace Game of image Main, becomes "Main:Game:Outer+Inner". The namespace is read from the
// outermost class because a nested type's metadata carries none. All null classes get the same key
// and so can share one entry.
std::string GetScriptClassKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    std::string chain = scripting_class_get_name(klass);
    ScriptingClassPtr outermost = klass;
    for (ScriptingClassPtr outer = scripting_class_get_declaring_type(klass); outer != nullptr;
         outer = scripting_class_get_declaring_type(outer))
    {
        chain = std::string(scripting_class_get_name(outer)) + "+" + chain;
        outermost = outer;
    }
    const char* image = zarvik_image_get_name(scripting_class_get_image(klass));
    return std::string(image != nullptr ? image : "") + ":" + scripting_class_get_namespace(outermost) + ":" + chain;
}

// Adds no reference for the caller, who must call Retain to keep the entry. A newly built entry is
// not registered here either; Retain does that. The behaviour serves only as the context of logged
// errors, so signature errors appear when an entry is built and not again when it is found.
MonoScriptCache* MonoScriptCache::Acquire(ScriptingClassPtr klass, Object* behaviour)
{
    const std::string key = GetScriptClassKey(klass);
    const uint32_t hash = MurmurHash2(key.data(), key.size(), kScriptCacheHashSeed);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        if (MonoScriptCache* found = manager->FindScriptCache(hash, key))
            return found;
    return Build(key, klass, behaviour);
}

MonoScriptCache* MonoScriptCache::Build(const std::string& key, ScriptingClassPtr klass, Object* behaviour)
{
    MonoScriptCache* entry = new MonoScriptCache();
    entry->klass = klass;
    entry->key = key;
    entry->nameHash = MurmurHash2(key.data(), key.size(), kScriptCacheHashSeed);
    entry->scriptType = Classify(klass);
    // The class and key are already set, so an unusable class still yields a full record of why.
    // Its method list stays empty, and GetMethod returns null for every slot.
    if (entry->scriptType < 0)
        return entry;
    // Must come before the two fill calls, which write by index. With 40 registered messages there
    // are 68 slots, 0 to 67.
    entry->methods.assign(kScriptEventSlotCount + GetRegisteredMessages().size(), ScriptingMethodHandle());
    const std::map<std::string, ScriptingMethodPtr> methods = CollectMethods(klass);
    const char* className = scripting_class_get_name(klass);
    FillEventSlots(*entry, methods, className, behaviour);
    FillMessageSlots(*entry, methods, behaviour);
    ReportRPCMethods(klass);
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    entry->isStateMachineBehaviour =
        core.stateMachineBehaviour != nullptr && scripting_class_is_subclass_of(klass, core.stateMachineBehaviour);
    entry->sharedBetweenAnimators = core.sharedBetweenAnimatorsAttribute != nullptr &&
                                    scripting_class_has_attribute(klass, core.sharedBetweenAnimatorsAttribute);
    return entry;
}

// The first holder raises the count from 1 to 2, because the initial 1 belongs to the table. The
// entry is offered to the manager on every call, not just the first.
void MonoScriptCache::Retain(MonoScriptCache* entry)
{
    if (entry == nullptr)
        return;
    entry->refCount.fetch_add(1);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(entry);
}

// With one holder left the count is 2. Dropping it to 1 leaves only the table's reference, which
// is then given up too, by the manager if it holds the entry or else here, and the entry is
// deleted at 0.
void MonoScriptCache::Release(MonoScriptCache* entry)
{
    if (entry == nullptr)
        return;
    // fetch_sub returns the value before the subtraction, so 1 means that this was the last
    // reference.
    if (entry->refCount.fetch_sub(1) == 1)
    {
        delete entry;
        return;
    }
    // At 2 or more another holder remains. With the flag already cleared, the remaining reference
    // is a holder's and not the table's, and must be left alone.
    if (entry->refCount.load() >= 2 || !entry->tableReference.load())
        return;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The exchange lets only one caller see true, so the table's reference is dropped once. The
    // nested call then takes the count from 1 to 0 and deletes the entry.
    if (manager != nullptr && manager->HoldsScriptCache(entry))
        manager->ReleaseScriptCache(entry);
    else if (entry->tableReference.exchange(false))
        // No table took the first reference (no scripting manager when the
        // entry was retained): it goes with the last holder.
        Release(entry);
}

// Replaces the slot's name and checker together; an index outside 0 to 27 is ignored. The name
// pointer is stored, not copied, so the string must outlive the table.
void RegisterScriptMessage(int slot, ScriptMessageChecker checker, const char* name)
{
    if (slot < 0 || slot >= kScriptEventSlotCount)
        return;
    g_EventSlots[slot] = {name, checker};
}

// Null for an index out of range and also for a slot that has no name yet.
const char* GetScriptEventSlotName(int slot)
{
    return slot >= 0 && slot < kScriptEventSlotCount ? g_EventSlots[slot].name : nullptr;
}

void SetRPCMethodHook(RPCMethodHook hook)
{
    g_RPCHook = hook;
}

// The parameter count must match exactly, and expected must hold at least count entries. Each
// parameter then has to be System.Object or pass the subclass test against its expected class. The
// flag is not used. Checking ends at the first parameter that fails, so a method logs at most one
// error.
bool CheckMessageParameters(ScriptingMethodPtr method, uint8_t, ScriptingClassPtr klass,
                            const ScriptingClassPtr* expected, int count, Object* behaviour)
{
    const char* className = scripting_class_get_name(klass);
    const char* methodName = scripting_method_get_name(method);
    // A long class or method name is cut to fit this buffer. The closing sentence is appended to a
    // std::string afterwards, so it is never cut off.
    char head[1024];
    if (scripting_method_get_param_count(method) != count)
    {
        std::snprintf(head, sizeof(head), "Script error (%s): %s.\nThe function must have exactly %i parameters.\n",
                      className, methodName, count);
        LogScriptError(std::string(head) + "The function will be ignored.", behaviour);
        return false;
    }
    ScriptingClassPtr object = GetScriptingManager().GetCommonClasses().systemObject;
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, i);
        if (parameter != nullptr &&
            (parameter == object || (expected[i] != nullptr && scripting_class_is_subclass_of(parameter, expected[i]))))
            continue;
        // Lists all the expected types, not just the failing one, for example "BitStream and
        // NetworkMessageInfo".
        std::string names;
        for (int j = 0; j < count; ++j)
        {
            if (j > 0)
                names += " and ";
            names += expected[j] != nullptr ? scripting_class_get_name(expected[j]) : "";
        }
        std::snprintf(head, sizeof(head), "Script error(%s): %s.\n", className, methodName);
        LogScriptError(std::string(head) + "The function parameters have to be of type: " + names + ".\n" +
                           "The function will be ignored.",
                       behaviour);
        return false;
    }
    return true;
}

// Takes the negative ScriptType values: -4 with "Foo" gives the text that Foo is abstract. A null
// or empty name is shown as Unknown. The usable types, 0 and above, and unlisted codes give an
// empty string, so empty means nothing to report.
std::string GetScriptTypeErrorText(int code, const char* className)
{
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    const char* format = nullptr;
    switch (code)
    {
    case -1:
        format = "The class named '%s' is not yet initialized!";
        break;
    case -2:
        format = "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!";
        break;
    case -3:
        format = "The class named '%s' does not exist!";
        break;
    case -4:
        format = "The class named '%s' is abstract. The script class can't be abstract!";
        break;
    case -5:
        format = "The class named '%s' is an interface. The script can't be an interface!";
        break;
    case -6:
        format = "The class named '%s' is generic. Generic MonoBehaviours are not supported!";
        break;
    case -7:
        // Returned directly because this text has no place for a class name.
        return "The referenced script on this Behaviour is missing!";
    default:
        return std::string();
    }
    char text[1024];
    std::snprintf(text, sizeof(text), format, name);
    return text;
}
