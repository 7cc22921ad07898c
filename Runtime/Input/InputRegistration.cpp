#include "Runtime/Input/InputRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IInput.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputBindings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"

namespace
{
Object* ProduceInputManager(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(InputManager, label)(label);
}

class InputModule : public IInput
{
public:
    void ProcessInput() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ProcessInput();
    }
    // The manager's frame state first, then the GUI event queue.
    void EndOfFrame() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ClearFrameState();
        ClearGUIEvents(GetGUIEventManager());
    }
    void ResetInputAxes() override
    {
        if (InputManager* input = GetInputManagerPtr())
            input->ResetInputAxes();
    }
    bool GetMousePosition(float& x, float& y) override
    {
        const InputManager* input = GetInputManagerPtr();
        if (input == nullptr)
            return false;
        x = input->m_MousePosition.x;
        y = input->m_MousePosition.y;
        return true;
    }
};

InputModule g_InputModule;

void RegisterInputModule(ModuleLifecycleCallbacks& block)
{
    block.create.Register(&InstallInputModule);
    block.setup.Register([] {});
    block.cleanup.Register(&RemoveInputModule);
}

// Beside the class registration the start-up calls, so that linking the
// start-up links the module in.
ModuleRegistration s_InputModule(&RegisterInputModule);
}

void RegisterInputClasses()
{
    ProvideClassFactory(kClassInputManager, &ProduceInputManager, static_cast<int>(sizeof(InputManager)));
    SetClassLifecycleCallbacks(kClassInputManager, &InputManager::InitializeClass, &InputManager::CleanupClass);
    // The scripts' input calls come with the class.
    (void)InputInternalCallsEntered();
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    if (steps.getGUIFlag == nullptr)
        steps.getGUIFlag = []
        {
            const InputManager* input = GetInputManagerPtr();
            return input != nullptr && input->m_GUIFlag;
        };
}

void InstallInputModule()
{
    SetIInput(&g_InputModule);
}

void RemoveInputModule()
{
    if (GetIInput() == &g_InputModule)
        SetIInput(nullptr);
}
