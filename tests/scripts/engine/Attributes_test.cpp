// The attribute queries the engine makes by name, answered from the script
// classes' attribute records.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/EngineClasses.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"
#include "tests/support/Scripting/ManagedFieldValue.h"

namespace KovexEngine
{
namespace
{
// Checks the attribute queries against the classes GetApiTestScripts supplies, and the attribute
// objects that constructors and record helpers fill. The queries take a reflected type object, so
// each class goes in through TypeOf, and types that come back are turned into classes before they
// are compared. One query is also invoked through the method handle the engine core holds, to show
// that both routes give the same answer. Attribute objects are checked by reading their managed
// fields by name.
class AttributesTest : public EngineScriptsTest
{
};

// Null entries stay in the result as nulls, so a comparison covers the length and the position of
// empty slots as well as the types.
std::vector<ZarvikClass*> Classes(ZarvikArray* types)
{
    std::vector<ZarvikClass*> classes;
    for (int32_t i = 0; i < zarvik_array_length32(types); ++i)
    {
        ZarvikObject* type = zarvik::ArrayAt<ZarvikObject*>(types, i);
        classes.push_back(type != nullptr ? zarvik_class_from_system_type(type) : nullptr);
    }
    return classes;
}

TEST_F(AttributesTest, RequiredComponents)
{
    const ApiTestScripts& s = GetApiTestScripts();
    // Right below the stop type with one attribute: its three slots.
    ZarvikArray* direct = AttributeHelperEngine_GetRequiredComponents(nullptr, TypeOf(s.required), nullptr);
    ASSERT_NE(direct, nullptr);
    // The two unused slots are handed back as nulls, so whoever reads this answer must skip them.
    EXPECT_EQ(Classes(direct), (std::vector<ZarvikClass*>{s.receiver, nullptr, nullptr}));
    // Two levels below: the non-null types of every level, nearest first.
    ZarvikArray* deeper = AttributeHelperEngine_GetRequiredComponents(nullptr, TypeOf(s.requiredChild), nullptr);
    ASSERT_NE(deeper, nullptr);
    // Here empty slots are dropped. The receiver, which required names, stands last because
    // required is the farther level.
    EXPECT_EQ(Classes(deeper),
              (std::vector<ZarvikClass*>{Transform::zarvik_class, RectTransform::zarvik_class, s.receiver}));
    EXPECT_EQ(AttributeHelperEngine_GetRequiredComponents(nullptr, TypeOf(s.receiver), nullptr), nullptr)
        << "none anywhere: null, not an empty array";

    // The engine asks by name, as the bridge does when it adds a component.
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ASSERT_NE(core.getRequiredComponents, nullptr);
    // A reference argument goes into the array as the object pointer itself, not as the address of
    // a variable holding it.
    void* arguments[1] = {TypeOf(s.required)};
    ScriptingExceptionPtr thrown = nullptr;
    // The method is static, so the instance is null.
    ZarvikObject* byName = scripting_method_invoke(core.getRequiredComponents, nullptr, arguments, &thrown);
    EXPECT_EQ(thrown, nullptr);
    ASSERT_NE(byName, nullptr);
    // Three again, the same slots as in the direct call, nulls included.
    EXPECT_EQ(zarvik_array_length32(reinterpret_cast<ZarvikArray*>(byName)), 3);
}

TEST_F(AttributesTest, SingleInstanceEditorRunAndGUITarget)
{
    const ApiTestScripts& s = GetApiTestScripts();
    // disallowing is the class the query should name, or null where no class in the chain carries
    // the attribute.
    struct Case
    {
        ZarvikClass* klass;
        ZarvikClass* disallowing;
    };
    // The most basic class carrying the attribute wins.
    const Case cases[] = {
        {s.single, s.single},
        {s.singleChild, s.single},
        {s.singleGrandchild, s.single},
        {s.receiver, nullptr},
    };
    for (const Case& c : cases)
    {
        ZarvikObject* found =
            AttributeHelperEngine_GetParentTypeDisallowingMultipleInclusion(nullptr, TypeOf(c.klass), nullptr);
        // Classes are compared rather than type objects, with a null answer mapped to a null
        // class.
        EXPECT_EQ(found != nullptr ? zarvik_class_from_system_type(found) : nullptr, c.disallowing) << c.klass->name;
    }
    EXPECT_TRUE(AttributeHelperEngine_CheckIsEditorScript(nullptr, TypeOf(s.editorRun), nullptr));
    // The child answers true as well, so the query also looks at base classes.
    EXPECT_TRUE(AttributeHelperEngine_CheckIsEditorScript(nullptr, TypeOf(s.editorRunChild), nullptr));
    EXPECT_FALSE(AttributeHelperEngine_CheckIsEditorScript(nullptr, TypeOf(s.receiver), nullptr));

    EXPECT_EQ(GUITargetAttribute_GetGUITargetAttrValue(nullptr, TypeOf(s.guiTarget), Text("OnGUI"), nullptr), 6);
    // A method name the class does not have gives the same -1 as a method without the attribute.
    EXPECT_EQ(GUITargetAttribute_GetGUITargetAttrValue(nullptr, TypeOf(s.guiTarget), Text("Missing"), nullptr), -1);
    EXPECT_EQ(GUITargetAttribute_GetGUITargetAttrValue(nullptr, TypeOf(s.receiver), Text("Ping"), nullptr), -1)
        << "a method without attributes";
    // A null type raises, unlike an unknown method name, which is answered with -1.
    EXPECT_EQ(ManagedExceptionRaisedBy(
                  [] { GUITargetAttribute_GetGUITargetAttrValue(nullptr, nullptr, Text("OnGUI"), nullptr); }),
              "NullReferenceException: ");
}

TEST_F(AttributesTest, MenuTooltipAndRangeConstructorsStoreTheirArguments)
{
    // The fatal checks below matter because objects of these classes are allocated next.
    const AttributeClasses& attributes = GetAttributeClasses();
    ASSERT_NE(attributes.componentMenu, nullptr);
    ASSERT_NE(attributes.tooltip, nullptr);
    ASSERT_NE(attributes.range, nullptr);
    // Allocates the object, then runs the constructor picked by its parameter count. The count is
    // what tells the menu attribute's path-only constructor from the one that also takes an order.
    auto construct = [](ZarvikClass* klass, void** arguments, int count)
    {
        ZarvikObject* attribute = zarvik_object_new(klass);
        ZarvikException* thrown = nullptr;
        zarvik_runtime_invoke(zarvik_class_get_method_from_name(klass, ".ctor", count), attribute, arguments, &thrown);
        // The lambda returns a value, so a fatal ASSERT cannot be used here.
        EXPECT_EQ(thrown, nullptr);
        return attribute;
    };
    void* pathOnly[1] = {Text("Event/Event System")};
    ZarvikObject* menu = construct(attributes.componentMenu, pathOnly, 1);
    EXPECT_EQ(zarvik::Utf8Of(ManagedFieldValue<ZarvikString*>(menu, "m_MenuPath")), "Event/Event System");
    EXPECT_EQ(ManagedFieldValue<int32_t>(menu, "m_Order"), 0) << "the path alone: order 0";
    int32_t order = -7;
    // The string is passed as the object itself, the integer by address, as the runtime's invoke
    // expects for a value type.
    void* pathAndOrder[2] = {Text("Layout/Grid"), &order};
    ZarvikObject* ordered = construct(attributes.componentMenu, pathAndOrder, 2);
    EXPECT_EQ(zarvik::Utf8Of(ManagedFieldValue<ZarvikString*>(ordered, "m_MenuPath")), "Layout/Grid");
    EXPECT_EQ(ManagedFieldValue<int32_t>(ordered, "m_Order"), -7);
    void* text[1] = {Text("Says why.")};
    EXPECT_EQ(zarvik::Utf8Of(ManagedFieldValue<ZarvikString*>(construct(attributes.tooltip, text, 1), "tooltip")),
              "Says why.");

    // Both bounds are exact in binary, so they can be compared without a tolerance.
    float bounds[2] = {0.25f, 4.0f};
    void* range[2] = {&bounds[0], &bounds[1]};
    ZarvikObject* ranged = construct(attributes.range, range, 2);
    EXPECT_EQ(ManagedFieldValue<float>(ranged, "min"), 0.25f);
    EXPECT_EQ(ManagedFieldValue<float>(ranged, "max"), 4.0f);

    // The records' helpers store the same as the constructors.
    ZarvikObject* made = zarvik_object_new(attributes.componentMenu);
    // No constructor has run on this object, so the fields read below come from the helper alone.
    ComponentMenuInit("UI/Text")(made);
    EXPECT_EQ(zarvik::Utf8Of(ManagedFieldValue<ZarvikString*>(made, "m_MenuPath")), "UI/Text");
    EXPECT_EQ(ManagedFieldValue<int32_t>(made, "m_Order"), 0);
    // Applied to the same object, the second helper overwrites the order 0 with 3.
    ComponentMenuInit("UI/Text", 3)(made);
    EXPECT_EQ(ManagedFieldValue<int32_t>(made, "m_Order"), 3);
    ZarvikObject* tip = zarvik_object_new(attributes.tooltip);
    TooltipInit("Help, here.")(tip);
    EXPECT_EQ(zarvik::Utf8Of(ManagedFieldValue<ZarvikString*>(tip, "tooltip")), "Help, here.");
}
}
}
