// The animation tests' start-up: the object model with the engine's class
// list and the animation classes, and a component that records the motion
// messages it hears.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"

std::vector<std::string>& MotionMessageLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{
Object* ProduceMotionUser(MemLabel label, ObjectCreationMode) { return KOVEX_NEW(TestMotionUser, label)(label); }

void RecordMotionMessage(Object* receiver, int messageID, MessageData&)
{
    MotionMessageLog().push_back(std::string(static_cast<TestMotionUser*>(receiver)->tag) + ":" +
                                 GetMessageHandler().GetMessageName(messageID));
}

void RegisterAnimationTestClasses()
{
    Object::RegisterClass(kClassTestMotionUser, kClassComponent, "TestMotionUser", sizeof(TestMotionUser),
                          &ProduceMotionUser, false);
}

void EnterAnimationTestClasses()
{
    RegisterAnimationClasses();
    RegisterClassCallbacks(kClassTestMotionUser, &RegisterAnimationTestClasses, nullptr, nullptr, nullptr);
}

void RegisterAnimationTestMessages()
{
    GetMessageHandler().RegisterMessageCallback(kClassTestMotionUser, kOnDidModifyMotion, &RecordMotionMessage, 0);
    GetMessageHandler().RegisterMessageCallback(kClassTestMotionUser, kOnDidDeleteMotion, &RecordMotionMessage, 0);
}

class AnimationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
        GetModuleLifecycleCallbacks().create.Invoke();
        ObjectModelStartupHooks hooks = EngineClassListHooks();
        hooks.registerClasses = &EnterAnimationTestClasses;
        hooks.registerMessages = &RegisterAnimationTestMessages;
        InitializeObjectModel(hooks);
    }
    void TearDown() override
    {
        CleanupObjectModel();
        GetModuleLifecycleCallbacks().cleanup.Invoke();
    }
};

const auto* const s_Environment = ::testing::AddGlobalTestEnvironment(new AnimationEnvironment);
}
