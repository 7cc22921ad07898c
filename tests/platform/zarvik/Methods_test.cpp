// Finding classes and methods by name, iterating them in declaration order,
// virtual dispatch, and invocation with boxed results.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/Registry.h"

#include <string>
#include <vector>

namespace {

using MethodsTest = ZarvikTest;

std::string methods_text(ZarvikObject* s) {
    char* text = zarvik_string_to_utf8(reinterpret_cast<ZarvikString*>(s));
    std::string result = text;
    zarvik_free_utf8(text);
    return result;
}

TEST_F(MethodsTest, ClassesAndMethodsByName) {
    const TestImage& t = test_image();
    ZarvikAssembly* assembly = zarvik_domain_assembly_open(zarvik_domain_get(), "Data/Managed/Game.dll");
    ASSERT_NE(assembly, nullptr);
    ZarvikImage* image = zarvik_assembly_get_image(assembly);
    EXPECT_EQ(zarvik_class_from_name(image, "Game", "SpecialCounter"), t.special);
    EXPECT_EQ(zarvik_class_from_name(image, "Game", "Missing"), nullptr);
    EXPECT_EQ(zarvik_class_from_name(image, "System", "Object"), nullptr);  // another image's
    EXPECT_EQ(zarvik_domain_assembly_open(zarvik_domain_get(), "Other.dll"), nullptr);

    // Declared on the base, found from the derived class; the count filters.
    const ZarvikMethod* add = zarvik_class_get_method_from_name(t.special, "Add", 1);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(zarvik_method_get_class(add), t.counter);
    EXPECT_EQ(zarvik_class_get_method_from_name(t.special, "Add", 2), nullptr);
    EXPECT_EQ(zarvik_class_get_method_from_name(t.special, "Add", -1), add);
    EXPECT_EQ(zarvik_method_get_param_count(add), 1u);
    EXPECT_EQ(zarvik_method_get_param(add, 0), &zarvik::corlib().int32->byval_arg);
    EXPECT_EQ(zarvik_method_get_param(add, 1), nullptr);
    EXPECT_TRUE(zarvik_method_is_instance(add));
    EXPECT_FALSE(zarvik_method_is_instance(zarvik_class_get_method_from_name(t.counter, "Make", 1)));

    std::vector<std::string> names;
    void* iter = nullptr;
    while (const ZarvikMethod* m = zarvik_class_get_methods(t.counter, &iter))
        names.push_back(zarvik_method_get_name(m));
    EXPECT_EQ(names, (std::vector<std::string>{".ctor", "Get", "Add", "Describe", "Make", "NotGenerated", "Area"}));
    iter = nullptr;
    EXPECT_EQ(zarvik_class_get_methods(t.wrapper, &iter), nullptr);

    char* name = zarvik_type_get_name(&zarvik_array_class_get(t.vec2, 1)->this_arg);
    EXPECT_STREQ(name, "Game.Vec2[]&");
    zarvik_free(name);
}

TEST_F(MethodsTest, VirtualCallsReachTheOverride) {
    const TestImage& t = test_image();
    const ZarvikMethod* describe = zarvik_class_get_method_from_name(t.counter, "Describe", 0);
    ZarvikObject* special = zarvik_object_new(t.special);
    ZarvikObject* counter = zarvik_object_new(t.counter);
    const ZarvikMethod* found = zarvik_object_get_virtual_method(special, describe);
    EXPECT_EQ(zarvik_method_get_class(found), t.special);
    EXPECT_EQ(zarvik_object_get_virtual_method(counter, describe), describe);
    EXPECT_EQ(zarvik_virtual_method(describe->slot, special), found);

    ZarvikException* exception = nullptr;
    EXPECT_EQ(methods_text(zarvik_runtime_invoke(found, special, nullptr, &exception)), "special");
    const ZarvikMethod* area = zarvik_class_get_method_from_name(t.shape, "Area", 0);
    EXPECT_EQ(zarvik_object_get_virtual_method(counter, area), zarvik_class_get_method_from_name(t.counter, "Area", 0));
    EXPECT_EQ(zarvik_interface_method(t.shape, area->slot, special),
              zarvik_class_get_method_from_name(t.counter, "Area", 0));

    // The same answers from the class alone, with no instance made for them.
    EXPECT_EQ(zarvik_class_get_virtual_method(t.special, describe), found);
    EXPECT_EQ(zarvik_class_get_virtual_method(t.counter, area),
              zarvik_class_get_method_from_name(t.counter, "Area", 0));
    EXPECT_EQ(zarvik_class_get_virtual_method(t.vec2, describe), nullptr) << "not a subclass";
    EXPECT_EQ(zarvik_method_get_name(zarvik_class_get_default_constructor(t.counter)), std::string(".ctor"));
}

TEST_F(MethodsTest, InvokeBoxesValueResultsAndUnboxesValueReceivers) {
    const TestImage& t = test_image();
    ZarvikObject* counter = zarvik_object_new(t.counter);
    ZarvikException* exception = nullptr;
    zarvik_runtime_object_init(counter);  // the parameterless constructor
    int32_t by = 5;
    void* add_args[] = {&by};
    EXPECT_EQ(
        zarvik_runtime_invoke(zarvik_class_get_method_from_name(t.counter, "Add", 1), counter, add_args, &exception),
        nullptr);
    ZarvikObject* got =
        zarvik_runtime_invoke(zarvik_class_get_method_from_name(t.counter, "Get", 0), counter, nullptr, &exception);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(zarvik_object_get_class(got), zarvik::corlib().int32);
    EXPECT_EQ(*static_cast<int32_t*>(zarvik_object_unbox(got)), 12);

    TestVec2 v{1.5f, 2.0f};
    ZarvikObject* boxed = zarvik_value_box(t.vec2, &v);
    ZarvikObject* sum =
        zarvik_runtime_invoke(zarvik_class_get_method_from_name(t.vec2, "Sum", 0), boxed, nullptr, &exception);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(*static_cast<float*>(zarvik_object_unbox(sum)), 3.5f);
    float factor = 2.0f;
    void* scale_args[] = {&v, &factor};
    ZarvikObject* scaled =
        zarvik_runtime_invoke(zarvik_class_get_method_from_name(t.vec2, "Scale", 2), nullptr, scale_args, &exception);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(zarvik_object_get_class(scaled), t.vec2);
    EXPECT_EQ(static_cast<TestVec2*>(zarvik_object_unbox(scaled))->y, 4.0f);
    EXPECT_EQ(exception, nullptr);
}

}  // namespace
