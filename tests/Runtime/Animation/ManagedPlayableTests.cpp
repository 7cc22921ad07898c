// Playables made by scripts: the director finds their classes' callbacks,
// calls them from the player loop, owns their nodes and destroys them when
// they are released or the level is unloaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/Animation/Director.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Each callback below appends one line here, and the tests compare the whole vector, so a missing,
// extra or misplaced call fails alike.
std::vector<std::string> g_PlayableCalls;

struct ScriptPlayable : ZarvikObject
{
    // Registered below as the script field "m_Ptr". It turns null once the node is released or the
    // level is unloaded, so node() must not be dereferenced after that.
    void* m_Ptr;
    ::Playable* node() const { return static_cast<::Playable*>(m_Ptr); }
    static inline ZarvikClass* zarvik_class;
};

// Arrives by value in the callbacks, which read its members straight from memory, so the offsets
// count. With the explicit padding, time sits at byte 8 and the whole struct is 32 bytes.
struct ScriptFrame
{
    int32_t frameId;
    int32_t padding;
    double time;
    double previousTime;
    float timeScale;
    int32_t tail;
    static inline ZarvikClass* zarvik_class;
};

// ScriptProcess compares by identity with this pointer. While it is still null, a null data
// argument also counts as a match.
ZarvikObject* g_ScriptPlayerData = nullptr;

void ScriptPlayableCtor(ScriptPlayable*, const ZarvikMethod*) {}
void ScriptPrepare(ScriptPlayable*, ScriptFrame frame, const ZarvikMethod*)
{
    // std::to_string prints six decimals, so a time of 0.5 is recorded as "0.500000"; the expected
    // strings depend on that.
    g_PlayableCalls.push_back("prepare " + std::to_string(frame.frameId) + " at " + std::to_string(frame.time));
}
void ScriptProcess(ScriptPlayable*, ScriptFrame frame, ZarvikObject* data, const ZarvikMethod*)
{
    g_PlayableCalls.push_back("process " + std::to_string(frame.frameId) +
                              (data == g_ScriptPlayerData ? " with data" : " without"));
}
void ScriptOnSetTime(ScriptPlayable*, float time, const ZarvikMethod*)
{
    g_PlayableCalls.push_back("time " + std::to_string(time));
}

struct ScriptPlayableClasses
{
    // counter and twin have the same methods, which shows that callback rows belong to classes and
    // not to functions. quiet has no callback, prepareOnly has one but lacks "OnSetTime", and
    // timed has just "OnSetTime".
    ZarvikClass *base, *counter, *twin, *quiet, *prepareOnly, *timed;
};

const ScriptPlayableClasses& DefineScriptPlayableClasses()
{
    // The static initializer runs once per process, so the SetUp of later tests reuses these
    // classes instead of registering them again.
    static const ScriptPlayableClasses classes = []
    {
        ZarvikImage* image = zarvik::register_image("Playables.dll");
        ScriptPlayableClasses made{};
        ScriptFrame::zarvik_class =
            zarvik::ClassDef<ScriptFrame>(image, "KovexEngine.Experimental.Director", "FrameData")
                .field("m_FrameID", &ScriptFrame::frameId)
                .done();
        made.base = zarvik::ClassDef<ScriptPlayable>(image, "KovexEngine.Experimental.Director", "Playable")
                        .field("m_Ptr", &ScriptPlayable::m_Ptr)
                        .method<&ScriptPlayableCtor>(".ctor")
                        .done();
        // Returns an unfinished definition with made.base as parent and an empty namespace; the
        // caller adds methods and must end with done() to get the class.
        auto derived = [&](const char* name) { return zarvik::ClassDef<ScriptPlayable>(image, "", name, made.base); };
        made.counter =
            derived("Counter").method<&ScriptPrepare>("PrepareFrame").method<&ScriptProcess>("ProcessFrame").done();
        made.twin =
            derived("Twin").method<&ScriptPrepare>("PrepareFrame").method<&ScriptProcess>("ProcessFrame").done();
        // A constructor is a method but not a callback, so this class still ends up without a
        // callback row.
        made.quiet = derived("Quiet").method<&ScriptPlayableCtor>(".ctor").done();
        made.prepareOnly = derived("PrepareOnly").method<&ScriptPrepare>("PrepareFrame").done();
        made.timed = derived("Timed").method<&ScriptOnSetTime>("OnSetTime").done();
        ScriptPlayable::zarvik_class = made.base;
        return made;
    }();
    // Stands outside the static initializer, so it runs for every test, and after the image and
    // its classes are registered.
    StartTestScripting({"Playables.dll"});
    return classes;
}

// A native input that records the times it is given.
class InputTimeRecorder : public ::Playable
{
public:
    // Does not call the base version, so the time is recorded once and goes no further down.
    void SetTime(double time) override { g_PlayableCalls.push_back("input " + std::to_string(time)); }
};

class SilentDirectorPlayer : public DirectorPlayer
{
public:
    SilentDirectorPlayer() : DirectorPlayer(MemLabel::BaseObject) {}
    int GetClassID() const override { return kClassBehaviour; }
};

class ManagedPlayables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes come first because this call also starts scripting; the director is checked
        // and emptied after it, so that live counts begin at zero.
        classes = &DefineScriptPlayableClasses();
        ASSERT_NE(GetDirectorManager(), nullptr);
        GetDirectorManager()->ClearPlayables();
        g_PlayableCalls.clear();
    }
    void TearDown() override { GetDirectorManager()->ClearPlayables(); }
    // The new object has no usable node until CreateForManagedObject has run; afterwards node()
    // can be used at once, as the tests do.
    ScriptPlayable* New(ZarvikClass* klass)
    {
        auto* object = static_cast<ScriptPlayable*>(scripting_object_new(klass));
        Playable::CreateForManagedObject(object);
        return object;
    }
    const ScriptPlayableClasses* classes = nullptr;
};
}

TEST_F(ManagedPlayables, ClassesGetOneCallbackRowEachOrNone)
{
    ScriptPlayable* counter = New(classes->counter);
    ScriptPlayable* twin = New(classes->twin);
    ScriptPlayable* quiet = New(classes->quiet);
    ScriptPlayable* second = New(classes->counter);
    // Rows are numbered as classes first appear: counter takes 1, twin takes 2, quiet takes none
    // and reports -1, and the second counter object shares row 1.
    EXPECT_EQ(counter->node()->GetCallbackClassIndex(), 1);
    EXPECT_EQ(twin->node()->GetCallbackClassIndex(), 2);
    EXPECT_EQ(quiet->node()->GetCallbackClassIndex(), -1);
    EXPECT_EQ(second->node()->GetCallbackClassIndex(), 1);
    // A class with script callbacks has to be prepared on the main thread; one without them may be
    // prepared elsewhere.
    EXPECT_FALSE(counter->node()->CanPrepareOffMainThread());
    EXPECT_TRUE(quiet->node()->CanPrepareOffMainThread());
    EXPECT_NE(counter->node()->GetGCHandle(), 0u);
    EXPECT_EQ(Playable::GetScriptingObject(counter->node()), counter);
    EXPECT_EQ(Playable::GetScriptingObject(kPlayerMarker), nullptr);
}

TEST_F(ManagedPlayables, TheDirectorCallsPrepareAndProcessWithTheFrameAndThePlayerData)
{
    ScriptPlayable* root = New(classes->counter);
    ScriptPlayable* input = New(classes->quiet);
    // Output 0 of the input feeds the root; an input port of -1 appends a new port.
    ASSERT_TRUE(Playable::Connect(input->node(), root->node(), 0, -1));
    g_ScriptPlayerData = scripting_object_new(classes->quiet);
    SilentDirectorPlayer player;
    player.Play(root->node(), g_ScriptPlayerData);
    // Drops anything recorded while starting, so the comparison covers a single update.
    g_PlayableCalls.clear();
    GetDirectorManager()->AdvanceFrameTime(0.5f, 0.5f, 1);
    CallPlayerLoopHook(kDirectorUpdateHook, 0);
    // Frame 1 and time 0.5 come from AdvanceFrameTime. Prepare runs before process, and the
    // connected quiet input adds no line though it counts as a live node.
    EXPECT_EQ(g_PlayableCalls, (std::vector<std::string>{"prepare 1 at 0.500000", "process 1 with data"}));
    EXPECT_EQ(GetDirectorManager()->GetLivePlayableCount(), 2u);
    // The update after Stop runs while the player still exists; being the last local declared, the
    // player is destroyed first.
    player.Stop();
    CallPlayerLoopHook(kDirectorUpdateHook, 0);
}

// A class that defines callbacks but not "OnSetTime" keeps the time from
// its inputs; one without callbacks passes it on; "OnSetTime" hears it first.
TEST_F(ManagedPlayables, SetTimeReachesTheInputsUnlessTheClassLeavesOutOnSetTime)
{
    struct Case
    {
        ZarvikClass* klass;
        std::vector<std::string> heard;
    };
    // The time 2.0 stops at prepareOnly, passes through quiet to the input, and reaches the timed
    // callback before the input.
    const Case cases[] = {
        {classes->prepareOnly, {}},
        {classes->quiet, {"input 2.000000"}},
        {classes->timed, {"time 2.000000", "input 2.000000"}},
    };
    for (const Case& c : cases)
    {
        ScriptPlayable* root = New(c.klass);
        InputTimeRecorder input;
        ASSERT_TRUE(Playable::Connect(&input, root->node(), 0, -1));
        g_PlayableCalls.clear();
        root->node()->SetTime(2.0);
        EXPECT_EQ(g_PlayableCalls, c.heard) << zarvik_class_get_name(c.klass);
        // The input lives on the stack while the root stays alive until TearDown, so the link must
        // be cut before this iteration ends.
        Playable::DisconnectInput(root->node(), 0);
    }
}

// A released node goes at the next stage point and leaves no dangling input
// behind; at level unload every managed node goes, a graph that outlives
// its root stops visiting it, and the callback table starts again.
TEST_F(ManagedPlayables, ReleasedAndUnloadedNodesLeaveNothingPointingAtThem)
{
    ScriptPlayable* root = New(classes->counter);
    ScriptPlayable* input = New(classes->counter);
    ASSERT_TRUE(Playable::Connect(input->node(), root->node(), 0, -1));
    SilentDirectorPlayer player;
    player.Play(root->node());
    CallPlayerLoopHook(kDirectorUpdateHook, 0);
    ASSERT_EQ(GetDirectorManager()->GetLivePlayableCount(), 2u);

    // Kept because the input slot is checked through the node itself, which stays valid until the
    // unload below.
    Playable* rootNode = root->node();
    Playable::Release(input->node());
    // The script object loses its pointer at once, while the node itself is dropped from the live
    // count by the next update.
    EXPECT_EQ(input->node(), nullptr);
    CallPlayerLoopHook(kDirectorUpdateHook, 0);
    EXPECT_EQ(GetDirectorManager()->GetLivePlayableCount(), 1u);
    EXPECT_EQ(rootNode->GetInput(0).playable, nullptr);

    GetGlobalCallbacks().worldDestroyed.Invoke();
    EXPECT_EQ(root->node(), nullptr);
    EXPECT_EQ(GetDirectorManager()->GetLivePlayableCount(), 0u);
    // The player keeps its graph after the root is gone, but with no bindings left, so the
    // following update has nothing to call.
    ASSERT_NE(player.GetGraph(), nullptr);
    EXPECT_EQ(player.GetGraph()->GetBindingCount(), 0u);
    g_PlayableCalls.clear();
    GetDirectorManager()->AdvanceFrameTime(0.5f, 0.5f, 1);
    CallPlayerLoopHook(kDirectorUpdateHook, 0); // freed root not visited (the sanitizer watches)
    EXPECT_TRUE(g_PlayableCalls.empty());
    // twin gets row 1 here; had the row of counter survived the unload, it would get 2.
    EXPECT_EQ(New(classes->twin)->node()->GetCallbackClassIndex(), 1);
    player.Stop();
}
