// The engine assembly's StateMachineBehaviour as scripts and the animator
// see it: its fourteen virtual messages, each in the short form and in the
// form that also takes the controller playable, and a script's overrides
// of either form taken by the animator's message table without a script
// error, while the base's own declarations are never messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/StateMachineMessages.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/StateMachineBehaviour.h"
#include "tests/scripts/engine/StartEngineAssembly.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{

// Checks the engine's StateMachineBehaviour from two sides: the methods its class declares, and
// the messages the animator finds on a script class derived from it. Suite set-up starts
// scripting, registers StateWatcher with four overrides and initialises AnimationManager, which
// the tear-down cleans up. One test walks the base's method list and calls two of its empty
// bodies; the other asks ScriptClassHasMessage about seven slots. The empty functions here serve
// as the registered overrides, and their signatures are what matters.
void Ctor(StateMachineBehaviour*, const ZarvikMethod*) {}
// The long form is the short form's parameters with the controller playable added at the end.
void EnterWithController(StateMachineBehaviour*, Animator*, AnimatorStateInfo, int32_t, AnimatorControllerPlayable*,
                         const ZarvikMethod*)
{
}
void ExitShort(StateMachineBehaviour*, Animator*, AnimatorStateInfo, int32_t, const ZarvikMethod*) {}
// State machine messages carry an integer where state messages have a state info and a layer
// integer, so their parameter check differs.
void MachineEnterWithController(StateMachineBehaviour*, Animator*, int32_t, AnimatorControllerPlayable*,
                                const ZarvikMethod*)
{
}
void MachineExitShort(StateMachineBehaviour*, Animator*, int32_t, const ZarvikMethod*) {}

struct StateWatcher : StateMachineBehaviour
{
    // StateWatcher needs a static of its own; without it StateWatcher::zarvik_class would name the
    // base's, and the lookups would examine the wrong class.
    static inline ZarvikClass* zarvik_class;
};

class StateMachineBehaviourApiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Scripting starts first because the registration below reads
        // StateMachineBehaviour::zarvik_class as the parent.
        StartEngineAssemblyScripting();
        // The static local registers the class once per process, even if the suite set-up runs
        // again.
        static const bool registered = []
        {
            zarvik::ClassDef<StateWatcher>(zarvik::register_image("StateWatchers.dll"), "Game", "StateWatcher",
                                           StateMachineBehaviour::zarvik_class)
                .method<&Ctor>(".ctor")
                .virtual_method<&EnterWithController>("OnStateEnter")
                .virtual_method<&ExitShort>("OnStateExit")
                .virtual_method<&MachineEnterWithController>("OnStateMachineEnter")
                .virtual_method<&MachineExitShort>("OnStateMachineExit")
                .done();
            return true;
        }();
        (void)registered;
        // Kept outside the one-time block so that each set-up is matched by the Cleanup in the
        // tear-down.
        AnimationManager::Initialize();
    }
    static void TearDownTestSuite() { AnimationManager::Cleanup(); }
};

// Lists the managed parameters by bare class name in declaration order. The trailing ZarvikMethod
// pointer of the native functions is not a managed parameter and does not appear.
std::vector<std::string> ParameterClasses(const ZarvikMethod* method)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < zarvik_method_get_param_count(method); ++i)
        names.push_back(zarvik_class_get_name(zarvik_method_get_param(method, i)->klass));
    return names;
}

TEST_F(StateMachineBehaviourApiTest, TheBaseDeclaresEachMessageInBothFormsAsVirtualEmptyMethods)
{
    ZarvikClass* base = StateMachineBehaviour::zarvik_class;
    ASSERT_NE(base, nullptr);
    EXPECT_NE(zarvik_class_get_flags(base) & kZarvikClassAbstract, 0u);
    EXPECT_STREQ(zarvik_class_get_name(zarvik_class_get_parent(base)), "ScriptableObject");
    const std::vector<std::string> state = {"Animator", "AnimatorStateInfo", "Int32"};
    const std::vector<std::string> machine = {"Animator", "Int32"};
    // Only the short form is written out; the long one is derived from it in the loop.
    struct Form
    {
        const char* name;
        std::vector<std::string> shortForm;
    };
    const Form forms[] = {{"OnStateEnter", state},        {"OnStateUpdate", state}, {"OnStateExit", state},
                          {"OnStateMove", state},         {"OnStateIK", state},     {"OnStateMachineEnter", machine},
                          {"OnStateMachineExit", machine}};
    int declared = 0;
    for (const Form& form : forms)
    {
        std::vector<std::string> longForm = form.shortForm;
        longForm.push_back("AnimatorControllerPlayable");
        std::vector<std::vector<std::string>> seen;
        // A null iterator starts the walk, and the call returns null once the methods are used up.
        void* iter = nullptr;
        while (const ZarvikMethod* method = zarvik_class_get_methods(base, &iter))
        {
            if (std::string(zarvik_method_get_name(method)) != form.name)
                continue;
            ++declared;
            EXPECT_NE(method->flags & kZarvikMethodVirtual, 0) << form.name;
            seen.push_back(ParameterClasses(method));
        }
        // Comparing the whole list fixes the number of overloads and their order: exactly two, the
        // short form first.
        EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{form.shortForm, longForm})) << form.name;
    }
    // Seven names in two forms each.
    EXPECT_EQ(declared, 14);

    // The bodies do nothing: calling one through the base raises nothing.
    auto* instance = reinterpret_cast<StateMachineBehaviour*>(zarvik_object_new(StateWatcher::zarvik_class));
    // The base is abstract, so the instance is a StateWatcher. Null animators and an empty state
    // info are enough because the bodies touch none of them.
    StateMachineBehaviour_OnState(instance, nullptr, AnimatorStateInfo{}, 0, nullptr);
    StateMachineBehaviour_OnStateMachineWithController(instance, nullptr, 7, nullptr, nullptr);
}

TEST_F(StateMachineBehaviourApiTest, AScriptsOverridesOfEitherFormAreMessagesAndTheBasesAreNot)
{
    // The capture has to exist before the first lookup, since a refused signature is reported
    // during the lookup.
    LogCapture log;
    struct Case
    {
        int slot;
        bool found;
    };
    const Case cases[] = {
        {kStateEnterMessage, true},        // with the controller playable
        {kStateExitMessage, true},         // the short form
        {kStateMachineEnterMessage, true}, // with the controller playable
        {kStateMachineExitMessage, true},  // the short form
        {kStateUpdateMessage, false},      // only the base's
        {kStateMoveMessage, false},        {kStateIKMessage, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptClassHasMessage(StateWatcher::zarvik_class, c.slot), c.found) << "slot " << c.slot;
    EXPECT_FALSE(log.Contains("Script error")) << "both forms pass the parameter check";
    // Asked about the base class itself, the lookup still does not count the base's own
    // declaration.
    EXPECT_FALSE(ScriptClassHasMessage(StateMachineBehaviour::zarvik_class, kStateEnterMessage));
}
}
}
