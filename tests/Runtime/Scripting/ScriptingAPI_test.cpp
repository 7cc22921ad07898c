// The scripting layer's own behaviour: null handling, in-place layouts, the
// string conversion, the method search and the generic-list helpers.
#include "Runtime/Scripting/ScriptingAPI.h"

#include "platform/zarvik/ClassDef.h"

#include <gtest/gtest.h>

namespace
{

// Builds a small class hierarchy in a test image and checks the scripting layer's calls against
// it, from string conversion and method search to arrays, class queries and handles. api_image()
// starts the runtime and registers the classes on its first call, then hands out the same class
// pointers, so each test calls it before touching the runtime. The method bodies are empty because
// the tests look methods up and compare pointers but do not invoke them.
struct ApiBase : ZarvikObject
{
    int32_t m_Count;
    static inline ZarvikClass* zarvik_class;
};
struct ApiDerived : ApiBase
{
    static inline ZarvikClass* zarvik_class;
};
struct ApiList : ZarvikObject
{
    ZarvikArray* _items;
    int32_t _size;
    int32_t _version;
};

void api_instance_one(ApiBase*, int32_t, const ZarvikMethod*) {}
void api_instance_none(ApiBase*, const ZarvikMethod*) {}
void api_static_none(ZarvikObject*, const ZarvikMethod*) {}

struct ApiImage
{
    ZarvikClass *base, *derived, *empty, *game_list;
};

const ApiImage& api_image()
{
    // The lambda runs once, on the first call. Inside it the runtime must be started before the
    // image is registered, and the base class finished before the derived one that names it as
    // parent.
    static ApiImage image = []
    {
        zarvik_init("Scripting Test Domain");
        ZarvikImage* game = zarvik::register_image("ApiGame.dll");
        ApiImage made{};
        made.base = zarvik::ClassDef<ApiBase>(game, "Api", "Base")
                        .field("m_Count", &ApiBase::m_Count)
                        .method<&api_instance_one>("Run")
                        .static_method<&api_static_none>("Only")
                        .done();
        // Declares two methods named Run with no arguments, the instance one first. The search
        // test depends on this order: methods[1] is the static one.
        made.derived = zarvik::ClassDef<ApiDerived>(game, "Api", "Derived", made.base)
                           .method<&api_instance_none>("Run")
                           .static_method<&api_static_none>("Run")
                           .done();
        made.empty = zarvik::ClassDef<ZarvikObject>(game, "Api", "Empty").done();
        // Has the namespace, name and field names of the generic list but lives in the game image,
        // so a check by name alone would accept it.
        made.game_list = zarvik::ClassDef<ApiList>(game, "System.Collections.Generic", "List`1")
                             .field("_items", &ApiList::_items)
                             .field("_size", &ApiList::_size)
                             .done();
        return made;
    }();
    return image;
}

TEST(ScriptingAPITest, StringToUTF8)
{
    api_image();
    struct Case
    {
        ZarvikString* string;
        const char* utf8;
    } cases[] = {
        {nullptr, ""},
        {zarvik_string_new(""), ""},
        {zarvik_string_new("Kovex \xE5\x81\xB6\xE5\x83\x8F"), "Kovex \xE5\x81\xB6\xE5\x83\x8F"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(ScriptingStringToUTF8(c.string).c_str()), c.utf8);
        EXPECT_EQ(std::string(ICallString(c.string).ToUTF8().c_str()), c.utf8);
    }
    // Null converts to the same empty text as an empty string, so IsNull is what still tells the
    // two apart.
    EXPECT_TRUE(ICallString(nullptr).IsNull());
}

TEST(ScriptingAPITest, FindMethodFiltersAndBaseClasses)
{
    const ApiImage& t = api_image();
    ScriptingMethodPtr derived_instance = zarvik_class_get_method_from_name(t.derived, "Run", 0);
    // The count covers script arguments only: api_instance_one also takes the object and the
    // method pointer, yet is found with 1.
    ScriptingMethodPtr base_run = zarvik_class_get_method_from_name(t.base, "Run", 1);
    ScriptingMethodPtr base_only = zarvik_class_get_method_from_name(t.base, "Only", 0);
    struct Case
    {
        const char* name;
        int count;
        int filter;
        ScriptingMethodPtr found;
    } cases[] = {
        {"Run", -1, 0, derived_instance}, // the first of any arity, in declaration order
        {"Run", 1, 0, base_run},          // found in the base
        {"Run", 1, kScriptingMethodNoBaseClasses, nullptr},
        {"Run", -1, kScriptingMethodStaticOnly, t.derived->methods[1]},
        {"Run", -1, kScriptingMethodInstanceOnly | kScriptingMethodNoArguments, derived_instance},
        {"Only", 0, kScriptingMethodInstanceOnly, nullptr},
        {"Only", -1, 0, base_only},
        {"Missing", -1, 0, nullptr},
    };
    // Each search starts at the derived class. A count of -1 accepts any number of arguments, and
    // the filter bits narrow the result further.
    for (const Case& c : cases)
        EXPECT_EQ(scripting_class_find_method(t.derived, c.name, c.count, c.filter), c.found) << c.name << c.filter;
}

TEST(ScriptingAPITest, ArraysThroughTheLayer)
{
    const ApiImage& t = api_image();
    EXPECT_EQ(scripting_array_length_or_zero(nullptr), 0);
    ScriptingArrayPtr array = scripting_array_new(t.base, 12345, 3); // the size argument is not used
    EXPECT_EQ(scripting_array_length_or_zero(array), 3);
    // Elements start 32 bytes into the array object, so element 2 of size 8 lies at 32 + 2 * 8 =
    // 48 bytes from its start.
    EXPECT_EQ(scripting_array_element_ptr(array, 2, 8), reinterpret_cast<char*>(array) + 32 + 16);
    ScriptingObjectPtr item = scripting_object_new(t.derived);
    scripting_array_set_element(array, 1, item);
    EXPECT_EQ(scripting_array_get_element(array, 1), item);
    EXPECT_EQ(*scripting_array_element_address(array, 1), item);
    EXPECT_EQ(scripting_array_element_size(scripting_array_class_get(t.base, 1)), 8);
}

TEST(ScriptingAPITest, ClassQueriesAddingBehaviour)
{
    const ApiImage& t = api_image();
    // The null entry put in beforehand shows that methods are appended, not replaced: 1 stays 1
    // for the empty class, then becomes 3 with the derived class's own two. The base's methods are
    // not added.
    std::vector<ScriptingMethodPtr> methods{nullptr};
    scripting_class_get_methods(t.empty, methods);
    EXPECT_EQ(methods.size(), 1u); // unchanged
    scripting_class_get_methods(t.derived, methods);
    EXPECT_EQ(methods.size(), 3u);
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(t.base, fields);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_TRUE(scripting_field_is_public(scripting_field_get_flags(fields[0])));
    EXPECT_FALSE(scripting_field_is_public(0x11));

    EXPECT_EQ(scripting_class_get_type_object(nullptr), nullptr);
    EXPECT_EQ(scripting_class_from_system_type(nullptr), nullptr);
    EXPECT_EQ(scripting_class_from_system_type(scripting_class_get_type_object(t.derived)), t.derived);
    EXPECT_EQ(scripting_class_get_type_object(t.derived), scripting_class_get_type_object(t.derived));
    EXPECT_TRUE(scripting_class_is_subclass_of(t.derived, t.base));
    EXPECT_FALSE(scripting_class_is_subclass_of(t.base, t.derived));

    // A list class outside the core library is not the generic list.
    EXPECT_FALSE(IsGenericListClass(t.game_list));
    // Null even though the class does have a _size field.
    EXPECT_EQ(GetGenericListSizeField(t.game_list), nullptr);

    // The field is a plain int32, as the formatter does not check for an enum. It gives the field
    // type with its namespace but the class without one.
    EXPECT_EQ(std::string(FormatUnsupportedEnumFieldMessage(fields[0]).c_str()),
              "Unsupported enum type 'System.Int32' used for field 'm_Count' in class 'Base'");

    // The handle is the only reference kept to the new object, and it has to be freed by whoever
    // made it.
    ScriptingGCHandle handle = scripting_gchandle_new(scripting_object_new(t.base));
    EXPECT_NE(scripting_gchandle_get_target(handle), nullptr);
    scripting_gchandle_free(handle);
}

} // namespace
