// Marshaling: each kind of field's round trip through the native layout,
// the clean-up, the refusal of reference-type fields, and delegates of
// native functions (their arguments' conversion, their place in a combined
// delegate, the refusal of arguments native code cannot take).
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/StringText.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using MarshalTest = ZarvikTest;

// A record with a field of each kind a value type marshals differently.
struct MarshalRecord {
    ZarvikString* name;
    bool flag;
    double amount;
    TestVec2 at;
    uint8_t option;
    static inline ZarvikClass* zarvik_class;
};

// A class with a string array, as a host listing keeps its addresses.
struct MarshalHost : ZarvikObject {
    bool open;
    ZarvikArray* addresses;
    int32_t port;
    static inline ZarvikClass* zarvik_class;
};

// The native layouts, laid out by hand.
struct NativeRecord {
    char* name;
    int32_t flag;
    double amount;
    float x, y;
    uint8_t option;
};
static_assert(sizeof(NativeRecord) == 40);
struct NativeHost {
    int32_t open;
    char** addresses;
    int32_t port;
};

struct MarshalCallback : ZarvikDelegate {
    static inline ZarvikClass* zarvik_class;
};

void register_marshal_classes() {
    static bool done = [] {
        ZarvikImage* image = test_image().image;
        zarvik::ClassDef<MarshalRecord>(image, "Game", "Record")
            .field("name", &MarshalRecord::name)
            .field("flag", &MarshalRecord::flag)
            .field("amount", &MarshalRecord::amount)
            .field("at", &MarshalRecord::at)
            .field("option", &MarshalRecord::option)
            .done();
        zarvik::ClassDef<MarshalHost>(image, "Game", "Host")
            .field("open", &MarshalHost::open)
            .typed_field("addresses", &MarshalHost::addresses,
                         &zarvik_array_class_get(zarvik::corlib().string, 1)->byval_arg)
            .field("port", &MarshalHost::port)
            .done();
        zarvik::ClassDef<MarshalCallback>(image, "Game", "MarshalCallback", zarvik::corlib().multicast_delegate)
            .flags(kZarvikClassSealed)
            .done();
        return true;
    }();
    (void)done;
}

std::string raised_message(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const zarvik::ManagedException& e) {
        return zarvik::Utf8Of(e.exception()->message);
    }
    return "(nothing raised)";
}

ZarvikArray* strings(const std::vector<const char*>& texts) {
    ZarvikArray* array = zarvik_array_new(zarvik::corlib().string, texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        reinterpret_cast<ZarvikString**>(zarvik_array_data(array))[i] = zarvik_string_new(texts[i]);
    return array;
}

TEST_F(MarshalTest, RecordFieldsTakeTheirNativeFormsAndComeBack) {
    register_marshal_classes();
    MarshalRecord record{zarvik_string_new("Ünï"), true, 2.5, {1.5f, -3.0f}, 7};
    ASSERT_EQ(zarvik_marshal_native_size(MarshalRecord::zarvik_class), 40);
    EXPECT_FALSE(zarvik_marshal_is_blittable(MarshalRecord::zarvik_class));

    NativeRecord native{};
    zarvik_marshal(MarshalRecord::zarvik_class, &record, &native);
    ASSERT_NE(native.name, nullptr);
    EXPECT_STREQ(native.name, "\xC3\x9Cn\xC3\xAF");
    EXPECT_EQ(native.flag, 1);
    EXPECT_EQ(native.amount, 2.5);
    EXPECT_EQ(native.x, 1.5f);
    EXPECT_EQ(native.y, -3.0f);
    EXPECT_EQ(native.option, 7);

    MarshalRecord back{};
    zarvik_marshal_back(MarshalRecord::zarvik_class, &native, &back);
    EXPECT_EQ(zarvik::Utf8Of(back.name), "\xC3\x9Cn\xC3\xAF");
    EXPECT_NE(back.name, record.name) << "marshal back makes a new string";
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.amount, 2.5);
    EXPECT_EQ(back.at.y, -3.0f);
    EXPECT_EQ(back.option, 7);

    zarvik_marshal_cleanup(MarshalRecord::zarvik_class, &native);
    EXPECT_EQ(native.name, nullptr) << "clean-up frees the copy and clears its pointer";
    EXPECT_EQ(native.amount, 2.5) << "clean-up leaves the other fields";
}

TEST_F(MarshalTest, NullStringsAndFalseBooleansComeBackAsThemselves) {
    register_marshal_classes();
    MarshalRecord record{nullptr, false, 0, {}, 0};
    NativeRecord native{};
    std::memset(&native, 0xAB, sizeof(native));
    zarvik_marshal(MarshalRecord::zarvik_class, &record, &native);
    EXPECT_EQ(native.name, nullptr);
    EXPECT_EQ(native.flag, 0);
    MarshalRecord back{zarvik_string_new("stale"), true, 1, {}, 1};
    zarvik_marshal_back(MarshalRecord::zarvik_class, &native, &back);
    EXPECT_EQ(back.name, nullptr);
    EXPECT_FALSE(back.flag);
    zarvik_marshal_cleanup(MarshalRecord::zarvik_class, &native);
}

TEST_F(MarshalTest, StringArrayBecomesCopiesEndingInANullSlot) {
    register_marshal_classes();
    auto* host = reinterpret_cast<MarshalHost*>(zarvik_object_new(MarshalHost::zarvik_class));
    host->open = true;
    host->addresses = strings({"10.0.0.1", "fe80::1"});
    host->port = 25000;
    ASSERT_EQ(zarvik_marshal_native_size(MarshalHost::zarvik_class), int32_t(sizeof(NativeHost)));

    NativeHost native{};
    zarvik_marshal(MarshalHost::zarvik_class, host, &native);
    EXPECT_EQ(native.open, 1);
    EXPECT_EQ(native.port, 25000);
    ASSERT_NE(native.addresses, nullptr);
    EXPECT_STREQ(native.addresses[0], "10.0.0.1");
    EXPECT_STREQ(native.addresses[1], "fe80::1");
    EXPECT_EQ(native.addresses[2], nullptr);

    auto* back = reinterpret_cast<MarshalHost*>(zarvik_object_new(MarshalHost::zarvik_class));
    zarvik_marshal_back(MarshalHost::zarvik_class, &native, back);
    ASSERT_NE(back->addresses, nullptr);
    ASSERT_EQ(zarvik_array_length(back->addresses), 2u);
    EXPECT_EQ(back->addresses->header.klass->element_class, zarvik::corlib().string);
    EXPECT_EQ(zarvik::Utf8Of(reinterpret_cast<ZarvikString**>(zarvik_array_data(back->addresses))[1]), "fe80::1");
    EXPECT_TRUE(back->open);
    EXPECT_EQ(back->port, 25000);

    zarvik_marshal_cleanup(MarshalHost::zarvik_class, &native);
    EXPECT_EQ(native.addresses, nullptr);
    EXPECT_EQ(native.port, 25000);
}

// An engine-object wrapper marshals as its instance ID and cached pointer,
// a native-handle object as its pointer, a blittable value as its bytes;
// clean-up of a type without strings changes nothing.
TEST_F(MarshalTest, WrappersHandlesAndBlittableValuesCopyTheirFields) {
    int native_object = 0;
    auto* wrapper = reinterpret_cast<TestWrapper*>(zarvik_object_new(test_image().wrapper));
    wrapper->m_InstanceID = -42;
    wrapper->m_CachedPtr = &native_object;
    struct {
        int32_t id;
        void* pointer;
    } wrapper_native{};
    ASSERT_EQ(zarvik_marshal_native_size(test_image().wrapper), 16);
    zarvik_marshal(test_image().wrapper, wrapper, &wrapper_native);
    EXPECT_EQ(wrapper_native.id, -42);
    EXPECT_EQ(wrapper_native.pointer, &native_object);
    zarvik_marshal_cleanup(test_image().wrapper, &wrapper_native);
    EXPECT_EQ(wrapper_native.pointer, &native_object);
    auto* wrapper_back = reinterpret_cast<TestWrapper*>(zarvik_object_new(test_image().wrapper));
    zarvik_marshal_back(test_image().wrapper, &wrapper_native, wrapper_back);
    EXPECT_EQ(wrapper_back->m_InstanceID, -42);
    EXPECT_EQ(wrapper_back->m_CachedPtr, &native_object);

    auto* handle = reinterpret_cast<TestFinalizable*>(zarvik_object_new(test_image().finalizable));
    handle->m_Ptr = &native_object;
    void* handle_native = nullptr;
    ASSERT_EQ(zarvik_marshal_native_size(test_image().finalizable), 8);
    zarvik_marshal(test_image().finalizable, handle, &handle_native);
    EXPECT_EQ(handle_native, &native_object);
    zarvik_gc_suppress_finalize(handle);

    EXPECT_TRUE(zarvik_marshal_is_blittable(test_image().vec2));
    EXPECT_EQ(zarvik_marshal_native_size(test_image().vec2), 8);
    TestVec2 v{3.0f, 4.0f}, v_native{}, v_back{};
    zarvik_marshal(test_image().vec2, &v, &v_native);
    zarvik_marshal_back(test_image().vec2, &v_native, &v_back);
    EXPECT_EQ(std::memcmp(&v, &v_back, sizeof v), 0);
    EXPECT_FALSE(zarvik_marshal_is_blittable(test_image().wrapper)) << "a class has a header the native form lacks";
}

// A reference-type field, an instance one or a static, refuses the type:
// marshal and marshal back raise naming the first such field; clean-up does
// nothing.
TEST_F(MarshalTest, ReferenceTypeFieldsCannotBeMarshaled) {
    struct Case {
        ZarvikClass* klass;
        const char* message;
    };
    const Case cases[] = {
        {test_image().counter,
         "Cannot marshal field 'next' of type 'Counter': Reference type field marshaling is not supported."},
        {test_image().special,
         "Cannot marshal field 'next' of type 'SpecialCounter': Reference type field marshaling is not supported."},
        {test_image().holder,
         "Cannot marshal field 's_Held' of type 'Holder': Reference type field marshaling is not supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klass->name);
        alignas(8) unsigned char managed[64] = {};
        alignas(8) unsigned char native[64];
        std::memset(native, 0x5A, sizeof native);
        EXPECT_EQ(raised_message([&] { zarvik_marshal(c.klass, managed, native); }), c.message);
        EXPECT_EQ(raised_message([&] { zarvik_marshal_back(c.klass, native, managed); }), c.message);
        zarvik_marshal_cleanup(c.klass, native);
        EXPECT_EQ(native[0], 0x5A);
        EXPECT_FALSE(zarvik_marshal_is_blittable(c.klass));
    }
}

// What the native functions saw.
std::string native_calls;
std::string native_text;
bool native_text_was_null = false;
int32_t native_number = 0;

void native_take_text(const char* text, int32_t number) {
    native_calls += "N";
    native_text_was_null = text == nullptr;
    native_text = text ? text : "";
    native_number = number;
}

int32_t native_take_flag(int32_t flag) { return flag == 1 ? 100 : flag == 0 ? 200 : -1; }

char* native_answer(const char* question) { return strdup((std::string("re: ") + question).c_str()); }

double native_take_record(NativeRecord record) {
    return record.name ? double(std::strlen(record.name)) + record.amount : -1;
}

int32_t native_count(TestCounter*) {
    native_calls += "!";
    return 0;
}

void managed_first(ZarvikObject*, ZarvikString* text, int32_t number, const ZarvikMethod*) {
    native_calls += "1:" + zarvik::Utf8Of(text) + std::to_string(number);
}

void managed_last(ZarvikObject*, ZarvikString*, int32_t, const ZarvikMethod*) { native_calls += "3"; }

ZarvikDelegate* native_delegate(void* function) {
    register_marshal_classes();
    return zarvik_delegate_from_function_pointer(MarshalCallback::zarvik_class, function);
}

TEST_F(MarshalTest, NativeFunctionDelegateReceivesUtf8CopiesAndNativeWords) {
    ZarvikDelegate* take_text = native_delegate(reinterpret_cast<void*>(&native_take_text));
    ASSERT_NE(take_text, nullptr);
    native_calls.clear();
    zarvik::DelegateInvoke<void, ZarvikString*, int32_t>(take_text, zarvik_string_new("caf\xC3\xA9"), 12);
    EXPECT_EQ(native_calls, "N");
    EXPECT_EQ(native_text, "caf\xC3\xA9");
    EXPECT_EQ(native_number, 12);
    zarvik::DelegateInvoke<void, ZarvikString*, int32_t>(take_text, nullptr, 0);
    EXPECT_TRUE(native_text_was_null) << "a null string passes a null pointer";

    ZarvikDelegate* take_flag = native_delegate(reinterpret_cast<void*>(&native_take_flag));
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, bool>(take_flag, true)), 100);
    EXPECT_EQ((zarvik::DelegateInvoke<int32_t, bool>(take_flag, false)), 200);

    ZarvikDelegate* answer = native_delegate(reinterpret_cast<void*>(&native_answer));
    EXPECT_EQ(zarvik::Utf8Of(zarvik::DelegateInvoke<ZarvikString*, ZarvikString*>(answer, zarvik_string_new("why"))),
              "re: why");

    ZarvikDelegate* take_record = native_delegate(reinterpret_cast<void*>(&native_take_record));
    MarshalRecord record{zarvik_string_new("four"), true, 0.5, {}, 0};
    EXPECT_EQ((zarvik::DelegateInvoke<double, MarshalRecord>(take_record, record)), 4.5)
        << "the record arrives in its native layout";

    EXPECT_EQ(zarvik_delegate_from_function_pointer(MarshalCallback::zarvik_class, nullptr), nullptr);
    EXPECT_EQ(zarvik_delegate_from_function_pointer(test_image().counter, reinterpret_cast<void*>(&native_count)),
              nullptr);
}

TEST_F(MarshalTest, NativeFunctionTakesItsPlaceInACombinedDelegate) {
    register_marshal_classes();
    static ZarvikClass* handlers = [] {
        ZarvikClass* klass =
            zarvik::register_class(test_image().image, "Game", "MarshalHandlers", zarvik::corlib().object);
        zarvik::finish_class(klass);
        return klass;
    }();
    ZarvikType* string_type = &zarvik::corlib().string->byval_arg;
    ZarvikType* int_type = &zarvik::corlib().int32->byval_arg;
    ZarvikType* void_type = &zarvik::corlib().void_class->byval_arg;
    static const ZarvikMethod* first =
        zarvik::add_method(handlers, "First", reinterpret_cast<void*>(&managed_first), &zarvik::invoker<&managed_first>,
                           void_type, {string_type, int_type}, kZarvikMethodStatic);
    static const ZarvikMethod* last =
        zarvik::add_method(handlers, "Last", reinterpret_cast<void*>(&managed_last), &zarvik::invoker<&managed_last>,
                           void_type, {string_type, int_type}, kZarvikMethodStatic);
    ZarvikClass* callback = MarshalCallback::zarvik_class;
    ZarvikDelegate* all =
        zarvik_delegate_combine(zarvik_delegate_combine(zarvik::NewDelegate(callback, nullptr, first),
                                                        native_delegate(reinterpret_cast<void*>(&native_take_text))),
                                zarvik::NewDelegate(callback, nullptr, last));
    native_calls.clear();
    zarvik::DelegateInvoke<void, ZarvikString*, int32_t>(all, zarvik_string_new("go"), 5);
    EXPECT_EQ(native_calls, "1:go5N3");
    EXPECT_EQ(native_text, "go");

    // Removing the native function's delegate finds it by its function.
    ZarvikDelegate* without = zarvik_delegate_remove(all, native_delegate(reinterpret_cast<void*>(&native_take_text)));
    native_calls.clear();
    zarvik::DelegateInvoke<void, ZarvikString*, int32_t>(without, zarvik_string_new("go"), 5);
    EXPECT_EQ(native_calls, "1:go53");
}

TEST_F(MarshalTest, ArgumentNativeCodeCannotTakeRaisesBeforeTheCall) {
    ZarvikDelegate* count = native_delegate(reinterpret_cast<void*>(&native_count));
    auto* counter = reinterpret_cast<TestCounter*>(zarvik_object_new(test_image().counter));
    native_calls.clear();
    EXPECT_EQ(raised_message([&] { zarvik::DelegateInvoke<int32_t, TestCounter*>(count, counter); }),
              "Cannot marshal type 'Game.Counter'.");
    EXPECT_EQ(raised_message([&] { zarvik::DelegateInvoke<int32_t, TestCounter*>(count, nullptr); }),
              "Cannot marshal type 'Game.Counter'.")
        << "refused by its type, whatever the value";
    EXPECT_EQ(native_calls, "") << "the native function is never called";
}

}  // namespace
