// The state-machine behaviour messages as a script class's method table
// sees them: which forms are taken, which are refused with the script
// error, and that StateMachineBehaviour's own declarations are not found.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/StateMachineMessages.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/ScriptFrames.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Defines script classes whose state-machine methods have various parameter lists and checks which
// of them the message table accepts. The native functions below only supply signatures; their
// bodies are empty, and the tests ask whether a slot is filled without sending a message.
// DefineScripts registers the classes once, the suite then starts scripting and the animation
// manager, and the tests query class and slot pairs. Refused forms must also leave a script error
// in the captured log.
struct AnimatorParameter : ZarvikObject
{
    int32_t m_InstanceID;
    void* m_CachedPtr;
    static inline ZarvikClass* zarvik_class;
};

using Self = TestEngineObject*;
using Info = TestAnimatorStateInfo;
using Playable = TestAnimatorControllerPlayable;
void Ctor(Self, const ZarvikMethod*) {}
void NoParameters(Self, const ZarvikMethod*) {}
// The script sees the parameters between Self and the method pointer, here three: Animator, state
// and layer.
void ThreeOfState(Self, AnimatorParameter*, Info, int32_t, const ZarvikMethod*) {}
void FourOfState(Self, AnimatorParameter*, Info, int32_t, Playable, const ZarvikMethod*) {}
// Differs from the accepted form only in the type of its last parameter, float for int.
void FloatLayer(Self, AnimatorParameter*, Info, float, const ZarvikMethod*) {}
void TwoOfMachine(Self, AnimatorParameter*, int32_t, const ZarvikMethod*) {}
void ThreeOfMachine(Self, AnimatorParameter*, int32_t, Playable, const ZarvikMethod*) {}
// Has the right number of parameters for a state machine message but a state info as the second
// one.
void WrongMachine(Self, AnimatorParameter*, Info, const ZarvikMethod*) {}
void OneObject(Self, ZarvikObject*, const ZarvikMethod*) {}

struct Scripts
{
    ZarvikClass *messages, *inheritsOnly, *derived;
};

// Builds the classes on the first call; later calls return the same pointers, so suite set-up and
// tests can both call it.
const Scripts& DefineScripts()
{
    static const Scripts scripts = []
    {
        const TestEngineClasses& engine = GetTestEngineClasses();
        ZarvikImage* image = zarvik::register_image("StateMachines.dll");
        // Set before the definitions, whose method signatures use this type: the parameter has to
        // appear as the engine's own Animator class.
        AnimatorParameter::zarvik_class = zarvik_class_from_name(engine.image, "KovexEngine", "Animator");
        Scripts made{};
        made.messages = zarvik::ClassDef<TestEngineObject>(image, "", "MessageForms", engine.stateMachineBehaviour)
                            .method<&Ctor>(".ctor")
                            .method<&NoParameters>("OnStateEnter")
                            .method<&ThreeOfState>("OnStateExit")
                            .method<&FourOfState>("OnStateMove")
                            .method<&FloatLayer>("OnStateUpdate")
                            .method<&TwoOfMachine>("OnStateMachineEnter")
                            .method<&WrongMachine>("OnStateMachineExit")
                            .done();
        // Declares no message itself, so a lookup can only meet the declarations of
        // StateMachineBehaviour.
        made.inheritsOnly = DefineTestScriptClass(image, "", "InheritsOnly", engine.stateMachineBehaviour);
        // Has MessageForms as its base: it replaces OnStateMachineEnter with a longer form, adds
        // OnStateIK and inherits the rest.
        made.derived = zarvik::ClassDef<TestEngineObject>(image, "", "DerivedForms", made.messages)
                           .method<&Ctor>(".ctor")
                           .method<&ThreeOfMachine>("OnStateMachineEnter")
                           .method<&OneObject>("OnStateIK")
                           .done();
        // The classes above are defined over TestEngineObject itself, so its class pointer is set
        // to the engine's object class after the last of them.
        TestEngineObject::zarvik_class = engine.object;
        return made;
    }();
    return scripts;
}

class StateMachineMessages : public ::testing::Test
{
protected:
    // The order matters: the image must hold its classes before scripting starts with it, and the
    // animation manager comes after scripting.
    static void SetUpTestSuite()
    {
        DefineScripts();
        StartTestScripting({"StateMachines.dll"});
        AnimationManager::Initialize();
    }
    static void TearDownTestSuite() { AnimationManager::Cleanup(); }

    static bool Has(ZarvikClass* klass, int slot) { return ScriptClassHasMessage(klass, slot); }
};
} // namespace

TEST_F(StateMachineMessages, TheTableNamesTheSevenMessagesInSlotOrder)
{
    const char* const names[] = {"OnStateEnter", "OnStateExit",         "OnStateUpdate",     "OnStateMove",
                                 "OnStateIK",    "OnStateMachineEnter", "OnStateMachineExit"};
    // The slots are consecutive, starting at kStateEnterMessage: index 5, for example, must be
    // OnStateMachineEnter. Inserting a message in between shifts the ones after it.
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(GetScriptEventSlotName(kStateEnterMessage + i), names[i]);
}

TEST_F(StateMachineMessages, KnownFormsAreCheckedAndOthersPass)
{
    // Made before the lookups, since the refusals are logged while the slots are queried.
    LogCapture log;
    const Scripts& scripts = DefineScripts();
    struct Case
    {
        ZarvikClass* klass;
        int slot;
        bool found;
    };
    const Case cases[] = {
        {scripts.messages, kStateEnterMessage, true},        // no parameters: not checked
        {scripts.messages, kStateExitMessage, true},         // Animator, state, layer
        {scripts.messages, kStateMoveMessage, true},         // ... and the playable
        {scripts.messages, kStateUpdateMessage, false},      // a float layer
        {scripts.messages, kStateMachineEnterMessage, true}, // Animator, state machine path
        {scripts.messages, kStateMachineExitMessage, false}, // a state where the path belongs
        {scripts.messages, kStateIKMessage, false},          // only StateMachineBehaviour's own
        {scripts.inheritsOnly, kStateIKMessage, false},
        {scripts.derived, kStateMachineEnterMessage, true}, // its own three-parameter form
        {scripts.derived, kStateExitMessage, true},         // its base's
        {scripts.derived, kStateIKMessage, true},           // one parameter: not a known form
    };
    // Class name and slot are printed on failure, as the cases share this one expectation.
    for (const Case& c : cases)
        EXPECT_EQ(Has(c.klass, c.slot), c.found) << zarvik_class_get_name(c.klass) << " slot " << c.slot;

    // The error names the three-parameter form, although the longer one with the playable is
    // accepted as well.
    EXPECT_TRUE(log.Contains("Script error(MessageForms): OnStateUpdate.\nThe function parameters have to be of "
                             "type: Animator and AnimatorStateInfo and Int32.\nThe function will be ignored."));
    EXPECT_TRUE(log.Contains("Script error(MessageForms): OnStateMachineExit.\nThe function parameters have to be "
                             "of type: Animator and Int32.\nThe function will be ignored."));
}
