// The managed legacy-network types over their native bodies: players'
// addresses from the manager or the local interface, view IDs' equality,
// text and hash, the BitStream's rows through a state packer (and without
// one), and a message info's view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Networking/Legacy/NetworkBindings.h"
#include "Runtime/Networking/Legacy/NetworkManager.h"
#include "Runtime/Networking/Legacy/NetworkStatePacker.h"
#include "Runtime/Networking/Legacy/NetworkUtility.h"
#include "Runtime/Networking/Legacy/NetworkView.h"
#include "Runtime/Networking/Legacy/NetworkingClasses.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/netkit/BitStream.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Network.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// The network classes' factories go in before the object model registers
// its classes (the test environment starts it before the first test).
const bool g_NetworkClassesProvided = []
{
    // Runs as a namespace-scope initialiser, which puts it ahead of the test environment's start.
    // Called from a fixture it would come too late for the object model.
    RegisterNetworkingClasses(nullptr);
    return true;
}();

// A script whose "OnSerializeNetworkView" packs its health and keeps the
// stream and the info it was given.
struct StateScript : MonoBehaviour
{
    // The one member the class definition names as a field. The tests reach all three through the
    // C++ struct.
    int32_t health;
    BitStream* lastStream;
    NetworkMessageInfo lastInfo;
    static inline ZarvikClass* zarvik_class;
};

void StateScript_ctor(StateScript*, const ZarvikMethod*) {}

// One method serves both directions: the packer behind the stream decides whether health is
// written out or overwritten with what is read.
void StateScript_OnSerializeNetworkView(StateScript* self, BitStream* stream, NetworkMessageInfo info,
                                        const ZarvikMethod*)
{
    // Kept beyond the call on purpose, so a test can look at what became of the stream afterwards.
    self->lastStream = stream;
    self->lastInfo = info;
    BitStream_SerializeInt(stream, &self->health, nullptr);
}

ZarvikClass* StateScriptClass()
{
    static ZarvikClass* klass = zarvik::ClassDef<StateScript>(zarvik::register_image("Assembly-CSharp.dll"), "",
                                                              "StateScript", MonoBehaviour::zarvik_class)
                                    .field("health", &StateScript::health)
                                    .method<&StateScript_ctor>(".ctor")
                                    .method<&StateScript_OnSerializeNetworkView>("OnSerializeNetworkView")
                                    .done();
    return klass;
}

// A script with remote procedure calls: Say (with the RPC attribute) keeps
// what it was given; Secret lacks the attribute; Odd takes a double, which
// no call can carry.
struct FloatArray : ZarvikObject
{
    // Stands for a managed array of floats in Say's signature. Its class isn't defined here but
    // fetched in ChatScriptClass.
    static inline ZarvikClass* zarvik_class;
};

struct ChatScript : MonoBehaviour
{
    int32_t count;
    ZarvikString* text;
    NetworkViewID viewID;
    Vector3 where;
    FloatArray* values;
    NetworkMessageInfo info;
    // Counted up by all three methods, so an unchanged count proves that none of the refused calls
    // reached the script.
    int32_t calls;
    static inline ZarvikClass* zarvik_class;
};

void ChatScript_ctor(ChatScript*, const ZarvikMethod*) {}

// The first five parameters are read from the call's stream in this order. The info isn't in the
// stream; it comes from whoever makes the call.
void ChatScript_Say(ChatScript* self, int32_t count, ZarvikString* text, NetworkViewID viewID, Vector3 where,
                    FloatArray* values, NetworkMessageInfo info, const ZarvikMethod*)
{
    self->count = count;
    self->text = text;
    self->viewID = viewID;
    self->where = where;
    self->values = values;
    self->info = info;
    ++self->calls;
}

void ChatScript_Secret(ChatScript* self, int32_t, const ZarvikMethod*)
{
    ++self->calls;
}

void ChatScript_Odd(ChatScript* self, double, const ZarvikMethod*)
{
    ++self->calls;
}

ZarvikClass* ChatScriptClass()
{
    // Made once, on the first call. That call needs the corlib's float class and the RPC attribute
    // class to exist already.
    static ZarvikClass* klass = []
    {
        // Set before Say is defined, since Say has this type among its parameters. The 1 is the
        // array's rank.
        FloatArray::zarvik_class = zarvik_array_class_get(zarvik::corlib().single, 1);
        // Attached with method_attribute to the method named just before it, so Say and Odd carry
        // it and Secret, defined between them, doesn't.
        ZarvikClass* rpc = GetAttributeClasses().rpc;
        return zarvik::ClassDef<ChatScript>(zarvik::register_image("Assembly-CSharp.dll"), "", "ChatScript",
                                            MonoBehaviour::zarvik_class)
            .method<&ChatScript_ctor>(".ctor")
            .method<&ChatScript_Say>("Say")
            .method_attribute(rpc)
            .method<&ChatScript_Secret>("Secret")
            .method<&ChatScript_Odd>("Odd")
            .method_attribute(rpc)
            .done();
    }();
    return klass;
}

class NetworkTypesTest : public EngineScriptsTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base set-up goes first because the two classes below build on the engine's own, such
        // as MonoBehaviour and the attribute classes.
        EngineScriptsTest::SetUpTestSuite();
        StateScriptClass();
        ChatScriptClass();
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
        {
            // The global entry is cleared before the object is destroyed, so nothing can look up a
            // manager that is gone. Tests that never called Manager() have nothing to undo.
            SetGlobalManager(kNetworkManager, nullptr);
            DestroySingleObject(m_Manager);
        }
        EngineScriptsTest::TearDown();
    }
    ::NetworkManager& Manager()
    {
        // Call this at most once per test: m_Manager holds one object, and TearDown destroys just
        // that one. The manager is reset and awake before it becomes the global one.
        m_Manager = MakeObject<::NetworkManager>();
        m_Manager->Reset();
        m_Manager->AwakeAfterLoad(0);
        SetGlobalManager(kNetworkManager, m_Manager);
        return *m_Manager;
    }
    // Matches part of any entry logged so far, not just the latest, so a text that an earlier step
    // also logs proves nothing about a later one.
    bool Logged(const std::string& part) const
    {
        for (const ApiLogEntry& entry : Entries())
            if (entry.message.find(part) != std::string::npos)
                return true;
        return false;
    }
    ::NetworkManager* m_Manager = nullptr;
};

// The stream refers to the packer without owning it, so the packer has to live as long as the
// stream is used. Null gives a stream with no packer.
BitStream* Stream(NetworkStatePacker* packer)
{
    auto* stream = reinterpret_cast<BitStream*>(zarvik_object_new(BitStream::zarvik_class));
    stream->m_Ptr = packer;
    return stream;
}

// Equals takes an object, so the structs are boxed. With an overload for each type, a test can
// also hand one type to the other's Equals.
ZarvikObject* Boxed(NetworkPlayer player)
{
    return zarvik_value_box(NetworkPlayer::zarvik_class, &player);
}

ZarvikObject* Boxed(NetworkViewID viewID)
{
    return zarvik_value_box(NetworkViewID::zarvik_class, &viewID);
}

TEST_F(NetworkTypesTest, EveryInternalCallKeyHasANativeBody)
{
    // Checked first, since without the entries each key below would fail for the same reason.
    ASSERT_TRUE(NetworkInternalCallsEntered());
    // The keys spell out the full managed signature, with & for a by-reference parameter.
    // Overloads share a name, so the parameter list is part of what is looked up.
    const char* keys[] = {
        "KovexEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)",
        "KovexEngine.NetworkPlayer::Internal_GetPort(System.Int32)",
        "KovexEngine.NetworkPlayer::Internal_GetExternalIP()",
        "KovexEngine.NetworkPlayer::Internal_GetExternalPort()",
        "KovexEngine.NetworkPlayer::Internal_GetLocalIP()",
        "KovexEngine.NetworkPlayer::Internal_GetLocalPort()",
        "KovexEngine.NetworkPlayer::Internal_GetPlayerIndex()",
        "KovexEngine.NetworkPlayer::Internal_GetGUID(System.Int32)",
        "KovexEngine.NetworkPlayer::Internal_GetLocalGUID()",
        "KovexEngine.NetworkViewID::INTERNAL_get_unassigned(KovexEngine.NetworkViewID&)",
        "KovexEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(KovexEngine.NetworkViewID&)",
        "KovexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(KovexEngine.NetworkViewID&,KovexEngine."
        "NetworkPlayer&)",
        "KovexEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(KovexEngine.NetworkViewID&)",
        "KovexEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(KovexEngine.NetworkViewID&,KovexEngine."
        "NetworkViewID&)",
        "KovexEngine.NetworkView::INTERNAL_CALL_Find(KovexEngine.NetworkViewID&)",
        "KovexEngine.BitStream::Serializeb(System.Int32&)",
        "KovexEngine.BitStream::Serializec(System.Char&)",
        "KovexEngine.BitStream::Serializes(System.Int16&)",
        "KovexEngine.BitStream::Serializei(System.Int32&)",
        "KovexEngine.BitStream::Serializef(System.Single&,System.Single)",
        "KovexEngine.BitStream::INTERNAL_CALL_Serializeq(KovexEngine.BitStream,KovexEngine.Quaternion&,System.Single)",
        "KovexEngine.BitStream::INTERNAL_CALL_Serializev(KovexEngine.BitStream,KovexEngine.Vector3&,System.Single)",
        "KovexEngine.BitStream::INTERNAL_CALL_Serializen(KovexEngine.BitStream,KovexEngine.NetworkViewID&)",
        "KovexEngine.BitStream::get_isReading()",
        "KovexEngine.BitStream::get_isWriting()",
        "KovexEngine.BitStream::Serialize(System.String&)",
        "KovexEngine.NetworkMessageInfo::NullNetworkView()",
    };
    // Uses EXPECT so that one run reports all unresolved keys and not just the first.
    for (const char* key : keys)
        EXPECT_NE(zarvik_resolve_icall(key), nullptr) << key;
}

TEST_F(NetworkTypesTest, PlayersAnswerFromTheManagerOrTheLocalInterface)
{
    // An index no player has. It is asked first without a manager and then with one that doesn't
    // know it; both must give an empty address, port 0 and GUID "0".
    NetworkPlayer unknown{5};
    EXPECT_EQ(FromText(NetworkPlayer_get_ipAddress(&unknown, nullptr)), "") << "no manager";
    EXPECT_EQ(NetworkPlayer_get_port(&unknown, nullptr), 0);
    EXPECT_EQ(FromText(NetworkPlayer_get_guid(&unknown, nullptr)), "0");
    ::NetworkManager& manager = Manager();
    EXPECT_EQ(FromText(NetworkPlayer_get_ipAddress(&unknown, nullptr)), "") << "not in the player list";
    EXPECT_EQ(NetworkPlayer_get_port(&unknown, nullptr), 0);
    EXPECT_EQ(FromText(NetworkPlayer_get_guid(&unknown, nullptr)), "0");
    // The manager's own index isn't looked up among the connected players: address, port and GUID
    // come from the local side.
    NetworkPlayer local{manager.OwnPlayerIndex()};
    EXPECT_EQ(FromText(NetworkPlayer_get_ipAddress(&local, nullptr)), GetLocalIP()) << "the local player";
    EXPECT_EQ(NetworkPlayer_get_port(&local, nullptr), manager.LocalPort());
    EXPECT_EQ(FromText(NetworkPlayer_get_guid(&local, nullptr)), manager.LocalGUIDText());
    // Asked through the unknown player on purpose: the external address and port are the manager's
    // and don't depend on the index.
    EXPECT_EQ(FromText(NetworkPlayer_get_externalIP(&unknown, nullptr)), manager.ExternalIPAddress());
    EXPECT_EQ(NetworkPlayer_get_externalPort(&unknown, nullptr), manager.ExternalPort());
}

TEST_F(NetworkTypesTest, PlayersCompareHashAndPrintByIndex)
{
    // Starts at 42 so that the 0 checked below shows the constructor overwrote the index instead
    // of leaving it.
    NetworkPlayer made{42};
    NetworkPlayer_ctor(&made, Text("127.0.0.1"), 25000, nullptr);
    EXPECT_EQ(made.m_Index, 0) << "the constructor builds no player";
    EXPECT_TRUE(Logged(kNetworkPlayerCtorError));
    // The index for no player is -1 and not 0, since 0 is an ordinary index.
    EXPECT_EQ(NetworkPlayer_get_unassigned(nullptr, nullptr).m_Index, -1);
    NetworkPlayer three{3};
    EXPECT_EQ(NetworkPlayer_GetHashCode(&three, nullptr), 3);
    EXPECT_EQ(FromText(NetworkPlayer_ToString(&three, nullptr)), "3");
    NetworkPlayer minusTwo{-2};
    EXPECT_EQ(FromText(NetworkPlayer_ToString(&minusTwo, nullptr)), "-2");
    EXPECT_TRUE(NetworkPlayer_Equals(&three, Boxed(NetworkPlayer{3}), nullptr));
    EXPECT_FALSE(NetworkPlayer_Equals(&three, Boxed(NetworkPlayer{4}), nullptr));
    // An object of another type compares unequal, even though its text is what player 3 prints.
    // Null is handled the same way, and neither raises an exception.
    EXPECT_FALSE(NetworkPlayer_Equals(&three, reinterpret_cast<ZarvikObject*>(Text("3")), nullptr));
    EXPECT_FALSE(NetworkPlayer_Equals(&three, nullptr, nullptr));
    EXPECT_TRUE(NetworkPlayer_op_Equality(nullptr, three, NetworkPlayer{3}, nullptr));
    EXPECT_TRUE(NetworkPlayer_op_Inequality(nullptr, three, minusTwo, nullptr));
}

TEST_F(NetworkTypesTest, ViewIDsCompareAllThreeFieldsAndPrintTheirKind)
{
    NetworkViewID unassigned = NetworkViewID_get_unassigned(nullptr, nullptr);
    // The three fields are combined with OR, which gives 0 only if all of them are 0.
    EXPECT_EQ(unassigned.m_LevelPrefix | unassigned.m_ID | unassigned.m_Type, 0);
    // Level prefix 2, ID 3, type 1. Type 1 prints as a scene ID with its prefix, type 0 as an
    // allocated ID without one.
    NetworkViewID scene{2, 3, 1};
    EXPECT_EQ(FromText(NetworkViewID_ToString(&scene, nullptr)), "SceneID: 3 Level Prefix: 2");
    NetworkViewID allocated{0, 7, 0};
    EXPECT_EQ(FromText(NetworkViewID_ToString(&allocated, nullptr)), "AllocatedID: 7");
    // Differs from the scene ID in the prefix alone, so a comparison that looked at just ID and
    // type would wrongly find them equal.
    NetworkViewID otherLevel{5, 3, 1};
    EXPECT_FALSE(NetworkViewID_op_Equality(nullptr, scene, otherLevel, nullptr)) << "level prefixes differ";
    EXPECT_TRUE(NetworkViewID_op_Inequality(nullptr, scene, otherLevel, nullptr));
    EXPECT_NE(NetworkViewID_GetHashCode(&scene, nullptr), NetworkViewID_GetHashCode(&otherLevel, nullptr));
    // The hash is the XOR of the three fields: 2 ^ 3 ^ 1 is 0, and with prefix 5 it is 5 ^ 3 ^ 1 =
    // 7, which is why the two hashes above differ.
    EXPECT_EQ(NetworkViewID_GetHashCode(&scene, nullptr), 2 ^ 3 ^ 1);
    EXPECT_TRUE(NetworkViewID_op_Equality(nullptr, scene, NetworkViewID{2, 3, 1}, nullptr));
    EXPECT_TRUE(NetworkViewID_Equals(&scene, Boxed(NetworkViewID{2, 3, 1}), nullptr));
    EXPECT_FALSE(NetworkViewID_Equals(&scene, Boxed(otherLevel), nullptr));
    // The boxed player holds 3, the same number as the view's ID, so the type has to be checked
    // before the values.
    EXPECT_FALSE(NetworkViewID_Equals(&scene, Boxed(NetworkPlayer{3}), nullptr)) << "another type";
    EXPECT_FALSE(NetworkViewID_get_isMine(&allocated, nullptr)) << "no manager";
    // Without a manager an ID has no owner, which is given as the unassigned player, -1.
    EXPECT_EQ(NetworkViewID_get_owner(&allocated, nullptr).m_Index, -1);
}

TEST_F(NetworkTypesTest, BitStreamWithoutAPackerRaisesNullReference)
{
    // A stream in this state is what a script is left with when it keeps one after its call has
    // ended.
    BitStream* stream = Stream(nullptr);
    int32_t value = 1;
    bool flag = true;
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { BitStream_SerializeInt(stream, &value, nullptr); }),
              "NullReferenceException: CHECK_PTR");
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { BitStream_SerializeBool(stream, &flag, nullptr); }),
              "NullReferenceException: CHECK_PTR");
    // The property is covered as well as the Serialize calls, because it too reads through the
    // packer pointer.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { BitStream_get_isReading(stream, nullptr); }),
              "NullReferenceException: CHECK_PTR");
}

TEST_F(NetworkTypesTest, BoolsTravelAsOneBitAndTheWordIsNormalised)
{
    netkit::BitStream bits;
    // The second argument picks the direction: false writes into the stream, true reads from it.
    NetworkStatePacker writer(bits, false);
    BitStream* stream = Stream(&writer);
    bool flag = true;
    BitStream_SerializeBool(stream, &flag, nullptr);
    // The internal call takes a 32-bit word, yet a single bit is sent.
    EXPECT_EQ(bits.GetNumberOfBitsUsed(), 1u);
    using Serializeb = void (*)(BitStream*, int32_t*);
    // Called without the managed wrapper, which takes a bool and so couldn't pass a word like 5 to
    // the native body.
    auto raw = reinterpret_cast<Serializeb>(zarvik_resolve_icall("KovexEngine.BitStream::Serializeb(System.Int32&)"));
    int32_t five = 5;
    raw(stream, &five);
    EXPECT_EQ(five, 1) << "a non-zero word is sent as true and left as 1";
    EXPECT_TRUE(BitStream_get_isWriting(stream, nullptr));
    EXPECT_FALSE(BitStream_get_isReading(stream, nullptr));

    netkit::BitStream zero;
    zero.Write(false);
    NetworkStatePacker reader(zero, true);
    BitStream* in = Stream(&reader);
    // Starts as true, so that the false checked below must have come from the stream.
    bool read = true;
    BitStream_SerializeBool(in, &read, nullptr);
    EXPECT_FALSE(read);
    EXPECT_TRUE(BitStream_get_isReading(in, nullptr));
    EXPECT_FALSE(BitStream_get_isWriting(in, nullptr));
}

TEST_F(NetworkTypesTest, EveryValueKindRoundTripsThroughThePacker)
{
    netkit::BitStream bits;
    NetworkStatePacker writer(bits, false);
    BitStream* out = Stream(&writer);
    // The values are written and read back in the same order. That order is the only thing linking
    // the two sides, as the stream carries no type marks: an int, for one, takes up just its 32
    // bits.
    char16_t letter = u'K';
    int16_t shortValue = -1234;
    int32_t intValue = 987654321;
    float floatValue = 2.5f;
    Vector3 position{1.0f, -2.0f, 3.5f};
    Quaternion rotation{0.0f, 0.7071068f, 0.0f, 0.7071068f};
    NetworkPlayer player{4};
    // An ID above 255, so a value cut down to one byte would be noticed.
    NetworkViewID viewID{0, 300, 0};
    // Holds a character outside ASCII, as two UTF-8 bytes, so the text must survive the change
    // from the managed string to bytes and back.
    ZarvikString* text = Text("h\xC3\xA9llo");
    BitStream_SerializeChar(out, &letter, nullptr);
    BitStream_SerializeShort(out, &shortValue, nullptr);
    BitStream_SerializeInt(out, &intValue, nullptr);
    BitStream_SerializeFloat(out, &floatValue, nullptr);
    BitStream_SerializeVector3(out, &position, nullptr);
    // Written with a maximum delta but read without one. The bitwise comparison below requires
    // that the delta leaves the value sent unchanged.
    BitStream_SerializeQuaternionDelta(out, &rotation, 0.001f, nullptr);
    BitStream_SerializePlayer(out, &player, nullptr);
    BitStream_SerializeViewID(out, &viewID, nullptr);
    BitStream_SerializeString(out, &text, nullptr);

    // A second stream over the written bytes, so reading starts at the front. The length is in
    // whole bytes, which may add a few unused bits at the end.
    netkit::BitStream copy(bits.GetData(), bits.GetNumberOfBytesUsed());
    NetworkStatePacker reader(copy, true);
    BitStream* in = Stream(&reader);
    char16_t letterIn = 0;
    int16_t shortIn = 0;
    int32_t intIn = 0;
    float floatIn = 0;
    Vector3 positionIn{};
    Quaternion rotationIn{};
    // Starts at -1, as the other targets start at 0 or null, so a read that leaves its target
    // alone fails the checks.
    NetworkPlayer playerIn{-1};
    NetworkViewID viewIDIn{};
    ZarvikString* textIn = nullptr;
    BitStream_SerializeChar(in, &letterIn, nullptr);
    BitStream_SerializeShort(in, &shortIn, nullptr);
    BitStream_SerializeInt(in, &intIn, nullptr);
    BitStream_SerializeFloat(in, &floatIn, nullptr);
    BitStream_SerializeVector3(in, &positionIn, nullptr);
    BitStream_SerializeQuaternion(in, &rotationIn, nullptr);
    BitStream_SerializePlayer(in, &playerIn, nullptr);
    BitStream_SerializeViewID(in, &viewIDIn, nullptr);
    BitStream_SerializeString(in, &textIn, nullptr);
    EXPECT_EQ(letterIn, u'K');
    EXPECT_EQ(shortIn, -1234);
    EXPECT_EQ(intIn, 987654321);
    EXPECT_EQ(floatIn, 2.5f);
    EXPECT_TRUE(positionIn == position);
    // Compares bits, which is stricter than a comparison of rotations that might allow for
    // rounding.
    EXPECT_EQ(std::memcmp(&rotationIn, &rotation, sizeof(rotation)), 0);
    EXPECT_EQ(playerIn.m_Index, 4);
    EXPECT_EQ(viewIDIn.m_ID, 300);
    EXPECT_EQ(FromText(textIn), "h\xC3\xA9llo");
    EXPECT_TRUE(reader.IsOK());
}

TEST_F(NetworkTypesTest, MessageInfosFindTheirViewOrLogThatTheyHaveNone)
{
    // Its view ID is the unassigned one, so asking for the view gives null and logs an error,
    // while time and sender are still answered.
    NetworkMessageInfo none{1.5, NetworkPlayer{2}, NetworkViewID{}};
    EXPECT_EQ(NetworkMessageInfo_get_timestamp(&none, nullptr), 1.5);
    EXPECT_EQ(NetworkMessageInfo_get_sender(&none, nullptr).m_Index, 2);
    EXPECT_EQ(NetworkMessageInfo_get_networkView(&none, nullptr), nullptr);
    EXPECT_TRUE(Logged(kNoNetworkViewError));

    ::NetworkManager& manager = Manager();
    Kovex::GameObject* cube = MakeGameObject("Cube");
    ::NetworkView* view = MakeObject<::NetworkView>();
    // The view gets its manager before it joins the game object, and its ID at the end, once the
    // object is active.
    view->SetManager(&manager);
    cube->AddComponentInternal(view);
    view->Reset();
    cube->AwakeAfterLoad(0);
    cube->Activate();
    view->SetViewID(::NetworkViewID::AllocatedID(9));
    // The managed spelling of AllocatedID(9): prefix 0, ID 9, type 0. The lookup goes by this
    // value and holds no pointer to the view.
    NetworkMessageInfo withView{0.0, NetworkPlayer{0}, NetworkViewID{0, 9, 0}};
    KovexEngine::NetworkView* wrapper = NetworkMessageInfo_get_networkView(&withView, nullptr);
    ASSERT_NE(wrapper, nullptr);
    // Compares the native object behind the wrapper, which shows that the lookup found this very
    // view.
    EXPECT_EQ(ScriptingObjectToObject<::NetworkView>(reinterpret_cast<ZarvikObject*>(wrapper)), view);
    EXPECT_EQ(NetworkView_Find(nullptr, NetworkViewID{0, 10, 0}, nullptr), nullptr);
    EXPECT_TRUE(Logged("View ID AllocatedID: 10 not found during lookup. Strange behaviour may occur"));
    // Checked against the manager's own answer and not a fixed one, so the test holds whichever
    // way the manager decides.
    EXPECT_TRUE(NetworkViewID_get_isMine(&withView.m_ViewID, nullptr) ==
                manager.IsViewIDMine(::NetworkViewID::AllocatedID(9)));
    // Destroyed here, while the manager the view refers to still exists; TearDown removes the
    // manager later.
    DestroyObjectImmediateChecked(cube, false);
}

TEST_F(NetworkTypesTest, ScriptsSerializeTheirStateThroughAManagedBitStream)
{
    const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    // The engine reaches the scripts through these hooks, so a missing one ends the test before it
    // is called.
    ASSERT_NE(hooks.serializeState, nullptr) << "installed with the bindings";
    Kovex::GameObject* ship = MakeGameObject("Ship");
    ::MonoBehaviour* behaviour = AddScript(*ship, StateScriptClass());
    ASSERT_NE(behaviour, nullptr);
    // The managed instance behind the native behaviour, seen as the C++ struct, so its fields can
    // be set and read directly.
    auto* script = reinterpret_cast<StateScript*>(behaviour->GetInstance());
    script->health = 77;

    netkit::BitStream bits;
    NetworkStatePacker writer(bits, false);
    ::NetworkMessageInfo sending;
    // Time and sender are left at their defaults, which the script sees as -1 each; the view ID is
    // what it can rely on when sending.
    sending.viewID = ::NetworkViewID::AllocatedID(12);
    EXPECT_TRUE(hooks.serializeState(*behaviour, writer, sending));
    // Exactly the one int the script packed: the hook adds no header of its own.
    EXPECT_EQ(bits.GetNumberOfBitsUsed(), 32u);
    ASSERT_NE(script->lastStream, nullptr);
    // The packer lives on the caller's stack, so a script that kept the stream gets a
    // NullReferenceException on later use instead of reaching a packer that is gone.
    EXPECT_EQ(script->lastStream->m_Ptr, nullptr) << "the stream lets go of the packer after the call";
    EXPECT_EQ(script->lastInfo.m_TimeStamp, -1.0);
    EXPECT_EQ(script->lastInfo.m_Sender.m_Index, -1);
    EXPECT_EQ(script->lastInfo.m_ViewID.m_ID, 12);

    // Cleared so that the 77 checked after the read can't be left over from before.
    script->health = 0;
    netkit::BitStream copy(bits.GetData(), bits.GetNumberOfBytesUsed());
    NetworkStatePacker reader(copy, true);
    ::NetworkMessageInfo receiving;
    receiving.timeStamp = 3.25;
    receiving.sender = 1;
    EXPECT_TRUE(hooks.serializeState(*behaviour, reader, receiving));
    EXPECT_EQ(script->health, 77);
    EXPECT_EQ(script->lastInfo.m_TimeStamp, 3.25);
    EXPECT_EQ(script->lastInfo.m_Sender.m_Index, 1);
    DestroyObjectImmediateChecked(ship, false);
}

TEST_F(NetworkTypesTest, ScriptCallsReadOneArgumentPerParameter)
{
    const NetworkScriptHooks& hooks = GetNetworkScriptHooks();
    ASSERT_NE(hooks.invokeRPC, nullptr) << "installed with the bindings";
    Kovex::GameObject* speaker = MakeGameObject("Speaker");
    ::MonoBehaviour* behaviour = AddScript(*speaker, ChatScriptClass());
    ASSERT_NE(behaviour, nullptr);
    auto* script = reinterpret_cast<ChatScript*>(behaviour->GetInstance());

    // Holds Say's arguments in the order of its parameters, without the info at the end. Nothing
    // in the stream names the types, so the method's signature decides how it is read.
    netkit::BitStream arguments;
    {
        NetworkStatePacker writer(arguments, false);
        int32_t count = 3;
        std::string text = "hello";
        ::NetworkViewID viewID = ::NetworkViewID::AllocatedID(55);
        Vector3f where(1.0f, 2.0f, 3.0f);
        writer.Serialize(count);
        writer.Serialize(text);
        writer.Serialize(viewID);
        writer.Serialize(where);
        const float values[] = {0.5f, -1.0f};
        // An array travels as a 32-bit element count followed by the raw elements: here 2, then 8
        // bytes.
        arguments.Write(uint32_t(2));
        arguments.WriteBytes(values, sizeof(values));
    }
    ::NetworkMessageInfo info;
    info.timeStamp = 4.5;
    info.sender = 2;
    info.viewID = ::NetworkViewID::AllocatedID(55);
    netkit::BitStream call(arguments.GetData(), arguments.GetNumberOfBytesUsed());
    EXPECT_EQ(hooks.invokeRPC(*behaviour, "Say", call, info), kRPCInvoked);
    EXPECT_EQ(script->calls, 1);
    EXPECT_EQ(script->count, 3);
    EXPECT_EQ(FromText(script->text), "hello");
    EXPECT_EQ(script->viewID.m_ID, 55);
    EXPECT_TRUE((script->where == Vector3{1.0f, 2.0f, 3.0f}));
    ASSERT_NE(script->values, nullptr);
    auto* array = reinterpret_cast<ZarvikArray*>(script->values);
    // The length is made sure of first, because the next line reads element 1 without a bounds
    // check.
    ASSERT_EQ(zarvik_array_length(array), 2u);
    EXPECT_EQ(reinterpret_cast<float*>(zarvik_array_data(array))[1], -1.0f);
    EXPECT_EQ(script->info.m_TimeStamp, 4.5);
    EXPECT_EQ(script->info.m_Sender.m_Index, 2);

    // An array count larger than the bytes left fails before allocating.
    netkit::BitStream hostile;
    {
        NetworkStatePacker writer(hostile, false);
        int32_t count = 1;
        std::string text = "x";
        ::NetworkViewID viewID = ::NetworkViewID::AllocatedID(1);
        Vector3f where;
        writer.Serialize(count);
        writer.Serialize(text);
        writer.Serialize(viewID);
        writer.Serialize(where);
        // At 4 bytes per float this count means 0x100000000 bytes, which is 0 in 32-bit
        // arithmetic. The check against the bytes left therefore has to hold up for a product that
        // large.
        hostile.Write(uint32_t(0x40000000));
    }
    EXPECT_EQ(hooks.invokeRPC(*behaviour, "Say", hostile, info), kRPCInvokeFailed);
    EXPECT_TRUE(Logged("parameters didn't match the function declaration. 'Say' of 'ChatScript'"));
    netkit::BitStream shortCall;
    // Enough for Say's count but with nothing left for the text, so the call fails partway through
    // the arguments and Say isn't run.
    shortCall.Write(int32_t(1));
    EXPECT_EQ(hooks.invokeRPC(*behaviour, "Say", shortCall, info), kRPCInvokeFailed) << "the stream ends early";
    netkit::BitStream oddCall;
    // All 8 bytes of the double are there, so it is the parameter's type that makes the call fail
    // and not a short stream.
    oddCall.Write(2.0);
    EXPECT_EQ(hooks.invokeRPC(*behaviour, "Odd", oddCall, info), kRPCInvokeFailed) << "a double travels in no call";
    EXPECT_TRUE(Logged("'Odd' of 'ChatScript'"));
    netkit::BitStream secretCall;
    // The argument would fit Secret. The missing attribute alone stops the call, with a result of
    // its own that differs from a failed one.
    secretCall.Write(int32_t(1));
    EXPECT_EQ(hooks.invokeRPC(*behaviour, "Secret", secretCall, info), kRPCStop);
    EXPECT_TRUE(
        Logged("RPC call failed because the function 'Secret' in 'ChatScript' does not have the RPC attribute"));
    // An unknown name gives a third kind of refusal, so a caller can tell a missing method from
    // one it may not call or whose arguments don't fit.
    EXPECT_EQ(hooks.invokeRPC(*behaviour, "Nowhere", secretCall, info), kRPCMethodNotFound);
    EXPECT_EQ(script->calls, 1) << "only the first call ran";
    DestroyObjectImmediateChecked(speaker, false);
}
}
}
