// The engine types' marshaling: the native forms of the types native code
// receives by value (layouts worked by hand from their fields), the string
// and string-array copies of the Game Center records and host listings and
// their clean-up, the GUI event's refusal, and the delegate types' native-call
// wrappers: text arguments as UTF-8, engine objects refused.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/AvatarBones.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/Input.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Math/Curves.h"
#include "scripts/engine/Network.h"
#include "scripts/engine/Object.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/SocialPlatforms.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
class MarshalingTest : public EngineScriptsTest
{
};

// A null exception gives a fixed text, so a test that expected a raise fails with a readable
// comparison and does not dereference null.
std::string RaisedMessage(ZarvikException* exception)
{
    return exception != nullptr ? zarvik::Utf8Of(exception->message) : "(nothing raised)";
}

// Only managed exceptions are turned into text; any other C++ exception passes through to the
// test.
std::string Raised(const std::function<void()>& fn)
{
    try
    {
        fn();
    }
    catch (const zarvik::ManagedException& e)
    {
        return RaisedMessage(e.exception());
    }
    return "(nothing raised)";
}

// A native size follows from the field sizes and their alignment, which is why it can exceed the
// plain sum.
TEST_F(MarshalingTest, NativeFormsHaveTheSizesOfTheirFields)
{
    struct Case
    {
        ZarvikClass* klass;
        int32_t size;
    };
    // For an engine object, a 4-byte ID, 4 bytes of padding and an 8-byte pointer make 16. For the
    // achievement record, 8 + 8 + 3 * 4 = 28 is rounded up to 32, because its pointer and double
    // need 8-byte alignment.
    const Case cases[] = {
        {Object::zarvik_class, 16},   // instance ID word, cached pointer
        {Coroutine::zarvik_class, 8}, // its pointer
        {AsyncOperation::zarvik_class, 8},
        {WaitForSeconds::zarvik_class, 4},   // its float
        {YieldInstruction::zarvik_class, 0}, // nothing to copy
        {Gradient::zarvik_class, 8},         // the pointer alone
        {AnimationCurve::zarvik_class, 8},
        {Touch::zarvik_class, 68}, // copied whole
        {GcScoreData::zarvik_class, int32_t(sizeof(GcScoreData))},
        {GcAchievementData::zarvik_class, 32}, // identifier text, a double, three int32 words
        {HostData::zarvik_class, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zarvik_marshal_native_size(c.klass), c.size) << c.klass->name;
}

// A blittable type has the same bytes on both sides, so the copies can be compared with memcmp in
// each direction, including the fields left at zero.
TEST_F(MarshalingTest, TouchCopiesItsSixtyEightBytesWhole)
{
    Touch touch{};
    touch.m_FingerId = 3;
    touch.m_Position = Vector2{10.5f, 20.25f};
    touch.m_Phase = 2;
    touch.m_AzimuthAngle = 0.75f;
    EXPECT_TRUE(zarvik_marshal_is_blittable(Touch::zarvik_class));
    // Exactly the native size that the size table expects for Touch.
    unsigned char native[68];
    zarvik_marshal(Touch::zarvik_class, &touch, native);
    EXPECT_EQ(std::memcmp(native, &touch, sizeof native), 0);
    Touch back{};
    zarvik_marshal_back(Touch::zarvik_class, native, &back);
    EXPECT_EQ(std::memcmp(&back, &touch, sizeof back), 0);
}

TEST_F(MarshalingTest, EngineObjectMarshalsAsItsInstanceIdAndCachedPointer)
{
    // Serves only as an address to carry across; its value is never read.
    int nativeObject = 0;
    auto* wrapper = reinterpret_cast<Object*>(zarvik_object_new(Object::zarvik_class));
    wrapper->m_InstanceID = 1234;
    wrapper->m_CachedPtr = &nativeObject;
    // The expected native layout written by hand: the compiler puts 4 bytes of padding after the
    // ID, which gives the 16 bytes of the size table.
    struct
    {
        int32_t instanceID;
        void* cachedPtr;
    } native{};
    zarvik_marshal(Object::zarvik_class, wrapper, &native);
    EXPECT_EQ(native.instanceID, 1234);
    EXPECT_EQ(native.cachedPtr, &nativeObject);
    // A fresh wrapper, so that the values can only have come from the native form.
    auto* back = reinterpret_cast<Object*>(zarvik_object_new(Object::zarvik_class));
    zarvik_marshal_back(Object::zarvik_class, &native, back);
    EXPECT_EQ(back->m_InstanceID, 1234);
    EXPECT_EQ(back->m_CachedPtr, &nativeObject);
}

// Strings are copied on the way out, made anew on the way back and released by the clean-up, while
// numbers are simply carried over.
TEST_F(MarshalingTest, ScoreRecordStringsBecomeCopiesThatCleanUpFreesAndClears)
{
    GcScoreData score{zarvik_string_new("board.weekly"), 5, 0, 1700000000, zarvik_string_new("5 pts"), nullptr, 2};
    // The same struct serves as the native form, because a string field and a C string pointer are
    // both one pointer wide. That is why the text fields are cast before they are read.
    GcScoreData native{};
    zarvik_marshal(GcScoreData::zarvik_class, &score, &native);
    EXPECT_STREQ(reinterpret_cast<const char*>(native.category), "board.weekly");
    EXPECT_STREQ(reinterpret_cast<const char*>(native.formattedValue), "5 pts");
    // A null string stays a null pointer, and it comes back as null below, not as an empty string.
    EXPECT_EQ(native.playerID, nullptr);
    EXPECT_EQ(native.valueLow, 5);
    EXPECT_EQ(native.rank, 2);

    GcScoreData back{};
    zarvik_marshal_back(GcScoreData::zarvik_class, &native, &back);
    EXPECT_EQ(zarvik::Utf8Of(back.category), "board.weekly");
    EXPECT_EQ(zarvik::Utf8Of(back.formattedValue), "5 pts");
    EXPECT_EQ(back.playerID, nullptr);
    EXPECT_EQ(back.date, 1700000000);

    // Comes after marshaling back, which still reads the native texts. The clean-up nulls the
    // string pointers and leaves the numbers alone.
    zarvik_marshal_cleanup(GcScoreData::zarvik_class, &native);
    EXPECT_EQ(native.category, nullptr);
    EXPECT_EQ(native.formattedValue, nullptr);
    EXPECT_EQ(native.rank, 2);
}

// The host listing's native layout, in order: use NAT (int32 word), game
// type, game name, connected players, player limit, the addresses (an array
// of texts with one extra slot), port, password protected (int32), comment,
// GUID.
struct NativeHostData
{
    // A bool on the managed side but a whole int32 here, followed by 4 bytes of padding before the
    // first pointer.
    int32_t useNat;
    const char* gameType;
    const char* gameName;
    int32_t connectedPlayers;
    int32_t playerLimit;
    // The extra slot is null and marks the end of the list, since no count is passed along.
    char** ip;
    int32_t port;
    int32_t passwordProtected;
    const char* comment;
    const char* guid;
};
// In 8-byte steps: padded flag 8, two texts 16, two counts 8, address list 8, port and password
// flag 8, two texts 16, together 64.
static_assert(sizeof(NativeHostData) == 64);

// Reads until the null slot, so a list without one would be read past its end. A null list gives
// an empty vector.
std::vector<std::string> TextsUpToTheNullSlot(char* const* texts)
{
    std::vector<std::string> out;
    for (; texts != nullptr && *texts != nullptr; ++texts)
        out.emplace_back(*texts);
    return out;
}

// Takes a listing to native form, back into a new object and through the clean-up. The values
// differ from field to field so that most mix-ups of position would show.
TEST_F(MarshalingTest, HostListingRoundTripsWithItsAddressList)
{
    auto* host = reinterpret_cast<HostData*>(zarvik_object_new(HostData::zarvik_class));
    host->m_UseNat = true;
    host->m_GameType = zarvik_string_new("idol-live");
    host->m_GameName = zarvik_string_new("Stage 1");
    host->m_ConnectedPlayers = 3;
    host->m_PlayerLimit = 8;
    host->m_IP = zarvik_array_new(zarvik::corlib().string, 2);
    // The elements are written straight into the array's data, which for a string array is a row
    // of string pointers.
    reinterpret_cast<ZarvikString**>(zarvik_array_data(host->m_IP))[0] = zarvik_string_new("192.168.1.20");
    reinterpret_cast<ZarvikString**>(zarvik_array_data(host->m_IP))[1] = zarvik_string_new("10.0.0.7");
    host->m_Port = 25001;
    host->m_PasswordProtected = false;
    // Left null on purpose, to check that a missing text is kept apart from an empty one in both
    // directions.
    host->m_Comment = nullptr;
    host->m_GUID = zarvik_string_new("f00d");

    NativeHostData native{};
    zarvik_marshal(HostData::zarvik_class, host, &native);
    EXPECT_EQ(native.useNat, 1);
    EXPECT_STREQ(native.gameType, "idol-live");
    EXPECT_STREQ(native.gameName, "Stage 1");
    EXPECT_EQ(native.connectedPlayers, 3);
    EXPECT_EQ(native.playerLimit, 8);
    // Two texts are read before the null slot, so the slot was set right after the second address.
    EXPECT_EQ(TextsUpToTheNullSlot(native.ip), (std::vector<std::string>{"192.168.1.20", "10.0.0.7"}));
    EXPECT_EQ(native.port, 25001);
    EXPECT_EQ(native.passwordProtected, 0);
    EXPECT_EQ(native.comment, nullptr);
    EXPECT_STREQ(native.guid, "f00d");

    auto* back = reinterpret_cast<HostData*>(zarvik_object_new(HostData::zarvik_class));
    zarvik_marshal_back(HostData::zarvik_class, &native, back);
    EXPECT_TRUE(back->m_UseNat);
    EXPECT_EQ(zarvik::Utf8Of(back->m_GameName), "Stage 1");
    ASSERT_NE(back->m_IP, nullptr);
    // The managed array has two elements again: the closing null slot is not turned into a third.
    ASSERT_EQ(zarvik_array_length(back->m_IP), 2u);
    EXPECT_EQ(zarvik::Utf8Of(reinterpret_cast<ZarvikString**>(zarvik_array_data(back->m_IP))[1]), "10.0.0.7");
    EXPECT_EQ(back->m_Port, 25001);
    EXPECT_EQ(back->m_Comment, nullptr);

    // Releases the address list as well as the single texts and nulls their pointers; the port
    // shows that plain numbers stay.
    zarvik_marshal_cleanup(HostData::zarvik_class, &native);
    EXPECT_EQ(native.ip, nullptr);
    EXPECT_EQ(native.gameType, nullptr);
    EXPECT_EQ(native.guid, nullptr);
    EXPECT_EQ(native.port, 25001);
}

// The avatar's bone records as scripts see them: their fields in order with
// their types.
TEST_F(MarshalingTest, BoneRecordsAreValueTypesWithTheirFieldsInOrder)
{
    // The expected fields are pairs of field name and type name, in declaration order.
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> fields;
    };
    const Case cases[] = {
        {"SkeletonBone",
         {{"name", "String"},
          {"position", "Vector3"},
          {"rotation", "Quaternion"},
          {"scale", "Vector3"},
          {"transformModified", "Int32"}}},
        {"HumanBone", {{"m_BoneName", "String"}, {"m_HumanName", "String"}, {"limit", "HumanLimit"}}},
        {"HumanLimit",
         {{"m_Min", "Vector3"},
          {"m_Max", "Vector3"},
          {"m_Center", "Vector3"},
          {"m_AxisLength", "Single"},
          {"m_UseDefaultValues", "Int32"}}},
    };
    // The image is taken from a known engine class, so the lookups by name search the same
    // assembly.
    const ZarvikImage* image = zarvik_class_get_image(Object::zarvik_class);
    for (const Case& c : cases)
    {
        ZarvikClass* klass = zarvik_class_from_name(image, "KovexEngine", c.name);
        ASSERT_NE(klass, nullptr) << c.name;
        EXPECT_TRUE(klass->value_type) << c.name;
        // Comparing whole lists catches a missing, extra, renamed or reordered field as well as a
        // changed type.
        std::vector<std::pair<std::string, std::string>> fields;
        for (const ZarvikField* field : klass->fields)
            fields.emplace_back(field->name, field->type->klass->name);
        EXPECT_EQ(fields, c.fields) << c.name;
    }
    // Three vectors of 12 bytes, one float and one int32: 36 + 4 + 4 = 44, with no padding, since
    // each part needs only 4-byte alignment.
    EXPECT_EQ(zarvik_marshal_native_size(zarvik_class_from_name(image, "KovexEngine", "HumanLimit")), 44);
}

// Their native forms, laid out by hand: the strings as UTF-8 C strings.
struct NativeSkeletonBone
{
    const char* name;
    float position[3];
    float rotation[4];
    float scale[3];
    int32_t transformModified;
};
// The fields add up to 8 + 12 + 16 + 12 + 4 = 52, and the name pointer's alignment rounds this up
// to 56.
static_assert(sizeof(NativeSkeletonBone) == 56);
// The limit's fields follow the two names directly, as part of the same block and not behind a
// pointer.
struct NativeHumanBone
{
    const char* boneName;
    const char* humanName;
    float min[3], max[3], center[3];
    float axisLength;
    int32_t useDefaultValues;
};
// Two pointers and the 44 bytes of the limit make 60, rounded up to 64 for the pointers'
// alignment.
static_assert(sizeof(NativeHumanBone) == 64);

// The string field makes the type non-blittable: the name needs a converted copy that must later
// be freed, although all other fields are copied as they are.
TEST_F(MarshalingTest, SkeletonBoneNameCrossesAsUtf8AndIsFreedAfter)
{
    SkeletonBone bone{zarvik_string_new("Hüfte"), {1, 2, 3}, {0, 0, 0.5f, 0.75f}, {1, 1, 2}, 1};
    // Asserted before marshaling, since a larger native form would be written past the end of the
    // local struct.
    ASSERT_EQ(zarvik_marshal_native_size(SkeletonBone::zarvik_class), int32_t(sizeof(NativeSkeletonBone)));
    EXPECT_FALSE(zarvik_marshal_is_blittable(SkeletonBone::zarvik_class));
    NativeSkeletonBone native{};
    zarvik_marshal(SkeletonBone::zarvik_class, &bone, &native);
    // The letter ü becomes the two bytes C3 BC. The literal is split after them because the
    // following f is a hex digit and would be read as part of the escape.
    EXPECT_STREQ(native.name, "H\xC3\xBC"
                              "fte");
    EXPECT_EQ(native.position[2], 3.0f);
    EXPECT_EQ(native.rotation[3], 0.75f);
    EXPECT_EQ(native.scale[2], 2.0f);
    EXPECT_EQ(native.transformModified, 1);

    SkeletonBone back{};
    zarvik_marshal_back(SkeletonBone::zarvik_class, &native, &back);
    EXPECT_EQ(zarvik::Utf8Of(back.name), "H\xC3\xBC"
                                         "fte");
    EXPECT_NE(back.name, bone.name) << "a new managed string";
    EXPECT_EQ(back.rotation.z, 0.5f);
    EXPECT_EQ(back.scale.x, 1.0f);
    EXPECT_EQ(back.transformModified, 1);

    // Only the name is released and nulled; the position keeps its values.
    zarvik_marshal_cleanup(SkeletonBone::zarvik_class, &native);
    EXPECT_EQ(native.name, nullptr) << "the copy is freed";
    EXPECT_EQ(native.position[0], 1.0f);
}

// Two strings in a row and a nested struct: the values picked from the limit show that it starts
// in the right place after the names.
TEST_F(MarshalingTest, HumanBoneNamesCrossAsUtf8WithTheLimitAfterThem)
{
    HumanBone bone{zarvik_string_new("rig:Pelvis"), zarvik_string_new("Hips"),
                   HumanLimit{{-10, -20, -30}, {10, 20, 30}, {0, 1, 0}, 0.25f, 1}};
    ASSERT_EQ(zarvik_marshal_native_size(HumanBone::zarvik_class), int32_t(sizeof(NativeHumanBone)));
    NativeHumanBone native{};
    zarvik_marshal(HumanBone::zarvik_class, &bone, &native);
    EXPECT_STREQ(native.boneName, "rig:Pelvis");
    EXPECT_STREQ(native.humanName, "Hips");
    EXPECT_EQ(native.min[2], -30.0f);
    EXPECT_EQ(native.max[1], 20.0f);
    EXPECT_EQ(native.center[1], 1.0f);
    EXPECT_EQ(native.axisLength, 0.25f);
    EXPECT_EQ(native.useDefaultValues, 1);

    // Starts zeroed, so both names and the limit must be filled from the native form alone.
    HumanBone back{};
    zarvik_marshal_back(HumanBone::zarvik_class, &native, &back);
    EXPECT_EQ(zarvik::Utf8Of(back.m_BoneName), "rig:Pelvis");
    EXPECT_EQ(zarvik::Utf8Of(back.m_HumanName), "Hips");
    EXPECT_EQ(back.limit.m_Max.z, 30.0f);
    EXPECT_EQ(back.limit.m_UseDefaultValues, 1);

    zarvik_marshal_cleanup(HumanBone::zarvik_class, &native);
    EXPECT_EQ(native.boneName, nullptr);
    EXPECT_EQ(native.humanName, nullptr);
    EXPECT_EQ(native.axisLength, 0.25f);
}

// One static field of a reference type is enough to have the whole type refused, in both
// directions and with the same message.
TEST_F(MarshalingTest, GuiEventCannotBeMarshaledForItsCurrentEventStatic)
{
    const std::string message =
        "Cannot marshal field 's_Current' of type 'Event': Reference type field marshaling is not supported.";
    auto* event = reinterpret_cast<Event*>(zarvik_object_new(Event::zarvik_class));
    // A marker that is never dereferenced; finding it unchanged at the end shows that the clean-up
    // did not touch the buffer.
    void* native[1] = {reinterpret_cast<void*>(0x1)};
    EXPECT_EQ(Raised([&] { zarvik_marshal(Event::zarvik_class, event, native); }), message);
    EXPECT_EQ(Raised([&] { zarvik_marshal_back(Event::zarvik_class, native, event); }), message);
    zarvik_marshal_cleanup(Event::zarvik_class, native);
    EXPECT_EQ(native[0], reinterpret_cast<void*>(0x1)) << "its clean-up does nothing";
    // The event was allocated without running a constructor, so its finalizer is kept from running
    // on it.
    zarvik_gc_suppress_finalize(event);
}

// What the native functions behind the delegates received.
std::string g_NativeLog;

// The stack trace may be null and is then written as "(null)". The condition must not be, because
// std::string cannot be built from a null pointer.
void NativeLogLine(const char* condition, const char* stackTrace, int32_t type)
{
    g_NativeLog =
        std::string(condition) + "|" + (stackTrace != nullptr ? stackTrace : "(null)") + "|" + std::to_string(type);
}

// Leaves a trace of being entered, so that a log still empty proves the native function was not
// reached.
void NativeCameraEvent(void*)
{
    g_NativeLog = "called";
}

// Invoked through the delegate type's own Invoke, as the engine reaches it.
ZarvikException* InvokeByName(ZarvikDelegate* d, void** args, int count)
{
    // Looked up on the delegate's own class by name and parameter count, so one helper serves each
    // delegate type used here.
    const ZarvikMethod* invoke = zarvik_class_get_method_from_name(d->header.klass, "Invoke", count);
    EXPECT_NE(invoke, nullptr);
    // With this slot passed in, a raised exception comes back as the result; null means that the
    // call went through.
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(invoke, d, args, &exception);
    return exception;
}

// The delegate wraps a C function, so its Invoke has to convert the managed arguments before the
// call.
TEST_F(MarshalingTest, LogCallbackOfANativeFunctionHandsItUtf8Texts)
{
    ZarvikDelegate* d =
        zarvik_delegate_from_function_pointer(LogCallback::zarvik_class, reinterpret_cast<void*>(&NativeLogLine));
    ASSERT_NE(d, nullptr);
    int32_t type = 3;
    // References are passed as they are, a value such as the type by its address. The literal is
    // split before the e, which would otherwise be read as part of the hex escape.
    void* args[] = {zarvik_string_new("Gr\xC3\xBC\xC3\x9F"
                                      "e"),
                    nullptr, &type};
    g_NativeLog.clear();
    EXPECT_EQ(InvokeByName(d, args, 3), nullptr);
    // The text arrives as the same UTF-8 bytes, the null string as a null pointer and the type as
    // 3.
    EXPECT_EQ(g_NativeLog, "Gr\xC3\xBC\xC3\x9F"
                           "e|(null)|3");
}

// Every delegate type has its asynchronous pair: BeginInvoke with the
// Invoke's parameters, the callback and the state, EndInvoke with the call's
// IAsyncResult; the call runs (here, through the native function behind the
// delegate) and EndInvoke waits for it.
TEST_F(MarshalingTest, ADelegateTypesBeginInvokeRunsTheCallThatEndInvokeWaitsFor)
{
    // Five parameters: the three of Invoke, then the callback and the state.
    ASSERT_NE(zarvik_class_get_method_from_name(LogCallback::zarvik_class, "BeginInvoke", 5), nullptr);
    ASSERT_NE(zarvik_class_get_method_from_name(LogCallback::zarvik_class, "EndInvoke", 1), nullptr);
    auto* d = reinterpret_cast<LogCallback*>(
        zarvik_delegate_from_function_pointer(LogCallback::zarvik_class, reinterpret_cast<void*>(&NativeLogLine)));
    ASSERT_NE(d, nullptr);
    g_NativeLog.clear();
    // Neither a callback nor a state is given, so the returned call object is the only way to wait
    // for the result.
    ZarvikObject* call =
        LogCallback_BeginInvoke(d, zarvik_string_new("later"), zarvik_string_new("here"), 2, nullptr, nullptr, nullptr);
    ASSERT_NE(call, nullptr);
    // The log may be read only after this returns, since before that the call need not have run.
    LogCallback_EndInvoke(d, call, nullptr);
    EXPECT_EQ(g_NativeLog, "later|here|2");
}

// The refusal happens when the delegate is invoked, not when it is made: creating it from the
// function pointer still succeeds.
TEST_F(MarshalingTest, DelegatesTakingEngineObjectsCannotCallNativeCode)
{
    struct Case
    {
        ZarvikClass* delegateClass;
        const char* message;
    };
    // The message names the parameter's type, not the delegate's.
    const Case cases[] = {
        {CameraCallback::zarvik_class, "Cannot marshal type 'KovexEngine.Camera'."},
        {ReapplyDrivenProperties::zarvik_class, "Cannot marshal type 'KovexEngine.RectTransform'."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delegateClass->name);
        ZarvikDelegate* d =
            zarvik_delegate_from_function_pointer(c.delegateClass, reinterpret_cast<void*>(&NativeCameraEvent));
        ASSERT_NE(d, nullptr);
        // A null argument is enough, because the refusal depends on the parameter's type and not
        // on the value passed.
        void* args[] = {nullptr};
        g_NativeLog.clear();
        ZarvikException* raised = InvokeByName(d, args, 1);
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->header.klass, zarvik::corlib().not_supported) << raised->header.klass->name;
        EXPECT_EQ(RaisedMessage(raised), c.message);
        // Still empty, so the exception was raised before native code was entered.
        EXPECT_EQ(g_NativeLog, "");
    }
}

} // namespace
} // namespace KovexEngine
