// What the runtime keeps for reflection and diagnostics: custom attributes
// made from their records, a class's own exception result code, and the
// stack of managed frames written into a raised exception's trace.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/ManagedCode.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ReflectionTest = ZarvikTest;

// An attribute whose single number is written by the init of its record, so a test can tell which
// record made it. Each struct here declares a zarvik_class of its own, since a derived one would
// otherwise share its base's.
struct TestTag : ZarvikObject {
    int32_t value;
    static inline ZarvikClass* zarvik_class;
};
// One field gets attribute records and the other gets none, to show that records stay with their
// own field.
struct TestMarked : ZarvikObject {
    int32_t hint;
    int32_t plain;
    static inline ZarvikClass* zarvik_class;
};
// Adds no fields; it exists to override Act with a different attribute record.
struct TestMarkedChild : TestMarked {
    static inline ZarvikClass* zarvik_class;
};
struct TestOwnError : ZarvikException {
    static inline ZarvikClass* zarvik_class;
};

// A body for Act, which the tests look up for its attributes but do not invoke.
void reflection_noop(ZarvikObject*, const ZarvikMethod*) {}

// Null until reflection_image() has run, which sets it while building the classes. A test that
// opens a frame with it, or reads its code address, has to call that function first.
const ZarvikMethod* g_inner = nullptr;

void reflection_inner(ZarvikObject*, const ZarvikMethod*) {
    // The scope must still be open when the exception is raised, or the trace would have no line
    // for Inner. Unwinding closes it again, which the depth check in the test confirms.
    zarvik::StackFrameScope frame(g_inner, "inner.cpp", 7);
    ZarvikRaiseException(zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "ArgumentException", "deep"));
}

void reflection_outer(ZarvikObject* self, int32_t, const ZarvikMethod*) {
    // No scope is opened here, so the noted line goes to the frame that the invocation made for
    // Outer. This must come before the call below, which pushes a frame of its own.
    zarvik_stack_frame_set_location("outer.cpp", 21);
    // A direct C++ call makes no managed frame, which is why reflection_inner opens one itself.
    reflection_inner(self, nullptr);
}

struct ReflectionImage {
    ZarvikClass *tag, *other_tag, *marked, *child, *own_error, *thrower;
};

const ReflectionImage& reflection_image() {
    // Built once, on the first call, and shared by the tests after that, so the classes are
    // registered a single time in the image.
    static const ReflectionImage made = [] {
        ReflectionImage r{};
        ZarvikImage* image = test_image().image;
        ZarvikClass* attribute = zarvik::corlib().attribute;
        r.tag =
            zarvik::ClassDef<TestTag>(image, "Game", "TagAttribute", attribute).field("value", &TestTag::value).done();
        r.other_tag = zarvik::ClassDef<ZarvikObject>(image, "Game", "OtherAttribute", attribute).done();
        // Each record belongs to what was declared just before it: attribute() to the class,
        // field_attribute() to the last field, method_attribute() to the last method. Moving a
        // line in this chain therefore moves its record to another member. The values 1, 2, 5, 10
        // and 20 are all different, so a result names the record it came from.
        r.marked =
            zarvik::ClassDef<TestMarked>(image, "Game", "Marked")
                .attribute(r.tag, [](ZarvikObject* made) { reinterpret_cast<TestTag*>(made)->value = 1; })
                .attribute(r.other_tag)
                .attribute(r.tag, [](ZarvikObject* made) { reinterpret_cast<TestTag*>(made)->value = 2; })
                .field("hint", &TestMarked::hint)
                .field_attribute(r.tag, [](ZarvikObject* made) { reinterpret_cast<TestTag*>(made)->value = 5; })
                .field_attribute(r.other_tag)
                .field("plain", &TestMarked::plain)
                .virtual_method<&reflection_noop>("Act")
                .method_attribute(r.tag, [](ZarvikObject* made) { reinterpret_cast<TestTag*>(made)->value = 10; })
                .done();
        // The class itself gets no record, only its override of Act, so a query on the class must
        // come back empty although its parent has three.
        r.child = zarvik::ClassDef<TestMarkedChild>(image, "Game", "MarkedChild", r.marked)
                      .virtual_method<&reflection_noop>("Act")
                      .method_attribute(r.tag, [](ZarvikObject* made) { reinterpret_cast<TestTag*>(made)->value = 20; })
                      .done();
        r.own_error = zarvik::ClassDef<TestOwnError>(image, "Game", "OwnError", zarvik::corlib().exception)
                          .exception_hresult(0x80004003u)
                          .done();
        // Kept in a variable, and not written as one chain, because last_method() has to be read
        // between the two methods: after Outer is added it would no longer give Inner.
        zarvik::ClassDef<ZarvikObject> thrower(image, "Game", "Thrower");
        thrower.method<&reflection_inner>("Inner");
        g_inner = thrower.last_method();
        r.thrower = thrower.method<&reflection_outer>("Outer").done();
        return r;
    }();
    return made;
}

// Reads each element as a TestTag, so it is only for arrays queried with r.tag. Objects of
// OtherAttribute have no value field to read.
std::vector<int32_t> tag_values(ZarvikArray* attributes) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < zarvik_array_length32(attributes); ++i)
        values.push_back(zarvik::ArrayAt<TestTag*>(attributes, i)->value);
    return values;
}

TEST_F(ReflectionTest, AttributesAreMadeFromTheRecordsThatMatchTheFilter) {
    const ReflectionImage& r = reflection_image();
    ZarvikArray* tags = zarvik_class_get_custom_attributes(r.marked, r.tag);
    EXPECT_EQ(tags->header.klass->element_class, r.tag) << "an array of the filter's class";
    EXPECT_EQ(tag_values(tags), (std::vector<int32_t>{1, 2})) << "in declaration order, each filled by its record";
    EXPECT_NE(zarvik::ArrayAt<ZarvikObject*>(tags, 0),
              zarvik::ArrayAt<ZarvikObject*>(zarvik_class_get_custom_attributes(r.marked, r.tag), 0))
        << "new objects on each query";
    // A null filter takes all the records, here tag, other and tag, and the array then has the
    // common base class as its element.
    ZarvikArray* all = zarvik_class_get_custom_attributes(r.marked, nullptr);
    EXPECT_EQ(zarvik_array_length32(all), 3u);
    EXPECT_EQ(all->header.klass->element_class, zarvik::corlib().attribute);
    EXPECT_EQ(zarvik_array_length32(zarvik_class_get_custom_attributes(r.child, nullptr)), 0u)
        << "a class's own records only";

    const ZarvikMethod* act = zarvik_class_get_method_from_name(r.child, "Act", 0);
    ASSERT_NE(act, nullptr);
    // Without inherit only the override's own record counts, so the 10 on the parent's Act is
    // absent.
    EXPECT_EQ(tag_values(zarvik_method_get_custom_attributes(act, r.tag, false)), (std::vector<int32_t>{20}));
    EXPECT_EQ(tag_values(zarvik_method_get_custom_attributes(act, r.tag, true)), (std::vector<int32_t>{20, 10}))
        << "with inherit, then those of the overridden method";
    // Marked and its field hint carry this attribute, but neither version of Act does, so even the
    // inherited query is empty.
    EXPECT_EQ(zarvik_array_length32(zarvik_method_get_custom_attributes(act, r.other_tag, true)), 0u);

    // A field's records, each filled by its init, as a class's are.
    ZarvikField* hint = zarvik_class_get_field_from_name(r.marked, "hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(tag_values(zarvik_field_get_custom_attributes(hint, r.tag)), (std::vector<int32_t>{5}));
    EXPECT_TRUE(zarvik_field_has_attribute(hint, r.other_tag));
    EXPECT_EQ(zarvik_array_length32(zarvik_field_get_custom_attributes(hint, nullptr)), 2u);
    // "plain" is declared after the records of "hint", so a record kept for the wrong field would
    // show up here.
    EXPECT_EQ(zarvik_array_length32(
                  zarvik_field_get_custom_attributes(zarvik_class_get_field_from_name(r.marked, "plain"), nullptr)),
              0u)
        << "a field's own records only";
}

TEST_F(ReflectionTest, AnExceptionClassWithItsOwnCodeIsMadeWithIt) {
    const ReflectionImage& r = reflection_image();
    ZarvikException* own = zarvik_exception_from_name_msg(test_image().image, "Game", "OwnError", "m");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->header.klass, r.own_error);
    // Compared as unsigned, because the code has its top bit set and would be negative in a signed
    // 32-bit field.
    EXPECT_EQ(static_cast<uint32_t>(own->hresult), 0x80004003u);
}

TEST_F(ReflectionTest, ARaisedExceptionRecordsTheFramesUpToTheCatchingInvocation) {
    const ReflectionImage& r = reflection_image();
    const ZarvikMethod* outer = zarvik_class_get_method_from_name(r.thrower, "Outer", 1);
    ASSERT_NE(outer, nullptr);
    // Measured before the call, so the later checks hold whatever number of frames is already
    // open.
    const size_t depth = zarvik_stack_frame_count();
    int32_t argument = 3;
    // A value argument is passed by its address, so the array holds a pointer to the int and not
    // the int itself.
    void* args[] = {&argument};
    ZarvikException* exception = nullptr;
    // The exception comes back through the last argument and is not thrown on to the test.
    zarvik_runtime_invoke(outer, zarvik_object_new(r.thrower), args, &exception);
    ASSERT_NE(exception, nullptr);
    // The UTF-8 buffer belongs to the caller, so it is copied into a std::string and then freed.
    char* trace = zarvik_string_to_utf8(exception->stack_trace);
    const std::string text = trace;
    zarvik_free_utf8(trace);
    const std::string inner_code = [] {
        char code[32];
        // Formats the method's code address in the form the trace uses, "0x" and lower-case hex,
        // since it differs between runs.
        std::snprintf(code, sizeof code, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(g_inner->code));
        return std::string(code);
    }();
    // Takes the text up to and including the first line break, which is the whole line of the
    // innermost frame.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "at Game.Thrower:Inner() (" + inner_code + ") in: inner.cpp:7\n")
        << "innermost first, with the file the frame was given";
    EXPECT_NE(text.find("\nat Game.Thrower:Outer(System.Int32) (0x"), std::string::npos) << text;
    EXPECT_NE(text.find(") in: outer.cpp:21\n"), std::string::npos) << "the line the outer frame noted";
    // Each frame's line ends with a break, so two breaks mean Inner and Outer and no others.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << "nothing beyond the catching invocation";
    EXPECT_EQ(zarvik_stack_frame_count(), depth) << "every frame popped on the way out";

    // Outside any managed frame there is nothing to note or capture.
    zarvik_stack_frame_set_location("nowhere.cpp", 1);
    ZarvikStackFrame frames[4];
    EXPECT_EQ(zarvik_stack_frames_capture(frames, 4, 0), depth);
    {
        zarvik::StackFrameScope a(g_inner, "a.cpp", 1);
        zarvik::StackFrameScope b(outer, "b.cpp", 2);
        // Two scopes are open, so there are depth + 2 frames; skipping one leaves depth + 1,
        // starting with the older scope.
        ASSERT_EQ(zarvik_stack_frames_capture(frames, 4, 1), depth + 1) << "the innermost skipped";
        EXPECT_EQ(frames[0].method, g_inner);
        EXPECT_STREQ(frames[0].file, "a.cpp");
        // With room for one and nothing skipped, the entry is the scope opened last, which belongs
        // to Outer.
        EXPECT_EQ(zarvik_stack_frames_capture(frames, 1, 0), 1u) << "at most the capacity";
        EXPECT_EQ(frames[0].method, outer);
    }
}

}  // namespace
