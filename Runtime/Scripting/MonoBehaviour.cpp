/*
 * Ties a native behaviour to its managed script object: binds a script class, creates or adopts
 * the instance, and calls its methods when managers, messages and load steps ask for it. Binding
 * ends in RebuildWithClass, which fills m_ScriptCache and m_Methods; from then on events find
 * their method by slot through Method, where null means there is nothing to call. Awake, enable,
 * Start and the per-frame calls are kept in order by m_DidAwake and m_DidStart. Managed code can
 * end the life of its own object during a call, so the steps that follow one recheck
 * IsInstanceAlive.
 */
#include "Runtime/Scripting/MonoBehaviour.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Scripting/MessageArgumentHooks.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptRenderHooks.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace
{
constexpr int kStartCallMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;

// The format must take its strings first and the number last. Arguments it does not use are
// ignored, as printf allows, and text beyond 2047 characters is cut.
std::string BehaviourText(const char* format, const char* a, const char* b = "", const char* c = "", int d = 0)
{
    char text[2048];
    std::snprintf(text, sizeof(text), format, a, b, c, d);
    return text;
}

void BehaviourWarning(const std::string& text, int instanceID)
{
    ReportDebugMessage(text.c_str(), 0, __FILE__, __LINE__, kLogWarning, instanceID);
}

void BehaviourError(const std::string& text, int instanceID)
{
    ReportDebugMessage(text.c_str(), 0, __FILE__, __LINE__, kLogError, instanceID);
}

// The script cache takes a method of any parameter class for a message
// that carries a managed object, so each object is checked as it is sent.
bool ScriptObjectFitsParameter(ScriptingMethodPtr method, ScriptingObjectPtr argument, int instanceID)
{
    // Null has no class to compare, so it passes for whatever class the parameter has.
    if (argument == nullptr)
        return true;
    // Reading parameter 0 is valid because the caller has already checked that the method takes
    // exactly one.
    ScriptingTypePtr type = scripting_method_get_param(method, 0);
    ScriptingClassPtr expected = type != nullptr ? scripting_class_from_type(type) : nullptr;
    ScriptingClassPtr given = scripting_object_get_class(argument);
    // The test goes one way: a parameter of a base class takes a derived object, but a parameter
    // of a derived class refuses a plain base object. An unknown parameter class lets the object
    // through.
    if (expected == nullptr || given == expected || scripting_class_is_subclass_of(given, expected))
        return true;
    BehaviourError(BehaviourText("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                 scripting_method_get_name(method), scripting_class_get_name(expected),
                                 scripting_class_get_name(given)),
                   instanceID);
    return false;
}

bool IsUsableScriptType(int type)
{
    return type == kScriptTypeMonoBehaviourDerived || type == kScriptTypeScriptableObjectDerived ||
           type == kScriptTypeEditorScriptableObjectDerived;
}
}

// This function's address is also the key of the queued call: AddToManager enters it with the
// instance ID, and RemoveFromManager cancels by the same pair.
void CallDelayedStart(Object* object, void*)
{
    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object))
        behaviour->CallStart();
}

MonoBehaviour::MonoBehaviour(MemLabel label)
    : Behaviour(label), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this), m_GUINode(this),
      m_RenderObjectNode(this)
{
    PublishObjectScripting();
}

MonoBehaviour::~MonoBehaviour() = default;

// m_Methods marks a usable binding. A cache held for a class of an unusable script type leaves it
// null, so every slot then reads as missing and callers need no test of their own.
ScriptingMethodPtr MonoBehaviour::Method(int slot) const
{
    return m_Methods != nullptr && m_ScriptCache != nullptr ? m_ScriptCache->GetMethod(slot) : nullptr;
}

ScriptingObjectPtr MonoBehaviour::GetInstance() const
{
    return GetCachedScriptingObject();
}

// A wrapper can still be held here after its link to the native object is gone. Only one that
// points back to this very object counts as alive, which is stricter than GetInstance() being
// non-null.
bool MonoBehaviour::IsInstanceAlive() const
{
    ScriptingObjectPtr instance = GetInstance();
    return instance != nullptr && ScriptingWrapperGetCachedPtr(instance) == this;
}

// True only for a persistent state machine behaviour that is not shared between animators. Such an
// object gets no enable, update or message calls; a shared one gets them even though it is
// persistent.
bool MonoBehaviour::IsDormant() const
{
    return m_ScriptCache != nullptr && m_ScriptCache->isStateMachineBehaviour &&
           !m_ScriptCache->sharedBetweenAnimators && IsPersistent();
}

ScriptingClassPtr MonoBehaviour::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

// The script reference comes first; a behaviour bound straight to a class through SetClass has
// none and answers with the class name. With neither, the name is empty.
std::string MonoBehaviour::GetScriptClassName() const
{
    if (MonoScript* script = m_Script)
        return script->GetScriptClassName().c_str();
    if (ScriptingClassPtr klass = GetScriptClass())
        return scripting_class_get_name(klass);
    return std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (MonoScript* script = m_Script)
        return script->GetScriptFullClassName();
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return std::string();
    const std::string space = scripting_class_get_namespace(klass);
    const std::string name = scripting_class_get_name(klass);
    // Namespace "Game" and class "Door" give "Game.Door"; a class without a namespace gives just
    // "Door", with no leading dot.
    return space.empty() ? name : space + "." + name;
}

void MonoBehaviour::MissingScriptCheck()
{
    if (m_ScriptCache != nullptr && m_ScriptCache->klass != nullptr)
        return;
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    BehaviourWarning(BehaviourText("The referenced script on this Behaviour (Game Object '%s') is missing!",
                                   gameObject != nullptr ? gameObject->GetName() : "<null>"),
                     GetInstanceID());
}

void MonoBehaviour::SetScript(const PPtr<MonoScript>& script, ScriptingObjectPtr instance)
{
    // An equal reference keeps the present binding and its managed object, with the fields it
    // holds; only the missing-script warning may follow.
    if (script == m_Script)
    {
        MissingScriptCheck();
        return;
    }
    ApplyScript(script, script, instance);
}

// The loader stores the reference before the object is read or awoken, so a
// behaviour not bound yet binds to the reference it holds.
void MonoBehaviour::BindLoadedScript(const PPtr<MonoScript>& script)
{
    // SetScript alone would find the reference equal to the stored one and return without binding
    // anything.
    if (m_ScriptCache == nullptr && !script.IsNull() && script == m_Script)
        ApplyScript(script, script, nullptr);
    else
        SetScript(script);
}

// The resolved script is passed beside the reference so that a loading thread can hand in the
// object it has already looked up. A null one leads to a null class, which leaves the behaviour
// without an instance.
void MonoBehaviour::ApplyScript(const PPtr<MonoScript>& script, MonoScript* resolved, ScriptingObjectPtr instance)
{
    m_Script = script;
    RebuildWithClass(resolved != nullptr ? resolved->GetScriptClass() : nullptr, instance);
}

void MonoBehaviour::ApplyReadScript(const PPtr<MonoScript>& script)
{
    if (Thread::IsMainThread())
    {
        BindLoadedScript(script);
        return;
    }
    // A loading thread binds only to a script already read and resolved,
    // and only while it may run managed code; otherwise the awake on the
    // main thread binds.
    MonoScript* resolved = dynamic_cast<MonoScript*>(InstanceIDToObject(script.GetInstanceID(), true));
    if (resolved == nullptr || resolved->GetScriptCache() == nullptr || scripting_thread_current() == nullptr)
    {
        // Only the reference is kept here. AwakeAfterLoad sees that no cache is held and binds to
        // it then.
        m_Script = script;
        return;
    }
    // Already bound to this script: a rebuild would throw away the managed object and its field
    // values.
    if (script == m_Script && m_ScriptCache != nullptr)
        return;
    ApplyScript(script, resolved, nullptr);
}

// Prefers the script asset that stands for the class, so that m_Script is set and can be written
// by Transfer. A null class changes nothing and only gives the missing-script check.
void MonoBehaviour::SetClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        MissingScriptCheck();
        return;
    }
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        if (MonoScript* script = FindMonoScriptForClass(manager->GetScripts(), klass))
        {
            const char* name = scripting_class_get_name(klass);
            if (!IsUsableScriptType(script->GetScriptType()))
                BehaviourError(
                    BehaviourText("Instance of %s couldn't be created. The the script class needs to derive from "
                                  "ScriptableObject.",
                                  name),
                    GetInstanceID());
            else if (script->GetScriptClass() != nullptr)
            {
                SetScript(PPtr<MonoScript>(script), instance);
                return;
            }
            else
                BehaviourError(
                    BehaviourText("Instance of %s couldn't be created. All script needs to successfully compile first!",
                                  name),
                    GetInstanceID());
        }
    }
    // With no script asset found for the class, the class is bound directly and m_Script keeps its
    // value.
    RebuildWithClass(klass, instance);
}

// A source that was bound to a class without a script asset has no reference to copy, so its class
// is taken instead.
void MonoBehaviour::CopyScriptFrom(MonoBehaviour& source)
{
    if (MonoScript* script = source.m_Script)
        SetScript(PPtr<MonoScript>(script));
    else
        SetClass(source.GetScriptClass());
}

void MonoBehaviour::ReleaseBinding()
{
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    // m_Methods points into the cache's own array, so it is cleared before the reference is given
    // up; the release may free that array.
    m_Methods = nullptr;
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
}

// Swaps the script class in a fixed order: out of the managers, old binding released, new cache
// held, instance bound, back into the managers. A behaviour that was not in the managers at the
// start is not added at the end.
void MonoBehaviour::RebuildWithClass(ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    const bool wasAdded = IsAddedToManager();
    // Done while the old binding still stands, because the old script's disable methods are called
    // from RemoveFromManager and are found through that binding.
    if (wasAdded)
        RemoveFromManager();
    ReleaseBinding();
    // The script type is read from the result even when the class is null, so Acquire has to give
    // a record for a null class too.
    m_ScriptCache = MonoScriptCache::Acquire(klass, this);
    // This reference belongs to the behaviour; ReleaseBinding or CleanupBeforeDestroy gives it
    // back.
    MonoScriptCache::Retain(m_ScriptCache);
    if (!IsUsableScriptType(m_ScriptCache->scriptType))
    {
        const std::string name = klass != nullptr ? scripting_class_get_name(klass) : "";
        BehaviourWarning(GetScriptTypeErrorText(m_ScriptCache->scriptType, name.c_str()), GetInstanceID());
        // The cache stays held while m_Methods stays null. Script calls by slot therefore find
        // nothing, and AwakeAfterLoad, seeing a cache, does not try to bind again and repeat the
        // warning.
        return;
    }
    m_Methods = m_ScriptCache->methods.data();
    // An instance handed in by the caller is adopted as it is: no object is created and no
    // constructor is run here.
    if (instance != nullptr)
        BindScriptingWrapper(instance, this);
    else if (ScriptingObjectPtr created = scripting_object_new(klass))
    {
        // The object is linked before its constructor runs, so constructor code that reaches for
        // the native side finds this behaviour.
        BindScriptingWrapper(created, this);
        ScriptingExceptionPtr exception = nullptr;
        scripting_object_init_exception(created, &exception);
        // A constructor that throws is logged, but the object stays bound and goes on to be used.
        if (exception != nullptr)
            LogManagedException(exception, GetInstanceID());
    }
    else
        BehaviourWarning(
            BehaviourText("The script behaviour '%s' could not be instantiated!", GetScriptFullClassName().c_str()),
            GetInstanceID());
    // Without a live instance the behaviour stays out of the managers, where it would have nothing
    // to run.
    if (wasAdded && IsInstanceAlive())
        AddToManager();
}

// Searches the class by name, so it also finds methods that have no slot in the script cache.
ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr)
        return nullptr;
    return scripting_class_find_method(GetScriptClass(), name, -1, kScriptingMethodInstanceOnly);
}

// True means that the method was found and called. It does not say that the call succeeded: the
// result of CallMethodInactive, which tells of an exception, is not passed on.
bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethodPtr method = scripting_class_find_method(GetScriptClass(), name, -1, kScriptingMethodNoArguments);
    if (method == nullptr || GetInstance() == nullptr)
        return false;
    CallMethodInactive(method);
    return true;
}

// Calls the method without looking at the enabled or active state, as enable, disable and destroy
// callbacks need. False means only that the method threw.
bool MonoBehaviour::CallMethodInactive(ScriptingMethodPtr method)
{
    bool threw = false;
    ScriptingObjectPtr result = CallMethodWithArgument(method, nullptr, threw);
    // An enumerator result becomes a coroutine owned by this behaviour. The liveness test comes
    // last because the method may have destroyed its own object, leaving no owner for the record.
    if (!threw && result != nullptr && ScriptingMethodReturnsEnumerator(method) && IsInstanceAlive())
        Coroutine::Create(this, result, method, 0);
    return !threw;
}

// Starts no coroutine and leaves the exception to the caller through threw. A null argument adds
// nothing to the list, so it means "no argument" and not "pass null".
ScriptingObjectPtr MonoBehaviour::CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                         bool& threw)
{
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    if (argument != nullptr)
        invocation.arguments.AddObject(argument);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    threw = exception != nullptr;
    return result;
}

// Calls a method of at most one parameter with a boxed argument, converting between int, float and
// double where the types differ. Null comes back for a refused call as well as for a method that
// returns nothing, so it is no sign of failure.
ScriptingObjectPtr MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    if (method == nullptr || GetInstance() == nullptr)
        return nullptr;
    const int parameters = scripting_method_get_param_count(method);
    const char* methodName = scripting_method_get_name(method);
    const char* className = scripting_class_get_name(GetScriptClass());
    // One parameter with a null argument is refused, and so are two or more parameters whatever is
    // passed. No parameters with an argument given is allowed: the argument is dropped and the
    // call goes on.
    if ((parameters > 0 && argument == nullptr) || parameters > 1)
    {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      parameters > 1 && argument != nullptr
                          ? "Failed to call function %s of class %s\nCalling function %s with 1 parameter but the "
                            "function requires %d."
                          : "Failed to call function %s of class %s\nCalling function %s with no parameters but the "
                            "function requires %d.",
                      methodName, className, methodName, parameters);
        BehaviourError(text, GetInstanceID());
        return nullptr;
    }
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // Declared outside the block below because the argument list is given their addresses, and
    // Invoke runs only after that block has ended.
    float floatValue = 0;
    double doubleValue = 0;
    int32_t intValue = 0;
    if (parameters == 1)
    {
        ScriptingTypePtr type = scripting_method_get_param(method, 0);
        ScriptingClassPtr parameter = scripting_class_from_type(type);
        ScriptingClassPtr given = scripting_object_get_class(argument);
        const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
        bool passed = true;
        // A parameter of type object takes anything, so a boxed int goes in still boxed. Another
        // reference parameter needs an object of a derived class, and a value parameter needs the
        // very same class, passed as its unboxed data.
        if (parameter == common.systemObject ||
            (!scripting_class_is_valuetype(parameter) && scripting_class_is_subclass_of(given, parameter)))
            invocation.arguments.AddObject(argument);
        else if (scripting_class_is_valuetype(parameter) && given == parameter)
            invocation.arguments.AddStruct(scripting_object_unbox(argument));
        else if (parameter == common.doubleClass && (given == common.floatClass || given == common.int32))
        {
            // The cast must follow the class of the argument, because the unboxed pointer leads to
            // raw bytes. A boxed int 3 is read as an int and then becomes 3.0; both source types
            // fit a double exactly.
            doubleValue = given == common.floatClass ? *static_cast<float*>(scripting_object_unbox(argument))
                                                     : *static_cast<int32_t*>(scripting_object_unbox(argument));
            invocation.arguments.AddStruct(&doubleValue);
        }
        else if (parameter == common.floatClass && (given == common.int32 || given == common.doubleClass))
        {
            // This can lose precision: a float holds whole numbers exactly only up to 16777216, so
            // the int 16777217 arrives as 16777216.
            floatValue = given == common.int32
                             ? static_cast<float>(*static_cast<int32_t*>(scripting_object_unbox(argument)))
                             : static_cast<float>(*static_cast<double*>(scripting_object_unbox(argument)));
            invocation.arguments.AddStruct(&floatValue);
        }
        else if (parameter == common.int32 && (given == common.floatClass || given == common.doubleClass))
        {
            // The cast cuts towards zero and does not round: 2.9 becomes 2 and -2.9 becomes -2.
            intValue = given == common.floatClass
                           ? static_cast<int32_t>(*static_cast<float*>(scripting_object_unbox(argument)))
                           : static_cast<int32_t>(*static_cast<double*>(scripting_object_unbox(argument)));
            invocation.arguments.AddStruct(&intValue);
        }
        else
            passed = false;
        if (!passed)
        {
            // Converted by reflection on the managed side.
            ScriptingInvocation member(GetCoreScriptingClasses().setupCoroutineInvokeMember);
            member.objectInstanceIDContextForException = GetInstanceID();
            member.arguments.AddObject(GetInstance());
            member.arguments.AddString(methodName);
            member.arguments.AddObject(argument);
            // From here on Invoke runs the managed helper, which gets the behaviour as its first
            // argument instead of as the call's target. Exception and result are then handled as
            // for a direct call.
            invocation = member;
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // The test looks at the script's own method, not at the helper that may have been invoked in
    // its place, so both routes can start a coroutine.
    if (exception == nullptr && result != nullptr && ScriptingMethodReturnsEnumerator(method) && IsInstanceAlive())
        Coroutine::Create(this, result, method, 0);
    return result;
}

void MonoBehaviour::CallAwake()
{
    // Set before the method runs, and even when the script has none, so that a step reached from
    // inside Awake does not call it a second time.
    m_DidAwake = true;
    ScriptingMethodPtr awake = Method(kAwake);
    if (awake == nullptr)
        return;
    bool threw = false;
    CallMethodWithArgument(awake, nullptr, threw);
    // A script whose Awake threw is switched off. AddToManager tests the enabled state after this
    // call and so leaves out the enable callback.
    if (threw && IsInstanceAlive())
        SetEnabled(false);
}

bool MonoBehaviour::IsScriptObjectNeedingAwake() const
{
    return !m_DidAwake && IsEnabledAtLoad();
}

// Tells which objects are enabled by the load itself. Scriptable objects are, and so is a state
// machine behaviour unless it is a persistent, unshared one. An ordinary component is not: it is
// enabled through its game object.
bool MonoBehaviour::IsEnabledAtLoad() const
{
    if (m_ScriptCache == nullptr)
        return false;
    const int type = m_ScriptCache->scriptType;
    if (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived)
        return true;
    if (!m_ScriptCache->isStateMachineBehaviour)
        return false;
    return m_ScriptCache->sharedBetweenAnimators || !IsPersistent();
}

void MonoBehaviour::AwakeAfterLoad(int mode)
{
    // The load's reads are done: references to behaviours read after their
    // users are stored before any behaviour awakes.
    ResolvePendingScriptReferences();
    // Catches the behaviour for which a loading thread could only store the reference.
    if (m_ScriptCache == nullptr && !m_Script.IsNull())
        BindLoadedScript(m_Script);
    // The game object may have awoken before this script was bound.
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        gameObject->UpdateSupportedMessages();
    if (GetInstance() == nullptr)
    {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    const bool dormant = IsDormant();
    if ((mode & 0x10) != 0 && active && !dormant)
        if (ScriptingMethodPtr applied = Method(kDidApplyAnimationProperties))
            CallMethodInactive(applied);
    // Awake is not called on this path: AddToManager calls it, just before the enable callback.
    if (!dormant && GetEnabled() && active)
    {
        Behaviour::AwakeAfterLoad(mode);
        return;
    }
    // Read before CallAwake, which sets m_DidAwake; asked afterwards, the answer would be false
    // and the enable callback below would be lost.
    const bool scriptObject = IsScriptObjectNeedingAwake();
    // A disabled component on an active game object still gets its Awake here, but no enable
    // callback. A scriptable object gets both, since it has no game object to bring it into the
    // managers.
    if ((!dormant && !m_DidAwake && active) || scriptObject)
    {
        CallAwake();
        if (scriptObject && IsInstanceAlive())
            if (ScriptingMethodPtr enable = Method(kEnable))
                CallMethodInactive(enable);
        if (!IsInstanceAlive())
            return;
    }
    Behaviour::AwakeAfterLoad(mode);
}

// Enters the behaviour into the lists its script has methods for, then runs Awake if it is still
// due, then the enable callback. Start is only queued, so it comes after both.
void MonoBehaviour::AddToManager()
{
    if (!IsInstanceAlive() || IsDormant())
        return;
    // The queued call is one of several ways to Start: an update, GUI or render call that comes
    // sooner runs it first, and m_DidStart turns the later one into a no-op.
    if (Method(kCoroutineStart) != nullptr || Method(kCoroutineMain) != nullptr)
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CallDelayed(&CallDelayedStart, GetInstanceID(), nullptr, nullptr, kStartCallMode, -10.0f, 0.0f);
    // A missing or unresolved script gives order 0. The same order is used for the update, fixed
    // update and late update lists.
    const int order = m_Script.IsNull() ? 0
                                        : (static_cast<MonoScript*>(m_Script) != nullptr
                                               ? static_cast<MonoScript*>(m_Script)->GetExecutionOrder()
                                               : 0);
    // A node is linked only when the script has the matching method, so a script without Update
    // takes no place in that list and costs nothing per frame.
    if (Method(kUpdate) != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (Method(kFixedUpdate) != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (Method(kLateUpdate) != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    // The bypass is lifted while the behaviour is in the managers; RemoveFromManager sets it
    // again.
    SetCustomFilterBypass(false);
    const ScriptRenderHooks& rendering = GetScriptRenderHooks();
    if (Method(kRenderObject) != nullptr && rendering.addRenderObjectCallback != nullptr)
        rendering.addRenderObjectCallback(m_RenderObjectNode);
    if (Method(kRenderImageFilter) != nullptr && rendering.addImageFilter != nullptr)
    {
        rendering.addImageFilter(*this);
        m_AddedAsImageFilter = true;
    }
    if (Method(kGUI) != nullptr)
    {
        if (IIMGUI* imgui = GetIIMGUI())
        {
            m_GUIDisplayMask = imgui->GetGUITargetDisplays(GetScriptClass());
            imgui->AddGUIBehaviour(m_GUINode);
        }
        else
            ConsolePrint(
                "OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
    }
    if (!m_DidAwake)
    {
        CallAwake();
        // Awake may have destroyed the object, disabled it, or thrown, which disables it too. In
        // these cases the enable callback must not follow.
        if (!IsInstanceAlive() || !GetEnabled())
            return;
    }
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (ScriptingMethodPtr enable = Method(kEnable))
        if (gameObject != nullptr && gameObject->IsActive())
            CallMethodInactive(enable);
}

// False means that the script's GUI method was not reached: there is no method or GUI module, or
// the behaviour is dead, disabled or on an inactive game object.
bool MonoBehaviour::DoGUI(int layoutFlag, int skinMode, int display)
{
    ScriptingMethodPtr method = Method(kGUI);
    IIMGUI* imgui = GetIIMGUI();
    if (method == nullptr || imgui == nullptr || !IsInstanceAlive() || !GetEnabled())
        return false;
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && !gameObject->IsActive())
        return false;
    // A GUI event can arrive before the queued Start call, and a script may rely on what its Start
    // has set up.
    CallStart();
    if (!IsInstanceAlive())
        return false;
    return imgui->DoGUI(display, GetOrCreateGUIIDList(), layoutFlag, skinMode, method, GetScriptClass(),
                        GetInstanceID());
}

// Created on first use, so behaviours that never draw a GUI carry no list. The behaviour owns it
// and keeps it from one event to the next.
IDList& MonoBehaviour::GetOrCreateGUIIDList()
{
    if (m_GUIIDList == nullptr)
        m_GUIIDList = std::make_unique<IDList>();
    return *m_GUIIDList;
}

// Takes the behaviour out of its lists first and calls the disable methods afterwards, so the
// script's code runs when no manager holds its nodes any more.
void MonoBehaviour::RemoveFromManager()
{
    SetCustomFilterBypass(true);
    // The nodes are unlinked whether or not they were added, since a rebound script may have other
    // methods than the one that was entered; Unlink must accept a node in no list.
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderObjectNode.Unlink();
    RemoveImageFilter();
    // A behaviour whose Awake never ran was never enabled either, so it gets no disable call.
    if (!IsDormant() && IsInstanceAlive() && m_DidAwake)
    {
        if (ScriptingMethodPtr disable = Method(kDisable))
            CallMethodInactive(disable);
        // The first disable method may have destroyed the object, so the instance is tested again
        // before the second.
        if (IsInstanceAlive())
            if (ScriptingMethodPtr internal = Method(kDisableInternal))
                CallMethodInactive(internal);
    }
    // A call left in the queue would run Start on a behaviour that is no longer active. If Start
    // has not run by now, the next AddToManager queues it again.
    if (Method(kCoroutineStart) != nullptr || Method(kCoroutineMain) != nullptr)
        if (DelayedCallManager* calls = GetDelayedCallManager())
            calls->CancelCallDelayed(GetInstanceID(), &CallDelayedStart, nullptr, nullptr);
}

// Runs the script's two start methods once in the life of this object, whichever path gets here
// first. Either may return an enumerator and go on as a coroutine.
void MonoBehaviour::CallStart()
{
    if (m_DidStart)
        return;
    // Set before the calls, so a start method that leads back here, for instance by causing a
    // render, does not start the script twice.
    m_DidStart = true;
    if (ScriptingMethodPtr main = Method(kCoroutineMain))
        InvokeMethodOrCoroutineChecked(main, nullptr);
    if (!IsInstanceAlive())
        return;
    if (ScriptingMethodPtr start = Method(kCoroutineStart))
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

// The common path of the update kinds and the render-object callback: Start first if it is still
// due, then the method of the slot.
void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (IsDormant() || !IsInstanceAlive())
        return;
    CallStart();
    if (!IsInstanceAlive())
        return;
    // Looked up only after CallStart, because Start may have bound another script or deactivated
    // the game object.
    ScriptingMethodPtr method = Method(slot);
    Kovex::GameObject* gameObject = GetGameObjectPtr();
    if (method != nullptr && gameObject != nullptr && gameObject->IsActive())
    {
        // The outcome is not used: a script that throws in Update stays enabled and is called
        // again next frame, unlike one that throws in Awake. An enumerator returned here is not
        // started as a coroutine.
        bool threw = false;
        CallMethodWithArgument(method, nullptr, threw);
    }
}

void MonoBehaviour::InvokeRenderObject()
{
    CallUpdateMethod(kRenderObject);
}

// A camera may render before the queued Start call has run: Start comes
// first then.
void MonoBehaviour::InvokeRenderImage(ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    if (Method(kRenderImageFilter) == nullptr || !IsInstanceAlive())
        return;
    CallStart();
    // Fetched again because Start may have rebound the script, and the method tested above would
    // then belong to the old class.
    ScriptingMethodPtr method = Method(kRenderImageFilter);
    if (method == nullptr || !IsInstanceAlive())
        return;
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    invocation.arguments.AddObject(source);
    invocation.arguments.AddObject(destination);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void MonoBehaviour::RemoveImageFilter()
{
    // Kept as a flag: a script rebound since it was added may no longer
    // have the method, and its filter entry must still go.
    const ScriptRenderHooks& rendering = GetScriptRenderHooks();
    if (m_AddedAsImageFilter && rendering.removeImageFilter != nullptr)
        rendering.removeImageFilter(*this);
    m_AddedAsImageFilter = false;
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kUpdate);
}
void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kFixedUpdate);
}
void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kLateUpdate);
}

// True tells the caller that it may go on to the destroy callback, and is also the answer when
// there was nothing to disable. False means that the instance died during the disable methods.
bool MonoBehaviour::CallOnDisableForUnload()
{
    if (static_cast<MonoScript*>(m_Script) == nullptr || GetInstance() == nullptr)
        return true;
    // Only a script that the load enabled is disabled as it goes.
    if (!IsEnabledAtLoad())
        return true;
    if (ScriptingMethodPtr disable = Method(kDisable))
        CallMethodInactive(disable);
    if (IsInstanceAlive())
        if (ScriptingMethodPtr internal = Method(kDisableInternal))
            CallMethodInactive(internal);
    return IsInstanceAlive();
}

// Gives a scriptable object its disable and destroy callbacks as it is unloaded. The destroy
// callback needs a past Awake, so an object that never awoke is not told of its end.
void MonoBehaviour::WillUnloadScriptableObject()
{
    if (!CallOnDisableForUnload() || m_IsDestroying)
        return;
    // Set before the callback, so a destroy request made from inside it is refused by
    // OnBeforeDestroy.
    m_IsDestroying = true;
    if (m_DidAwake)
        if (ScriptingMethodPtr destroy = Method(kDestroy))
            CallMethodInactive(destroy);
}

void MonoBehaviour::ResetAndAwake(bool awake)
{
    Reset();
    ResetToContextDefaults();
    if (awake)
        AwakeAfterLoad(4);
}

// Builds a bit mask of the message groups the script handles, so that a sender can tell from the
// bits alone whether a group matters. Without an instance the mask is 0.
uint32_t MonoBehaviour::GetSupportedMessages()
{
    if (GetInstance() == nullptr || m_ScriptCache == nullptr)
        return 0;
    auto has = [this](const char* name)
    {
        // Message methods sit behind the script event slots: the message with ID 7 is found at
        // kScriptEventSlotCount + 7. A name that is not registered, or has a negative ID, counts
        // as not handled.
        for (MessageIdentifier* message : GetRegisteredMessages())
            if (message->messageID >= 0 && std::strcmp(message->messageName, name) == 0)
                return Method(kScriptEventSlotCount + message->messageID) != nullptr;
        return false;
    };
    // Names joined by || share one bit, because ?: binds more loosely than ||. A script with
    // OnCollisionEnter and OnTriggerStay gets 2 + 512 = 514.
    uint32_t mask = 0;
    mask |= has("OnCollisionStay") ? 1u : 0u;
    mask |= has("OnCollisionEnter") || has("OnCollisionExit") ? 2u : 0u;
    mask |= has("OnWillRenderObject") ? 16u : 0u;
    mask |= has("OnAnimatorMove") ? 64u : 0u;
    mask |= has("OnAnimatorIK") ? 128u : 0u;
    mask |= has("OnCollisionEnter2D") || has("OnCollisionExit2D") || has("OnCollisionStay2D") ? 256u : 0u;
    mask |= has("OnTriggerStay") ? 512u : 0u;
    return mask;
}

void MonoBehaviour::OnBeforeDestroy()
{
    // Reached when a disable or destroy callback asks for its own object to be destroyed again;
    // going on would run those callbacks inside themselves.
    if (m_IsDestroying)
    {
        BehaviourError("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
                       GetInstanceID());
        return;
    }
    m_IsDestroying = true;
    // An object that never awoke has no set-up to undo, so its script hears nothing.
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    const int type = m_ScriptCache != nullptr ? m_ScriptCache->scriptType : -1;
    // A component gets its disable calls from RemoveFromManager. A scriptable object is in no
    // manager, so its calls are made here, before the destroy callback.
    if (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived)
    {
        if (ScriptingMethodPtr disable = Method(kDisable))
            CallMethodInactive(disable);
        if (IsInstanceAlive())
            if (ScriptingMethodPtr internal = Method(kDisableInternal))
                CallMethodInactive(internal);
    }
    if (IsInstanceAlive())
        if (ScriptingMethodPtr destroy = Method(kDestroy))
            CallMethodInactive(destroy);
}

void MonoBehaviour::Deactivate(int mode)
{
    StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

// Unlinks the nodes itself instead of calling RemoveFromManager, which would call the script's
// disable methods. The script cache goes only after the filter and coroutine clean-up.
void MonoBehaviour::CleanupBeforeDestroy()
{
    m_UpdateNode.Unlink();
    m_FixedUpdateNode.Unlink();
    m_LateUpdateNode.Unlink();
    m_GUINode.Unlink();
    m_RenderObjectNode.Unlink();
    // A camera's filter list would keep a pointer to this behaviour.
    RemoveImageFilter();
    // A record left running would keep a pointer to this behaviour.
    StopAllCoroutines();
    DestroyCustomFilter();
    m_Methods = nullptr;
    MonoScriptCache::Release(m_ScriptCache);
    m_ScriptCache = nullptr;
    Behaviour::CleanupBeforeDestroy();
}

// A component goes by its game object's name, and m_Name serves only a behaviour without one. The
// pointer belongs to whichever object holds the name.
const char* MonoBehaviour::GetName() const
{
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

// On a component this renames the whole game object. Without one, null is stored as an empty name.
void MonoBehaviour::SetName(const char* name)
{
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // Read into a copy, because the binding functions compare the new reference with m_Script to
    // see whether anything changed.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script");
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // Unchanged, the reference only repeats the missing-script check.
        if (transfer.GetWriteBack())
            SetScript(script);
    }
    else
    {
        EngineString name(m_Name.c_str());
        transfer.Transfer(name, "m_Name", kMetaInternalNode);
        if constexpr (TransferFunction::kIsReading)
        {
            m_Name = name.c_str();
            // The script has to be bound before the managed fields are read below: the class
            // decides which fields there are, and the instance is where they are stored.
            ApplyReadScript(script);
        }
    }
    // Without an instance, no script fields are transferred.
    if (ScriptingObjectPtr instance = GetInstance())
        TransferScriptingFields(transfer, instance, GetScriptClass(), m_ScriptCache);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)
INSTANTIATE_OBJECT_TRANSFER(MonoBehaviour)

namespace
{
void HandleScriptMessage(Object* receiver, int messageID, MessageData& data)
{
    static_cast<MonoBehaviour*>(receiver)->HandleNotificationMessage(messageID, data);
}

bool CanHandleScriptMessage(Object* receiver, int messageID, MessageData&)
{
    return static_cast<MonoBehaviour*>(receiver)->CanHandleNotificationMessage(messageID);
}
}

void MonoBehaviour::InitializeClass()
{
    // One pair of functions takes every message for this class, since which messages are handled
    // depends on the script of each object and is known only when the message arrives.
    GetMessageHandler().RegisterAllMessagesCallback(kClassMonoBehaviour, &HandleScriptMessage, &CanHandleScriptMessage);
    RegisterMonoBehaviourAnimationBinding();
}

// The sign test keeps an unregistered message out of the script events: ID -1 would otherwise give
// slot kScriptEventSlotCount - 1, which is the last of those.
bool MonoBehaviour::CanHandleNotificationMessage(int messageID) const
{
    return messageID >= 0 && GetInstance() != nullptr && Method(kScriptEventSlotCount + messageID) != nullptr;
}

// A dormant behaviour gets no message; a disabled one only those not kept
// for enabled receivers.
void MonoBehaviour::HandleNotificationMessage(int messageID, MessageData& data)
{
    if (!CanHandleNotificationMessage(messageID) || IsDormant())
        return;
    if (!GetEnabled() && (GetMessageHandler().GetMessageIdentifier(messageID).options & kMessageEnabledOnly) != 0)
        return;
    ScriptingMethodPtr method = Method(kScriptEventSlotCount + messageID);
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.objectInstanceIDContextForException = GetInstanceID();
    // A method declared without a parameter is still called; it just does not get the message's
    // data.
    if (scripting_method_get_param_count(method) == 1)
    {
        switch (data.type)
        {
        case kMessageDataBool:
            invocation.arguments.AddBool(data.data != 0);
            break;
        case kMessageDataInt:
            invocation.arguments.AddInt(static_cast<int32_t>(data.data));
            break;
        case kMessageDataFloat:
            invocation.arguments.AddFloat(data.GetFloat());
            break;
        case kMessageDataScriptObject:
            // An object of the wrong class drops the message for this receiver, after an error
            // that names both classes.
            if (!ScriptObjectFitsParameter(method, data.scriptObject, GetInstanceID()))
                return;
            invocation.arguments.AddObject(data.scriptObject);
            break;
        case kMessageDataCollision:
        case kMessageDataCollision2D:
        {
            // The physics library that sent the record makes its managed form.
            const MessageArgumentHooks& hooks = GetMessageArgumentHooks();
            auto convert = data.type == kMessageDataCollision ? hooks.collision : hooks.collision2D;
            // For these two types the data word carries the address of the sender's record.
            void* record = reinterpret_cast<void*>(data.data);
            invocation.arguments.AddObject(convert != nullptr && record != nullptr ? convert(record) : nullptr);
            break;
        }
        default:
            // Types above 0 and below kMessageDataInt carry an engine object, which is passed as
            // its managed wrapper. For the rest the method still gets its one argument, as null.
            invocation.arguments.AddObject(data.type > 0 && data.type < kMessageDataInt
                                               ? GetOrCreateScriptingWrapper(data.GetObject<Object>())
                                               : nullptr);
            break;
        }
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    // A message method may be a coroutine as well; it is started only if the call did not throw
    // and left the behaviour alive.
    if (exception == nullptr && result != nullptr && ScriptingMethodReturnsEnumerator(method) && IsInstanceAlive())
        Coroutine::Create(this, result, method, 0);
}
void MonoBehaviour::CleanupClass()
{
    UnregisterMonoBehaviourAnimationBinding();
}

MonoBehaviour* IsMonoBehaviour(Object* object)
{
    // The class ID is checked before the cast, so null and objects of other classes give null.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), kClassMonoBehaviour))
        return nullptr;
    return dynamic_cast<MonoBehaviour*>(object);
}
