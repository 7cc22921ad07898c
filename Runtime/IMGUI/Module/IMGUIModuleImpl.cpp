/*
 * Runs one behaviour's OnGUI method as a bracketed pass and connects that service to the engine's
 * start-up, shutdown and player loop. Creation publishes the module through SetIIMGUI and installs
 * the hooks, which forward redraw and input to GUIManagerCalls. A pass opens the clip and the
 * display's GUIState, calls the managed begin, OnGUI and end methods in turn, then closes both
 * again, by a different route if OnGUI throws. Managed methods come from the shared class cache at
 * the time of each call, except EndGUIFromException, which is looked up by name.
 */
#include "Runtime/IMGUI/Module/IMGUIModuleImpl.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIDrawing.h"
#include "Runtime/IMGUI/Module/GUIManager.h"
#include "Runtime/IMGUI/Module/IMGUIBindings.h"
#include "Runtime/IMGUI/Module/IMGUIScriptingClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Hands a managed exception back instead of logging it, because DoGUI must first ask the managed
// side whether it only ended the GUI early. Null means OnGUI returned normally.
ScriptingExceptionPtr InvokeOnGUI(const ZarvikMethod* method, ScriptingObjectPtr target, int32_t instanceID)
{
    ScriptingInvocation invocation(method);
    invocation.target = target;
    invocation.objectInstanceIDContextForException = instanceID;
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception;
}

// A missing managed method makes this a silent no-op, so OnGUI still runs. The arguments are
// positional and must stay in this order.
void InvokeBeginGUI(int skinMode, int32_t instanceID, int layoutFlag)
{
    ScriptingMethodPtr method = GetIMGUIScriptingClasses().beginGUI;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddInt(skinMode);
    invocation.arguments.AddInt(instanceID);
    invocation.arguments.AddInt(layoutFlag);
    invocation.Invoke();
}

void InvokeEndGUI(int layoutFlag)
{
    ScriptingMethodPtr method = GetIMGUIScriptingClasses().endGUI;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddInt(layoutFlag);
    invocation.Invoke();
}

void MakeMasterEventCurrent(int display)
{
    ScriptingMethodPtr method = GetIMGUIScriptingClasses().makeMasterEventCurrent;
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddInt(display);
    invocation.Invoke();
}

class IMGUIModule : public IIMGUI
{
public:
    // Returns whether the current event ended up used, also after an exception. An ID that no
    // longer resolves to a MonoBehaviour returns false before any state is touched. The display's
    // currentEvent must already be set, since it is dereferenced at once.
    bool DoGUI(int display, IDList& idList, int layoutFlag, int skinMode, const ZarvikMethod* method, ZarvikClass*,
               int32_t instanceID) override
    {
        auto* behaviour = dynamic_cast<MonoBehaviour*>(FindInstanceIDInMap(instanceID));
        if (behaviour == nullptr)
            return false;
        GUIState& state = GetGUIState(display);
        GUIClip::Begin(state, *state.currentEvent);
        state.BeginOnGUI(idList);
        InvokeBeginGUI(skinMode, instanceID, layoutFlag);
        if (ScriptingExceptionPtr exception = InvokeOnGUI(method, behaviour->GetInstance(), instanceID))
        {
            // InvokeEndGUI is skipped on this path: the managed side unwinds through
            // EndGUIFromException, and the clips are reset rather than ended because OnGUI may
            // have stopped with some still open.
            const bool absorbed = EndGUIFromException(exception);
            GUIClip::Reset(state);
            state.EndOnGUI();
            // The error is reported; an event used before it stays used.
            if (!absorbed)
                LogManagedException(exception, instanceID);
        }
        else
        {
            InvokeEndGUI(layoutFlag);
            state.EndOnGUI();
            // Script code may have made another record the current event.
            GUIClip::End(state, *state.currentEvent);
        }
        return state.currentEvent->type == InputEvent::kUsed;
    }

    // The list's own head is refused, as unlinking it would detach the list from its anchor.
    // Unlinking first means a node added twice moves to the back instead of being linked in two
    // places.
    void AddGUIBehaviour(BehaviourListNode& node) override
    {
        GUIManager* manager = GetGUIManagerPtr();
        if (manager == nullptr || &node == &manager->behaviours.head)
            return;
        node.Unlink();
        manager->behaviours.push_back(node);
    }

    ZarvikClass* GetGUIStyleClass() override { return GetIMGUIScriptingClasses().guiStyle; }

    // Falls back to 1 when there is no class, no managed method, an exception, or a result of -1.
    // A result of 4 is returned as 4.
    int32_t GetGUITargetDisplays(ZarvikClass* klass) override
    {
        ScriptingMethodPtr method = klass != nullptr ? GetIMGUIScriptingClasses().getGUITargetAttrValue : nullptr;
        if (method == nullptr)
            return 1;
        ScriptingInvocation invocation(method);
        invocation.arguments.AddObject(scripting_class_get_type_object(klass));
        invocation.arguments.AddString("OnGUI");
        ScriptingExceptionPtr exception = nullptr;
        const int32_t mask = invocation.InvokeInt(&exception);
        return exception != nullptr || mask == -1 ? 1 : mask;
    }

    // True only if the managed call returned true without throwing itself. Any failure here yields
    // false, so DoGUI still logs the original exception.
    static bool EndGUIFromException(ScriptingExceptionPtr exception)
    {
        // Looked up by name on every use.
        ScriptingInvocation invocation("KovexEngine.dll", "KovexEngine", "GUIUtility", "EndGUIFromException");
        if (invocation.method.method == nullptr)
            return false;
        invocation.arguments.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        ScriptingExceptionPtr thrown = nullptr;
        return invocation.InvokeBool(&thrown) && thrown == nullptr;
    }
};

IMGUIModule* g_Module = nullptr;

// The redraw takes the input back from the GUI: the flag is clear until the
// GUI sets it again.
void RenderHook(int display)
{
    if (InputManager* input = GetInputManagerPtr())
        input->m_GUIFlag = false;
    GUIManagerCalls::RenderDisplayGUI(display);
}

void InputHook(int)
{
    GUIManagerCalls::ProcessQueuedEvents();
}

void RegisterCallbacks(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&CreateIMGUIModule);
    block.setup.Register([] {});
    block.cleanup.Register(&DestroyIMGUIModule);
}

// Constructed during static initialisation, so the callbacks are handed over before start-up code
// asks for them.
ModuleRegistration s_IMGUIModuleRegistration(&RegisterCallbacks);
} // namespace

// A second call does nothing while the module exists. The memory label must match the one used for
// the delete in DestroyIMGUIModule.
void CreateIMGUIModule()
{
    if (g_Module != nullptr)
        return;
    g_Module = KOVEX_NEW_ALIGNED(IMGUIModule, MemLabel::EditorGui, 16)();
    SetIIMGUI(g_Module);
    SetPlayerLoopHook(kIMGUIRedrawHook, &RenderHook);
    SetPlayerLoopHook(kIMGUIInputHook, &InputHook);
    SetGUIClipDeviceSetup(&SetupGUIDeviceForClip);
    SetMakeMasterEventCurrentFunction(&MakeMasterEventCurrent);
    InitializeGUIManager();
}

void DestroyIMGUIModule()
{
    if (g_Module == nullptr)
        return;
    // The manager and drawing resources go first, while the module is still published. Clearing
    // g_Module afterwards lets a later create start afresh.
    CleanupGUIManager();
    CleanupGUIDrawing();
    SetPlayerLoopHook(kIMGUIRedrawHook, nullptr);
    SetPlayerLoopHook(kIMGUIInputHook, nullptr);
    KOVEX_DELETE(g_Module, MemLabel::EditorGui);
    g_Module = nullptr;
    SetIIMGUI(nullptr);
}

void RegisterIMGUIModule()
{
    (void)IMGUIInternalCallsEntered();
}
