// Playables made by scripts over the engine's graph: identity by unique id
// (disposed playables are all "none"), the validity and port checks that run
// before the graph is touched, and wiring, weights, time and state read back
// through the native bodies.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/Playable.h"
#include "Runtime/Animation/PlayableBindings.h"
#include "scripts/engine/Playable.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// Drives the script-side playable calls and checks their answers against the engine's graph. A
// managed playable points through m_Ptr to its native node; disposing it clears that pointer but
// leaves the managed object usable, and much of what is tested is how calls treat such a released
// playable. Outer calls check playables and ports first and raise their own messages, while the
// bodies beneath them raise "GetRef" or quietly do nothing. ManagedExceptionRaisedBy turns a
// raised exception into text, empty when none was raised. Each test disposes the playables that
// own a node before it ends.
class PlayableApiTest : public EngineScriptsTest
{
protected:
    // The base fixture is set up first. If the internal calls were not entered, the fatal
    // assertion keeps the test body from running at all.
    void SetUp() override
    {
        EngineScriptsTest::SetUp();
        ASSERT_TRUE(PlayableInternalCallsEntered());
    }

    // Allocation and construction are separate steps, so the constructor is called by hand. With
    // createNative false the playable has no node and m_Ptr stays null; otherwise the caller must
    // dispose it.
    Playable* Make(bool createNative = true)
    {
        auto* playable = reinterpret_cast<Playable*>(zarvik_object_new(Playable::zarvik_class));
        Playable_ctor_create(playable, createNative, nullptr);
        return playable;
    }
    // Gives the native node for checks that go round the managed calls. It is null once the
    // playable is disposed, so use it only on a live one.
    static ::Playable* Node(Playable* playable) { return static_cast<::Playable*>(playable->m_Ptr); }
};

TEST_F(PlayableApiTest, IdentityIsTheUniqueIdAndReleasedPlayablesAreAllNone)
{
    Playable* a = Make();
    Playable* b = Make();
    ASSERT_NE(a->m_Ptr, nullptr);
    EXPECT_NE(a->m_UniqueId, b->m_UniqueId);
    // The hash code is the id kept in the managed object, and the next line asks the native body
    // for it, so both sides must agree.
    EXPECT_EQ(Playable_GetHashCode(a, nullptr), a->m_UniqueId);
    EXPECT_EQ(Playable_GetUniqueIDInternal(a, nullptr), a->m_UniqueId);
    EXPECT_TRUE(Playable_op_Equality(nullptr, a, a, nullptr));
    EXPECT_FALSE(Playable_op_Equality(nullptr, a, b, nullptr));
    EXPECT_TRUE(Playable_op_Inequality(nullptr, a, b, nullptr));
    EXPECT_TRUE(Playable_op_Implicit(nullptr, a, nullptr));
    EXPECT_TRUE(Playable_Equals(a, a, nullptr));
    EXPECT_FALSE(Playable_Equals(a, reinterpret_cast<ZarvikObject*>(zarvik_string_new("a")), nullptr))
        << "another class is null, and a is valid";

    // One released: unequal; both released: equal, and equal to null.
    Playable_Dispose(b, nullptr);
    // Only the link to the node is gone. The managed object b can still be passed to the
    // comparisons below, where it counts as none.
    EXPECT_EQ(b->m_Ptr, nullptr);
    EXPECT_FALSE(Playable_op_Equality(nullptr, a, b, nullptr));
    EXPECT_TRUE(Playable_op_Equality(nullptr, b, nullptr, nullptr));
    EXPECT_FALSE(Playable_op_Implicit(nullptr, b, nullptr));
    Playable_Dispose(a, nullptr);
    // These two had different ids and were unequal while both lived. With both released, validity
    // decides and the ids no longer matter.
    EXPECT_TRUE(Playable_op_Equality(nullptr, a, b, nullptr));
    EXPECT_FALSE(Playable_IsValid(nullptr, a, nullptr));
    // A null reference raises here, whereas the equality operator above accepts null and treats it
    // as none.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { Playable_IsValid(nullptr, nullptr, nullptr); }),
              "NullReferenceException: ");
    // A second release finds nothing to let go.
    Playable_Dispose(a, nullptr);

    // A playable made without a node still receives a positive id. It holds nothing native, so it
    // is not disposed.
    Playable* hollow = Make(false);
    EXPECT_EQ(hollow->m_Ptr, nullptr);
    EXPECT_GT(hollow->m_UniqueId, 0);
}

TEST_F(PlayableApiTest, ConnectingWiresTheGraphAndReadsBack)
{
    Playable* mixer = Make();
    Playable* first = Make();
    Playable* second = Make();
    // The source comes before the target. Each default connection adds an input port to the mixer,
    // so first lands on port 0 and second on port 1.
    EXPECT_TRUE(Playable_ConnectDefault(nullptr, first, mixer, nullptr));
    EXPECT_TRUE(Playable_ConnectDefault(nullptr, second, mixer, nullptr));
    EXPECT_EQ(Playable_get_inputCount(mixer, nullptr), 2);
    EXPECT_EQ(Playable_get_outputCount(first, nullptr), 1);
    EXPECT_EQ(Playable_GetInput(mixer, 1, nullptr), second);
    EXPECT_EQ(Playable_GetOutput(first, 0, nullptr), mixer);
    // Port 2 is one past the last. Reading an input there gives null, unlike the weight calls,
    // which raise for a missing port.
    EXPECT_EQ(Playable_GetInput(mixer, 2, nullptr), nullptr);
    ZarvikArray* inputs = Playable_GetInputs(mixer, nullptr);
    ASSERT_EQ(inputs->max_length, 2u);
    EXPECT_EQ(zarvik::ArrayAt<Playable*>(inputs, 0), first);
    EXPECT_EQ(zarvik::ArrayAt<Playable*>(inputs, 1), second);
    EXPECT_EQ(Playable_GetOutputs(second, nullptr)->max_length, 1u);

    Playable_SetInputWeight(mixer, 1, 0.25f, nullptr);
    EXPECT_EQ(Playable_GetInputWeight(mixer, 1, nullptr), 0.25f);
    // Reading the weight from the node itself shows that it reached the graph and was not merely
    // remembered on the managed side. The value 0.25 is exact in binary, so plain equality is
    // enough.
    EXPECT_EQ(::Playable::GetInputWeight(Node(mixer), 1), 0.25f);

    // A cycle is refused by the graph and reported as false.
    EXPECT_FALSE(Playable_ConnectDefault(nullptr, mixer, first, nullptr));

    Playable_set_time(mixer, 1.5, nullptr);
    Playable_set_state(mixer, 0, nullptr);
    EXPECT_EQ(Playable_get_state(mixer, nullptr), 0);

    // Disconnecting empties the port but leaves it in place, while ClearInputs removes the ports
    // themselves and brings the count to 0.
    Playable_Disconnect(nullptr, mixer, 0, nullptr);
    EXPECT_EQ(Playable_GetInput(mixer, 0, nullptr), nullptr);
    Playable_ClearInputs(mixer, nullptr);
    EXPECT_EQ(Playable_get_inputCount(mixer, nullptr), 0);
    for (Playable* playable : {mixer, first, second})
        Playable_Dispose(playable, nullptr);
}

TEST_F(PlayableApiTest, InputsAndOutputsFillAScriptsList)
{
    Playable* mixer = Make();
    Playable* first = Make();
    Playable* second = Make();
    ASSERT_TRUE(Playable_ConnectDefault(nullptr, first, mixer, nullptr));
    ASSERT_TRUE(Playable_ConnectDefault(nullptr, second, mixer, nullptr));
    // Reads through the list's own count and items, so spare slots in its backing array never
    // appear in the comparison.
    auto items = [](PlayableList* list)
    {
        std::vector<ZarvikObject*> out;
        for (int32_t i = 0; i < zarvik::ObjectList_get_Count(list); ++i)
            out.push_back(zarvik::ObjectList_get_Item(list, i));
        return out;
    };
    // A list holding more than the inputs is emptied first.
    PlayableList* list = NewPlayableList();
    // Five fillers against two inputs make the list longer than the result, so leftovers would be
    // seen. They are kept in a vector because they own nodes that must be disposed at the end.
    std::vector<Playable*> fillers;
    for (int i = 0; i < 5; ++i)
        zarvik::ObjectList_Add(list, fillers.emplace_back(Make()));
    // Array and version are noted before the fill, to tell afterwards whether the storage was
    // reused and the change was counted.
    ZarvikArray* backing = list->_items;
    const int32_t version = list->_version;
    Playable_GetInputsList(mixer, list, nullptr);
    EXPECT_EQ(items(list), (std::vector<ZarvikObject*>{first, second}));
    EXPECT_EQ(list->_items, backing) << "a long enough array is kept";
    // Slot 3 held a filler and lies beyond the two new entries, so null there shows that the old
    // reference was dropped and not just hidden by a smaller count.
    EXPECT_EQ(zarvik::ArrayAt<ZarvikObject*>(backing, 3), nullptr) << "cleared by the list's own Clear";
    EXPECT_GT(list->_version, version);

    // An empty list grows to exactly the number of ports.
    PlayableList* outputs = NewPlayableList();
    Playable_GetOutputsList(first, outputs, nullptr);
    EXPECT_EQ(items(outputs), (std::vector<ZarvikObject*>{mixer}));
    // With one output the new array has length 1, with no spare room added for growth.
    EXPECT_EQ(zarvik_array_length(outputs->_items), 1u);
    // Port 0 loses its playable but keeps its place, so second stays at index 1 and does not move
    // down.
    Playable_Disconnect(nullptr, mixer, 0, nullptr);
    Playable_GetInputsList(mixer, list, nullptr);
    EXPECT_EQ(items(list), (std::vector<ZarvikObject*>{nullptr, second})) << "an empty port reads as null";

    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_GetInputsList(mixer, nullptr, nullptr); }),
              "NullReferenceException: ");
    // The native side refuses what is not a playable list before writing.
    using Fill = void (*)(Playable*, ZarvikObject*);
    // The body is called directly because the outer call above already raises on a null list, so
    // the body's own message for null could not be seen through it.
    auto fill = reinterpret_cast<Fill>(
        zarvik_resolve_icall("KovexEngine.Experimental.Director.Playable::GetInputsInternal(System.Object)"));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { fill(mixer, nullptr); }),
              "ArgumentException: The results list cannot be null");
    // This is a real list with the wrong element type. Its count is still 0 afterwards, so the
    // refusal came before anything was added.
    ZarvikObject* strings = reinterpret_cast<ZarvikObject*>(zarvik::new_string_list());
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { fill(mixer, strings); }),
              "ArgumentException: The results list must be a list of playables");
    EXPECT_EQ(zarvik::StringList_get_Count(reinterpret_cast<zarvik::StringList*>(strings)), 0);
    fillers.insert(fillers.end(), {mixer, first, second});
    for (Playable* playable : fillers)
        Playable_Dispose(playable, nullptr);
}

TEST_F(PlayableApiTest, BadPlayablesAndPortsAreRefusedBeforeTheGraph)
{
    Playable* target = Make();
    Playable* source = Make();
    Playable* released = Make();
    Playable_Dispose(released, nullptr);
    // The expected text names the parameter at fault, which lets the checks below tell a bad
    // target from a bad source.
    const std::string noTarget =
        std::string("NullReferenceException: ") + kPlayableNullPrefix + "target" + kPlayableNullSuffix;
    const std::string noSource =
        std::string("NullReferenceException: ") + kPlayableNullPrefix + "source" + kPlayableNullSuffix;
    // A released target and a null one raise the same message, since both count as no playable.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_ConnectDefault(nullptr, source, released, nullptr); }), noTarget);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_ConnectDefault(nullptr, source, nullptr, nullptr); }), noTarget);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_ConnectDefault(nullptr, released, target, nullptr); }), noSource);
    // The refused calls must leave no half-made link, so both the source's output and the target's
    // input count are looked at.
    EXPECT_EQ(Playable_GetOutput(source, 0, nullptr), nullptr) << "nothing reached the graph";
    EXPECT_EQ(Playable_get_inputCount(target, nullptr), 0);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_Disconnect(nullptr, released, 0, nullptr); }), noTarget);

    // One connection gives the target exactly one input, so 0 is the only valid port in the table
    // below.
    ASSERT_TRUE(Playable_ConnectDefault(nullptr, source, target, nullptr));
    const std::string negative = std::string("IndexOutOfRangeException: ") + kPlayableNegativePortMessage;
    struct Case
    {
        int32_t port;
        std::string raised;
    };
    // An empty text means that nothing is raised. Negative ports share one message whatever their
    // value, and port 1 is the first one too high, since it equals the input count of 1.
    const Case weightCases[] = {
        {0, ""},
        {-1, negative},
        {-2, negative},
        {1, "IndexOutOfRangeException: Input port 1 is out of range: the playable has 1 inputs"},
        {7, "IndexOutOfRangeException: Input port 7 is out of range: the playable has 1 inputs"},
    };
    for (const Case& c : weightCases)
    {
        EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_SetInputWeight(target, c.port, 0.5f, nullptr); }), c.raised)
            << "set, port " << c.port;
        EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_GetInputWeight(target, c.port, nullptr); }), c.raised)
            << "get, port " << c.port;
    }
    // Connect lets -1 through (append); Disconnect does not.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_Disconnect(nullptr, target, -1, nullptr); }), negative);
    // The -1 is the source's output port and passes, so the complaint is about input port 3. The
    // count checked next is still 1, so no port was added on the way.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_Connect(nullptr, source, target, -1, 3, nullptr); }),
              "IndexOutOfRangeException: Input port 3 is out of range: the playable has 1 inputs");
    EXPECT_EQ(Playable_get_inputCount(target, nullptr), 1);

    // The native bodies refuse a released playable themselves.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_get_time(released, nullptr); }),
              "NullReferenceException: GetRef");
    // Only these two still own nodes; released was disposed at the start.
    Playable_Dispose(source, nullptr);
    Playable_Dispose(target, nullptr);
}

// The native weight bodies: a weight is stored only when it is not negative
// and its port exists, and the setting body answers true either way; a
// missing port reads -1.
TEST_F(PlayableApiTest, TheWeightBodiesStoreOnlyValidWeightsAndAlwaysAnswerTrue)
{
    Playable* mixer = Make();
    Playable* input = Make();
    ASSERT_TRUE(Playable_ConnectDefault(nullptr, input, mixer, nullptr));
    struct Case
    {
        int32_t port;
        float weight;
        float read;
    };
    // The rows run in order on one mixer, so each builds on the last. Port 0 takes 0.5, keeps it
    // when -0.25 is refused, then takes 0, which is allowed because only weights below zero are
    // turned away. Ports 1 and -1 do not exist, so their 0.75 is dropped and they read -1.
    const Case cases[] = {{0, 0.5f, 0.5f}, {0, -0.25f, 0.5f}, {0, 0.0f, 0.0f}, {1, 0.75f, -1.0f}, {-1, 0.75f, -1.0f}};
    for (const Case& c : cases)
    {
        // The true answer says nothing about whether the weight was stored; only the read that
        // follows tells.
        EXPECT_TRUE(Playable_SetInputWeightInternal(mixer, c.port, c.weight)) << c.port << " " << c.weight;
        EXPECT_EQ(Playable_GetInputWeightInternal(mixer, c.port), c.read) << c.port << " " << c.weight;
    }
    // Port 0 still holds the 0 from the third row, so the writes to missing ports did not spill
    // into it.
    EXPECT_EQ(Playable_GetInputWeightInternal(mixer, 0), 0.0f);
    Playable_Dispose(input, nullptr);
    Playable_Dispose(mixer, nullptr);
}

// Every body that needs the node raises "GetRef" for a released playable;
// the disconnecting and releasing bodies take it as nothing to do.
TEST_F(PlayableApiTest, TheBodiesOfAReleasedPlayableRaiseGetRefAndDisconnectingItDoesNothing)
{
    Playable* released = Make();
    Playable* live = Make();
    Playable_Dispose(released, nullptr);
    const std::string getRef = "NullReferenceException: GetRef";
    // Each entry pairs a name for the failure message with a call that runs only in the loop
    // below. The lambdas hold released by reference and so must run while it is in scope.
    const std::vector<std::pair<const char*, std::function<void()>>> needsNode = {
        {"get_time", [&] { Playable_get_time(released, nullptr); }},
        {"set_time", [&] { Playable_set_time(released, 1.0, nullptr); }},
        {"get_state", [&] { Playable_get_state(released, nullptr); }},
        {"get_inputCount", [&] { Playable_get_inputCount(released, nullptr); }},
        {"get_outputCount", [&] { Playable_get_outputCount(released, nullptr); }},
        {"GetInput", [&] { Playable_GetInput(released, 0, nullptr); }},
        {"GetOutputs", [&] { Playable_GetOutputs(released, nullptr); }},
        {"ClearInputs", [&] { Playable_ClearInputs(released, nullptr); }},
        {"GetUniqueIDInternal", [&] { Playable_GetUniqueIDInternal(released, nullptr); }},
        {"GetInputWeightInternal", [&] { Playable_GetInputWeightInternal(released, 0); }},
        {"SetInputWeightInternal", [&] { Playable_SetInputWeightInternal(released, 0, 1.0f); }},
    };
    for (const auto& [name, call] : needsNode)
        EXPECT_EQ(ManagedExceptionRaisedBy(call), getRef) << name;

    // The empty text means that no exception was raised, in contrast to the calls in the table
    // above.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_DisconnectInternal(released, 0); }), "");
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_DisconnectInternal(released, -4); }), "")
        << "no node, so no port to refuse";
    // The node went with the dispose at the start, so this is a second release and has to pass
    // without raising.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Playable_ReleaseEnginePlayable(released); }), "");
    EXPECT_EQ(Playable_get_inputCount(live, nullptr), 0) << "the live playable is untouched";
    Playable_Dispose(live, nullptr);
}
}
}
