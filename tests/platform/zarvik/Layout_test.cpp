// The offsets the engine reads in place, checked on live objects.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"

#include <cstring>

namespace {

using LayoutTest = ZarvikTest;

char* layout_base(void* object) { return static_cast<char*>(object); }

TEST_F(LayoutTest, StringsArraysAndBoxesAtTheirFixedOffsets) {
    ZarvikString* s = zarvik_string_new("h\xC3\xA9!");
    EXPECT_EQ(*reinterpret_cast<int32_t*>(layout_base(s) + 16), 3);
    const char16_t expected[] = {u'h', u'\u00e9', u'!', 0};
    EXPECT_EQ(std::memcmp(layout_base(s) + 20, expected, sizeof expected), 0);

    ZarvikArray* a = zarvik_array_new(zarvik_class_from_name(zarvik_get_corlib(), "System", "Int32"), 5);
    EXPECT_EQ(*reinterpret_cast<void**>(layout_base(a) + 16), nullptr);  // bounds of a vector
    EXPECT_EQ(*reinterpret_cast<uintptr_t*>(layout_base(a) + 24), 5u);
    reinterpret_cast<int32_t*>(layout_base(a) + 32)[4] = 99;
    EXPECT_EQ(reinterpret_cast<int32_t*>(zarvik_array_data(a))[4], 99);

    int32_t value = 1234;
    ZarvikObject* box = zarvik_value_box(zarvik_class_from_name(zarvik_get_corlib(), "System", "Int32"), &value);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(layout_base(box) + 16), 1234);
    EXPECT_EQ(zarvik_object_unbox(box), layout_base(box) + 16);
    EXPECT_EQ(*reinterpret_cast<void**>(layout_base(box) + 8), nullptr);  // monitor word
}

TEST_F(LayoutTest, FieldsFollowTheHeaderInDeclarationOrderAndDerivedAfterBase) {
    const TestImage& t = test_image();
    struct Case {
        ZarvikClass* klass;
        const char* field;
        int32_t offset;
    } cases[] = {
        {t.counter, "value", 16},
        {t.counter, "next", 24},
        {t.special, "value", 16},
        {t.special, "bonus", 32},
        {t.wrapper, "m_InstanceID", 16},
        {t.wrapper, "m_CachedPtr", 24},
        {t.finalizable, "m_Ptr", 16},
        {t.vec2, "x", 16},
        {t.vec2, "y", 20},  // a value type's offsets count from its boxed form
    };
    for (const Case& c : cases) {
        ZarvikField* field = zarvik_class_get_field_from_name(c.klass, c.field);
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_EQ(zarvik_field_get_offset(field), c.offset) << c.field;
    }
    EXPECT_EQ(zarvik_class_instance_size(t.vec2), 24);
    EXPECT_EQ(zarvik_class_array_element_size(t.vec2), 8);
    EXPECT_EQ(zarvik_class_array_element_size(t.counter), 8);
    // An enum is its underlying value, boxed or in an array.
    EXPECT_TRUE(zarvik_class_is_enum(t.options));
    EXPECT_EQ(zarvik_class_enum_basetype(t.options), zarvik_class_from_name(zarvik_get_corlib(), "System", "Byte"));
    EXPECT_EQ(zarvik_class_instance_size(t.options), 17);
    EXPECT_EQ(zarvik_class_array_element_size(t.options), 1);
    EXPECT_EQ(zarvik_field_get_offset(zarvik_class_get_field_from_name(t.options, "value__")), 16);
}

// A class whose struct keeps several fields in one array.
struct LayoutSlots : ZarvikObject {
    int32_t before;
    int32_t slots[3];
    static inline ZarvikClass* zarvik_class;
};

// An enum's values show as their members' names (the first member of a
// value when two share it), a value no member has as its number.
TEST_F(LayoutTest, AnEnumShowsItsValuesByTheirMembersNames) {
    const TestImage& t = test_image();
    EXPECT_STREQ(zarvik_enum_get_name(t.options, 2), "Unreliable");
    EXPECT_STREQ(zarvik_enum_get_name(t.options, 1), "Reliable");
    EXPECT_EQ(zarvik_enum_get_name(t.options, 3), nullptr);
    EXPECT_EQ(zarvik_enum_get_name(t.counter, 1), nullptr) << "not an enum";

    ZarvikArray* args = zarvik_array_new(zarvik_class_from_name(zarvik_get_corlib(), "System", "Object"), 3);
    const uint8_t values[] = {2, 3, 2};
    for (size_t i = 0; i < 3; ++i)
        reinterpret_cast<ZarvikObject**>(zarvik_array_data(args))[i] = zarvik_value_box(t.options, &values[i]);
    EXPECT_EQ(zarvik::Utf8Of(zarvik_string_format(zarvik_string_new("{0} {1} {2:D2}"), args)), "Unreliable 3 02");
}

TEST_F(LayoutTest, AFieldThatIsOneElementOfAMemberArraySitsAtThatElement) {
    static ZarvikClass* const klass = zarvik::ClassDef<LayoutSlots>(test_image().image, "Game", "LayoutSlots")
                                          .field("before", &LayoutSlots::before)
                                          .element_field<0>("first", &LayoutSlots::slots)
                                          .element_field<2>("last", &LayoutSlots::slots, kZarvikFieldPrivate)
                                          .done();
    // The header is 16 bytes, "before" 4: the array starts at 20.
    const struct {
        const char* name;
        int32_t offset;
        uint32_t flags;
    } cases[] = {{"first", 20, kZarvikFieldPublic}, {"last", 28, kZarvikFieldPrivate}};
    for (const auto& c : cases) {
        ZarvikField* field = zarvik_class_get_field_from_name(klass, c.name);
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(zarvik_field_get_offset(field), c.offset) << c.name;
        EXPECT_EQ(zarvik_field_get_flags(field) & c.flags, c.flags) << c.name;
        EXPECT_EQ(zarvik_field_get_type(field), &zarvik::corlib().int32->byval_arg) << c.name;
    }
    auto* object = reinterpret_cast<LayoutSlots*>(zarvik_object_new(klass));
    object->slots[2] = 77;
    EXPECT_EQ(*reinterpret_cast<int32_t*>(layout_base(object) + 28), 77);
}

}  // namespace
