// The UI assembly as the engine's serializer sees it: every component's
// fields in declaration order with the stored ones marked, and the
// constructors' defaults on a new instance.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/ui/EventObjects.h"
#include "scripts/ui/ScrollRectObjects.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{
// "name" for a stored field, "(name)" for a run-time one; own fields only.
std::vector<std::string> Fields(const char* className, const char* nameSpace = "KovexEngine.UI")
{
    // The assembly is registered again on each call instead of being kept in a shared variable, so
    // every test gets its image by itself and depends on no other test having run first.
    ZarvikImage* image = RegisterUIAssembly();
    ZarvikClass* klass = zarvik_class_from_name(image, nameSpace, className);
    EXPECT_NE(klass, nullptr) << className;
    std::vector<std::string> fields;
    // An ASSERT returns nothing from its function, so it cannot be used in one that returns a
    // vector; the EXPECT above records the failure and this return ends the work. The empty list
    // could satisfy an empty() check, but the test has already failed by then.
    if (klass == nullptr)
        return fields;
    // The iterator must start as null. Each call moves it on through its address, and a null field
    // ends the walk.
    void* iter = nullptr;
    while (ZarvikField* field = zarvik_class_get_fields(klass, &iter))
    {
        // Either condition is enough: the low four bits of the flags equal 6, or the field carries
        // the serializeField attribute. Flags of 0x16, for example, mask to 6 and count as stored
        // without the attribute, while flags of 0x11 mask to 1 and need it.
        const bool stored = (zarvik_field_get_flags(field) & 0xF) == 6 ||
                            zarvik_field_has_attribute(field, GetAttributeClasses().serializeField);
        const std::string name = zarvik_field_get_name(field);
        // Putting the mark into the name lets one vector comparison check the names, their order
        // and whether each is stored. A field that moves, is renamed or stops being stored fails
        // the same line.
        fields.push_back(stored ? name : "(" + name + ")");
    }
    return fields;
}

TEST(UIAssemblyTest, StoredFieldsComeInDeclarationOrder)
{
    EXPECT_EQ(Fields("Graphic"), (std::vector<std::string>{"m_Material", "m_Color", "m_RaycastTarget", "(m_Peer)"}));
    // Image also has Graphic's m_Color, yet the list leaves it out, because the walk in Fields
    // does not climb to the base class. The run-time fields sit where they are declared, here
    // second and last, not gathered at the end.
    EXPECT_EQ(Fields("Image"), (std::vector<std::string>{"m_Sprite", "(m_OverrideSprite)", "m_Type", "m_PreserveAspect",
                                                         "m_FillCenter", "m_FillMethod", "m_FillAmount",
                                                         "m_FillClockwise", "m_FillOrigin", "(m_AlphaHitThreshold)"}));
    EXPECT_EQ(Fields("RawImage"), (std::vector<std::string>{"m_Texture", "m_UVRect"}));
    EXPECT_EQ(Fields("Shadow"), (std::vector<std::string>{"m_EffectColor", "m_EffectDistance", "m_UseGraphicAlpha"}));
    EXPECT_EQ(Fields("Text"), (std::vector<std::string>{"m_FontData", "m_Text"}));
    EXPECT_EQ(Fields("FontData"),
              (std::vector<std::string>{"m_Font", "m_FontSize", "m_FontStyle", "m_BestFit", "m_MinSize", "m_MaxSize",
                                        "m_Alignment", "m_AlignByGeometry", "m_RichText", "m_HorizontalOverflow",
                                        "m_VerticalOverflow", "m_LineSpacing"}));
    // An empty list says the class adds no field of its own, not that its instances hold none. A
    // field added to one of these three would show up here.
    EXPECT_TRUE(Fields("Outline").empty());
    EXPECT_TRUE(Fields("PositionAsUV1").empty());
    EXPECT_TRUE(Fields("UIBehaviour", "KovexEngine.EventSystems").empty());
}

TEST(UIAssemblyTest, FieldOffsetsAreTheLayoutsOffsets)
{
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "Image");
    ASSERT_NE(klass, nullptr);
    ZarvikField* fillAmount = zarvik_class_get_field_from_name(klass, "m_FillAmount");
    ASSERT_NE(fillAmount, nullptr);
    // This value is only a ruler: no runtime object is made, and just the addresses of its members
    // are used.
    ImageObject layout{};
    // The distance in bytes from the start of the struct to the member. Subtracting addresses
    // works for inherited members too, and does not need the type to be standard-layout as
    // offsetof strictly does.
    auto offset = [&](const void* member)
    { return static_cast<int32_t>(static_cast<const char*>(member) - reinterpret_cast<const char*>(&layout)); };
    EXPECT_EQ(zarvik_field_get_offset(fillAmount), offset(&layout.m_FillAmount));
    // Unlike the walk in Fields, a lookup by name on Image also finds a base class's field. Its
    // offset must still count from the start of the whole object, or writes through it would land
    // on another member.
    ZarvikField* color = zarvik_class_get_field_from_name(klass, "m_Color");
    ASSERT_NE(color, nullptr) << "inherited from Graphic";
    EXPECT_EQ(zarvik_field_get_offset(color), offset(&layout.m_Color));
}

TEST(UIAssemblyTest, ConstructorsGiveTheDefaults)
{
    ZarvikImage* image = RegisterUIAssembly();
    ZarvikClass* klass = zarvik_class_from_name(image, "KovexEngine.UI", "Image");
    ASSERT_NE(klass, nullptr);
    // Creating the object and running its constructor are separate steps, so the defaults can be
    // read only after the invoke below. The cast relies on ImageObject having the same layout as
    // the runtime's class, which the offset test above samples at two fields.
    auto* instance = reinterpret_cast<ImageObject*>(zarvik_object_new(klass));
    const ZarvikMethod* ctor = zarvik_class_get_method_from_name(klass, ".ctor", 0);
    ASSERT_NE(ctor, nullptr);
    // A constructor that throws reports it through this pointer, not as a C++ exception, so it has
    // to be checked before any default is read. The same variable serves the next two
    // constructors, and the assertion after each call guarantees that it is null again going into
    // the next one.
    ZarvikException* exception = nullptr;
    zarvik_runtime_invoke(ctor, instance, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(instance->m_Color.a, 1.0f);
    EXPECT_TRUE(instance->m_RaycastTarget);
    EXPECT_EQ(instance->m_FillMethod, FillMethod::Radial360);
    EXPECT_EQ(instance->m_FillAmount, 1.0f);
    EXPECT_TRUE(instance->m_FillCenter);
    EXPECT_TRUE(instance->m_FillClockwise);
    EXPECT_EQ(instance->m_AlphaHitThreshold, 1.0f);

    ZarvikClass* shadowClass = zarvik_class_from_name(image, "KovexEngine.UI", "Shadow");
    auto* shadow = reinterpret_cast<ShadowObject*>(zarvik_object_new(shadowClass));
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(shadowClass, ".ctor", 0), shadow, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(shadow->m_EffectColor.a, 0.5f);
    EXPECT_EQ(shadow->m_EffectDistance.y, -1.0f);

    ZarvikClass* rawClass = zarvik_class_from_name(image, "KovexEngine.UI", "RawImage");
    auto* raw = reinterpret_cast<RawImageObject*>(zarvik_object_new(rawClass));
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(rawClass, ".ctor", 0), raw, nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(raw->m_UVRect.width, 1.0f);
    EXPECT_EQ(raw->m_UVRect.height, 1.0f);
}

TEST(UIAssemblyTest, EventComponentsStoreTheirSettingsInOrder)
{
    // Passed explicitly because Fields looks in KovexEngine.UI unless told otherwise.
    const char* events = "KovexEngine.EventSystems";
    EXPECT_EQ(Fields("EventSystem", events),
              (std::vector<std::string>{"m_FirstSelected", "m_sendNavigationEvents", "m_DragThreshold", "(m_Peer)"}));
    EXPECT_EQ(Fields("StandaloneInputModule", events),
              (std::vector<std::string>{"m_HorizontalAxis", "m_VerticalAxis", "m_SubmitButton", "m_CancelButton",
                                        "m_InputActionsPerSecond", "m_RepeatDelay", "m_ForceModuleActive"}));
    EXPECT_EQ(Fields("TouchInputModule", events), (std::vector<std::string>{"m_ForceModuleActive"}));
    EXPECT_EQ(Fields("PhysicsRaycaster", events), (std::vector<std::string>{"m_EventMask"}));
    EXPECT_TRUE(Fields("Physics2DRaycaster", events).empty());
    // GraphicRaycaster and ToggleGroup are looked up in the default namespace, although they are
    // checked here among the event classes. Passing the events namespace would look for them in
    // the wrong place.
    EXPECT_EQ(Fields("GraphicRaycaster"),
              (std::vector<std::string>{"m_IgnoreReversedGraphics", "m_BlockingObjects", "m_BlockingMask"}));
    EXPECT_EQ(Fields("ToggleGroup"), (std::vector<std::string>{"m_AllowSwitchOff", "(m_Peer)"}));
    // The peer pointer belongs to the base module and the base raycaster and is not stored. That
    // is why the lists of the concrete modules and raycasters above do not show it.
    EXPECT_EQ(Fields("BaseInputModule", events), (std::vector<std::string>{"(m_Peer)"}));
    EXPECT_EQ(Fields("BaseRaycaster", events), (std::vector<std::string>{"(m_Peer)"}));
}

TEST(UIAssemblyTest, SelectablesStoreTheirSettingsInOrder)
{
    EXPECT_EQ(Fields("Selectable"),
              (std::vector<std::string>{"m_Navigation", "m_Transition", "m_Colors", "m_SpriteState",
                                        "m_AnimationTriggers", "m_Interactable", "m_TargetGraphic", "(m_Peer)"}));
    // The records that Selectable holds, such as m_Navigation and m_Colors, are classes with
    // fields of their own. Their inner order is therefore pinned separately; the list above shows
    // only the outer names.
    EXPECT_EQ(Fields("Navigation"), (std::vector<std::string>{"m_Mode", "m_SelectOnUp", "m_SelectOnDown",
                                                              "m_SelectOnLeft", "m_SelectOnRight"}));
    EXPECT_EQ(Fields("ColorBlock"),
              (std::vector<std::string>{"m_NormalColor", "m_HighlightedColor", "m_PressedColor", "m_DisabledColor",
                                        "m_ColorMultiplier", "m_FadeDuration"}));
    EXPECT_EQ(Fields("SpriteState"),
              (std::vector<std::string>{"m_HighlightedSprite", "m_PressedSprite", "m_DisabledSprite"}));
    EXPECT_EQ(Fields("AnimationTriggers"), (std::vector<std::string>{"m_NormalTrigger", "m_HighlightedTrigger",
                                                                     "m_PressedTrigger", "m_DisabledTrigger"}));
    // One field here does not mean a button stores one value: its navigation, colours and
    // interactable flag are listed under Selectable.
    EXPECT_EQ(Fields("Button"), (std::vector<std::string>{"m_OnClick"}));
    // Three of these names have no m_ prefix. The names are compared exactly as declared, so
    // bringing them into line with the others would change what is stored and fail here.
    EXPECT_EQ(Fields("Toggle"),
              (std::vector<std::string>{"toggleTransition", "graphic", "m_Group", "onValueChanged", "m_IsOn"}));
}

TEST(UIAssemblyTest, ScrollControlsStoreTheirSettingsInOrder)
{
    EXPECT_EQ(Fields("Scrollbar"), (std::vector<std::string>{"m_HandleRect", "m_Direction", "m_Value", "m_Size",
                                                             "m_NumberOfSteps", "m_OnValueChanged"}));
    // The last two fields are run-time ones, so the stored part of the list ends with the event,
    // m_OnValueChanged.
    EXPECT_EQ(
        Fields("ScrollRect"),
        (std::vector<std::string>{"m_Content", "m_Horizontal", "m_Vertical", "m_MovementType", "m_Elasticity",
                                  "m_Inertia", "m_DecelerationRate", "m_ScrollSensitivity", "m_Viewport",
                                  "m_HorizontalScrollbar", "m_VerticalScrollbar", "m_HorizontalScrollbarVisibility",
                                  "m_VerticalScrollbarVisibility", "m_HorizontalScrollbarSpacing",
                                  "m_VerticalScrollbarSpacing", "m_OnValueChanged", "(m_ViewRect)", "(m_Peer)"}));
}

TEST(UIAssemblyTest, ValueControlsStoreTheirEventsAmongTheirSettings)
{
    EXPECT_EQ(Fields("Slider"),
              (std::vector<std::string>{"m_FillRect", "m_HandleRect", "m_Direction", "m_MinValue", "m_MaxValue",
                                        "m_WholeNumbers", "m_Value", "m_OnValueChanged"}));
    EXPECT_EQ(Fields("Dropdown"),
              (std::vector<std::string>{"m_Template", "m_CaptionText", "m_CaptionImage", "m_ItemText", "m_ItemImage",
                                        "m_Value", "m_Options", "m_OnValueChanged"}));
    // The two events stand in the middle, eleventh and twelfth of nineteen, between the character
    // limit and the caret colour. In Slider and Dropdown the event comes last, so its place cannot
    // be assumed from one control to the next.
    EXPECT_EQ(Fields("InputField"),
              (std::vector<std::string>{"m_TextComponent", "m_Placeholder", "m_ContentType", "m_InputType",
                                        "m_AsteriskChar", "m_KeyboardType", "m_LineType", "m_HideMobileInput",
                                        "m_CharacterValidation", "m_CharacterLimit", "m_OnEndEdit", "m_OnValueChanged",
                                        "m_CaretColor", "m_CustomCaretColor", "m_SelectionColor", "m_Text",
                                        "m_CaretBlinkRate", "m_CaretWidth", "m_ReadOnly"}));
}

TEST(UIAssemblyTest, ValueRecordFieldsSitAtTheLayoutsOffsets)
{
    // A value record's field offset counts the boxed object's header.
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "ColorBlock");
    ASSERT_NE(klass, nullptr);
    ZarvikField* fade = zarvik_class_get_field_from_name(klass, "m_FadeDuration");
    ASSERT_NE(fade, nullptr);
    // The C++ struct starts at its first member, while the runtime counts from the start of the
    // boxed object, so the header's size is added. With a header of 16 bytes and a member at 68,
    // for example, the runtime must report 84.
    EXPECT_EQ(zarvik_field_get_offset(fade), int32_t(sizeof(ZarvikObject) + offsetof(ColorBlock, m_FadeDuration)));
    ZarvikClass* selectable = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "Selectable");
    ASSERT_NE(selectable, nullptr);
    ZarvikField* target = zarvik_class_get_field_from_name(selectable, "m_TargetGraphic");
    ASSERT_NE(target, nullptr);
    // Selectable is an object class, not a value record, and its layout struct already covers the
    // object from its start. The plain distance is compared, with no header size added.
    SelectableObject layout{};
    EXPECT_EQ(zarvik_field_get_offset(target),
              int32_t(reinterpret_cast<const char*>(&layout.m_TargetGraphic) - reinterpret_cast<const char*>(&layout)));
}

// A new instance of the class with its constructor run.
template <class T>
T* Construct(const char* nameSpace, const char* name)
{
    // T has to be the layout struct of the class named here. Nothing ties the two together, so a
    // wrong pair compiles and then reads the wrong bytes.
    ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), nameSpace, name);
    EXPECT_NE(klass, nullptr) << name;
    // The function returns a pointer, so it cannot use ASSERT. Callers must test the result with
    // ASSERT_NE before they read a field.
    if (klass == nullptr)
        return nullptr;
    auto* instance = reinterpret_cast<T*>(zarvik_object_new(klass));
    ZarvikException* exception = nullptr;
    // The class must have a constructor without parameters, since the lookup's result goes
    // straight into the call. If the constructor throws, the failure is recorded but the instance
    // is still returned, and the caller's own checks then run on it.
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(klass, ".ctor", 0), instance, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << name;
    return instance;
}

std::string Utf8(ZarvikString* text)
{
    char* utf8 = zarvik_string_to_utf8(text);
    // The runtime hands out a buffer that has to go back through zarvik_free_utf8. The text is
    // copied into a std::string first, because the buffer must not be read after that.
    std::string copy = utf8;
    zarvik_free_utf8(utf8);
    return copy;
}

TEST(UIAssemblyTest, EventComponentConstructorsGiveTheDefaults)
{
    const char* events = "KovexEngine.EventSystems";
    auto* system = Construct<EventSystemObject>(events, "EventSystem");
    ASSERT_NE(system, nullptr);
    // These values can only come from the constructor having run, whereas the null m_FirstSelected
    // below shows that it picks no object.
    EXPECT_TRUE(system->m_sendNavigationEvents);
    EXPECT_EQ(system->m_DragThreshold, 5);
    EXPECT_EQ(system->m_FirstSelected, nullptr);

    auto* standalone = Construct<StandaloneInputModuleObject>(events, "StandaloneInputModule");
    ASSERT_NE(standalone, nullptr);
    EXPECT_EQ(Utf8(standalone->m_HorizontalAxis), "Horizontal");
    EXPECT_EQ(Utf8(standalone->m_VerticalAxis), "Vertical");
    EXPECT_EQ(Utf8(standalone->m_SubmitButton), "Submit");
    EXPECT_EQ(Utf8(standalone->m_CancelButton), "Cancel");
    EXPECT_EQ(standalone->m_InputActionsPerSecond, 10.0f);
    EXPECT_EQ(standalone->m_RepeatDelay, 0.5f);
    EXPECT_FALSE(standalone->m_ForceModuleActive);

    auto* physics = Construct<PhysicsRaycasterObject>(events, "PhysicsRaycaster");
    ASSERT_NE(physics, nullptr);
    // As a signed integer, -1 has every bit set, so the default mask leaves nothing out.
    EXPECT_EQ(physics->m_EventMask.m_Mask, -1);
    auto* graphic = Construct<GraphicRaycasterObject>("KovexEngine.UI", "GraphicRaycaster");
    ASSERT_NE(graphic, nullptr);
    EXPECT_TRUE(graphic->m_IgnoreReversedGraphics);
    EXPECT_EQ(graphic->m_BlockingObjects, 0);
    EXPECT_EQ(graphic->m_BlockingMask.m_Mask, -1);
}

TEST(UIAssemblyTest, InputModulesHaveTheirSettingsAsPropertiesWithTheObsoleteNames)
{
    const char* events = "KovexEngine.EventSystems";
    // One row per property. With settable false the setter must be absent, not merely unchecked,
    // so inputMode has to stay read-only.
    struct Property
    {
        const char* className;
        const char* name;
        bool settable;
    };
    const Property properties[] = {
        {"StandaloneInputModule", "horizontalAxis", true},
        {"StandaloneInputModule", "verticalAxis", true},
        {"StandaloneInputModule", "submitButton", true},
        {"StandaloneInputModule", "cancelButton", true},
        {"StandaloneInputModule", "inputActionsPerSecond", true},
        {"StandaloneInputModule", "repeatDelay", true},
        {"StandaloneInputModule", "forceModuleActive", true},
        {"StandaloneInputModule", "allowActivationOnMobileDevice", true},
        {"StandaloneInputModule", "inputMode", false},
        {"TouchInputModule", "forceModuleActive", true},
        {"TouchInputModule", "allowActivationOnStandalone", true},
    };
    for (const Property& p : properties)
    {
        // Adds the class and property to any failure in this pass of the loop; without it the rows
        // could not be told apart in the output.
        SCOPED_TRACE(std::string(p.className) + "." + p.name);
        ZarvikClass* klass = zarvik_class_from_name(RegisterUIAssembly(), events, p.className);
        ASSERT_NE(klass, nullptr);
        // Accessors are found by name and parameter count: "get_repeatDelay" with 0 and
        // "set_repeatDelay" with 1, for example.
        EXPECT_NE(zarvik_class_get_method_from_name(klass, ("get_" + std::string(p.name)).c_str(), 0), nullptr);
        // Comparing two booleans covers both cases in one line: a missing setter fails a settable
        // row, and an unexpected one fails a read-only row.
        EXPECT_EQ(zarvik_class_get_method_from_name(klass, ("set_" + std::string(p.name)).c_str(), 1) != nullptr,
                  p.settable);
    }

    auto* standalone = Construct<StandaloneInputModuleObject>(events, "StandaloneInputModule");
    ASSERT_NE(standalone, nullptr);
    // The old name and the new one must share a single field. A value set through the old name is
    // read from the field and through the new getter; the next pair of lines goes the other way,
    // from the new setter to the old getter.
    StandaloneInputModule_set_allowActivationOnMobileDevice(standalone, true, nullptr);
    EXPECT_TRUE(standalone->m_ForceModuleActive);
    EXPECT_TRUE(StandaloneInputModule_get_forceModuleActive(standalone, nullptr));
    StandaloneInputModule_set_forceModuleActive(standalone, false, nullptr);
    EXPECT_FALSE(StandaloneInputModule_get_allowActivationOnMobileDevice(standalone, nullptr));
    EXPECT_EQ(StandaloneInputModule_get_inputMode(standalone, nullptr), 0);
    // The setter takes a runtime string, so the text is wrapped before the call and converted back
    // after it, which checks the whole round trip.
    StandaloneInputModule_set_horizontalAxis(standalone, zarvik_string_new("Steer"), nullptr);
    EXPECT_EQ(Utf8(StandaloneInputModule_get_horizontalAxis(standalone, nullptr)), "Steer");
    StandaloneInputModule_set_repeatDelay(standalone, 0.25f, nullptr);
    EXPECT_EQ(standalone->m_RepeatDelay, 0.25f);

    auto* touch = Construct<TouchInputModuleObject>(events, "TouchInputModule");
    ASSERT_NE(touch, nullptr);
    // The same two-way check for the touch module, made through its accessors alone.
    TouchInputModule_set_allowActivationOnStandalone(touch, true, nullptr);
    EXPECT_TRUE(TouchInputModule_get_forceModuleActive(touch, nullptr));
    TouchInputModule_set_forceModuleActive(touch, false, nullptr);
    EXPECT_FALSE(TouchInputModule_get_allowActivationOnStandalone(touch, nullptr));
}

// The messages of the obsolete attributes a script reads by reflection
// (through the attribute's Message property), in declaration order.
std::vector<std::string> ObsoleteMessages(ZarvikArray* attributes)
{
    // An array without attributes gives an empty list, so a member that is not marked can be
    // compared with {} like any other.
    std::vector<std::string> messages;
    ZarvikClass* obsolete = GetAttributeClasses().obsolete;
    // The getter is looked up once and then invoked on every attribute instance. Going through the
    // property, not a field, follows the path a script takes.
    const ZarvikMethod* message = zarvik_class_get_method_from_name(obsolete, "get_Message", 0);
    for (int32_t i = 0; i < zarvik_array_length32(attributes); ++i)
    {
        // Declared inside the loop so that each call starts with null and a failure of one
        // attribute is not counted again for the next.
        ZarvikException* exception = nullptr;
        ZarvikObject* text =
            zarvik_runtime_invoke(message, zarvik::ArrayAt<ZarvikObject*>(attributes, i), nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
        messages.push_back(Utf8(reinterpret_cast<ZarvikString*>(text)));
    }
    return messages;
}

TEST(UIAssemblyTest, FormerInputModuleMembersAreMarkedObsoleteWithTheirMessages)
{
    const char* events = "KovexEngine.EventSystems";
    // The messages are compared whole, so spacing and punctuation count: this one ends without a
    // full stop, while the input mode's ends with one.
    const std::string mobile = "allowActivationOnMobileDevice has been deprecated. Use forceModuleActive instead "
                               "(KovexUpgradable) -> forceModuleActive";
    const std::string standalone = "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead "
                                   "(KovexUpgradable) -> forceModuleActive";
    const std::string mode = "Mode is no longer needed on input module as it handles both mouse and keyboard "
                             "simultaneously.";
    // A row with an empty message list is a control: forceModuleActive replaces the old names, so
    // its accessors must carry no mark.
    struct Accessor
    {
        const char* className;
        const char* method;
        int parameters;
        std::vector<std::string> messages;
    };
    const Accessor accessors[] = {
        {"StandaloneInputModule", "get_allowActivationOnMobileDevice", 0, {mobile}},
        {"StandaloneInputModule", "set_allowActivationOnMobileDevice", 1, {mobile}},
        {"StandaloneInputModule", "get_inputMode", 0, {mode}},
        {"StandaloneInputModule", "get_forceModuleActive", 0, {}},
        {"TouchInputModule", "get_allowActivationOnStandalone", 0, {standalone}},
        {"TouchInputModule", "set_allowActivationOnStandalone", 1, {standalone}},
        {"TouchInputModule", "set_forceModuleActive", 1, {}},
    };
    ZarvikImage* image = RegisterUIAssembly();
    ZarvikClass* obsolete = GetAttributeClasses().obsolete;
    ASSERT_NE(obsolete, nullptr);
    // The attribute class must be the core library's own class object, not another one of the same
    // name. Otherwise a script asking for System.ObsoleteAttribute would not find the marks.
    EXPECT_EQ(zarvik_class_from_name(zarvik_get_corlib(), "System", "ObsoleteAttribute"), obsolete);
    for (const Accessor& a : accessors)
    {
        SCOPED_TRACE(std::string(a.className) + "." + a.method);
        // The class lookup feeds straight into the method lookup, so each className in the table
        // must name an existing class. The parameter count is part of the key: 0 for getters and 1
        // for setters.
        const ZarvikMethod* method = zarvik_class_get_method_from_name(
            zarvik_class_from_name(image, events, a.className), a.method, a.parameters);
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(ObsoleteMessages(zarvik_method_get_custom_attributes(method, obsolete, true)), a.messages);
    }

    // Here the class as a whole is marked. StandaloneInputModule, checked next, must not be,
    // although some of its members are.
    ZarvikClass* touch = zarvik_class_from_name(image, events, "TouchInputModule");
    EXPECT_EQ(ObsoleteMessages(zarvik_class_get_custom_attributes(touch, obsolete)),
              (std::vector<std::string>{"TouchInputModule is no longer required as Touch input is now handled in "
                                        "StandaloneInputModule."}));
    ZarvikClass* standaloneClass = zarvik_class_from_name(image, events, "StandaloneInputModule");
    EXPECT_TRUE(ObsoleteMessages(zarvik_class_get_custom_attributes(standaloneClass, obsolete)).empty());

    // The enumeration, inside the standalone module.
    ZarvikClass* inputMode = zarvik_class_from_name(image, events, "StandaloneInputModule/InputMode");
    ASSERT_NE(inputMode, nullptr);
    EXPECT_TRUE(zarvik_class_is_enum(inputMode));
    EXPECT_EQ(zarvik_class_get_declaring_type(inputMode), standaloneClass);
    // The enumeration carries the same message as get_inputMode, the getter checked in the table
    // above.
    EXPECT_EQ(ObsoleteMessages(zarvik_class_get_custom_attributes(inputMode, obsolete)),
              (std::vector<std::string>{mode}));
}

TEST(UIAssemblyTest, TheTextsFontSettingsAreProperties)
{
    // Text itself stores only m_FontData and m_Text, so these are properties over the fields of
    // the font data and each needs both accessors.
    const char* names[] = {"richText",         "bestFit",         "bestFitMinSize", "bestFitMaxSize",
                           "alignment",        "alignByGeometry", "fontSize",       "horizontalOverflow",
                           "verticalOverflow", "lineSpacing",     "fontStyle"};
    ZarvikClass* text = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "Text");
    ASSERT_NE(text, nullptr);
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_NE(zarvik_class_get_method_from_name(text, ("get_" + std::string(name)).c_str(), 0), nullptr);
        EXPECT_NE(zarvik_class_get_method_from_name(text, ("set_" + std::string(name)).c_str(), 1), nullptr);
    }
    auto* made = Construct<TextObject>("KovexEngine.UI", "Text");
    ASSERT_NE(made, nullptr);
    // The values are written straight into the font data, behind the properties' backs. A getter
    // that kept its own copy would still return the constructor's value, not 24. The line also
    // needs the constructor to have created the FontData object.
    made->m_FontData->m_FontSize = 24;
    // The names differ between the two sides: the property bestFitMaxSize reads the field
    // m_MaxSize.
    made->m_FontData->m_MaxSize = 60;
    EXPECT_EQ(Text_get_fontSize(made, nullptr), 24) << "read from the font data";
    EXPECT_EQ(Text_get_bestFitMaxSize(made, nullptr), 60);
}

TEST(UIAssemblyTest, TheMeshModifiersMeshFormIsMarkedObsolete)
{
    ZarvikImage* image = RegisterUIAssembly();
    ZarvikClass* modifier = zarvik_class_from_name(image, "KovexEngine.UI", "IMeshModifier");
    ASSERT_NE(modifier, nullptr);
    EXPECT_TRUE(zarvik_class_is_interface(modifier));
    // One entry per interface method, each holding that method's messages. Both methods have the
    // same name, so only their order in the walk tells them apart.
    std::vector<std::vector<std::string>> slots;
    void* iter = nullptr;
    while (const ZarvikMethod* method = zarvik_class_get_methods(modifier, &iter))
    {
        EXPECT_STREQ(zarvik_method_get_name(method), "ModifyMesh");
        slots.push_back(
            ObsoleteMessages(zarvik_method_get_custom_attributes(method, GetAttributeClasses().obsolete, true)));
    }
    // The outer list has two entries: the first method with one message and the second with none.
    // Swapping the declarations would fail here, even with the marks unchanged.
    EXPECT_EQ(slots, (std::vector<std::vector<std::string>>{
                         {"use IMeshModifier.ModifyMesh (VertexHelper verts) instead"}, {}}))
        << "the mesh form first, then the vertex-helper form";

    ZarvikClass* shadow = zarvik_class_from_name(image, "KovexEngine.UI", "Shadow");
    ASSERT_NE(shadow, nullptr);
    for (const char* name : {"effectColor", "effectDistance", "useGraphicAlpha"})
    {
        SCOPED_TRACE(name);
        EXPECT_NE(zarvik_class_get_method_from_name(shadow, ("get_" + std::string(name)).c_str(), 0), nullptr);
        EXPECT_NE(zarvik_class_get_method_from_name(shadow, ("set_" + std::string(name)).c_str(), 1), nullptr);
    }
    // These are looked up on Shadow by exact name with no parameters, so a rename or an added
    // parameter fails here.
    for (const char* name : {"OnEnable", "OnDisable", "OnDidApplyAnimationProperties"})
        EXPECT_NE(zarvik_class_get_method_from_name(shadow, name, 0), nullptr) << name;
}

TEST(UIAssemblyTest, TheLayoutsSizeSourcesImplementItsInterface)
{
    ZarvikImage* image = RegisterUIAssembly();
    ZarvikClass* source = zarvik_class_from_name(image, "KovexEngine.UI", "ILayoutSizeSource");
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(zarvik_class_is_interface(source));
    // The source is an interface, so the question for each class is whether it implements it, not
    // whether it derives from a common base.
    for (const char* name :
         {"LayoutGroup", "HorizontalLayoutGroup", "GridLayoutGroup", "LayoutElement", "Text", "Image", "ScrollRect"})
    {
        SCOPED_TRACE(name);
        ZarvikClass* klass = zarvik_class_from_name(image, "KovexEngine.UI", name);
        ASSERT_NE(klass, nullptr);
        EXPECT_TRUE(zarvik_class_is_subclass_of(klass, source, true));
    }
}

TEST(UIAssemblyTest, SelectableConstructorsGiveTheDefaults)
{
    auto* button = Construct<ButtonObject>("KovexEngine.UI", "Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_Navigation.m_Mode, 3) << "automatic";
    EXPECT_EQ(button->m_Transition, 1) << "colour tint";
    EXPECT_TRUE(button->m_Interactable);
    // The whole record is compared with the C++ default, so the managed constructor and the native
    // one cannot drift apart in a single colour or duration.
    EXPECT_EQ(button->m_Colors, ColorBlock::defaultColorBlock());
    ASSERT_NE(button->m_AnimationTriggers, nullptr);
    // The expected text comes from a newly built native AnimationTriggers, not from a literal, so
    // a change to that default is followed here without an edit.
    EXPECT_EQ(Utf8(button->m_AnimationTriggers->m_PressedTrigger), AnimationTriggers{}.m_PressedTrigger);
    ASSERT_NE(button->m_OnClick, nullptr);
    // The event must be an instance of the exact ButtonClickedEvent class; an object of some other
    // event class would fail even if it had the same fields.
    EXPECT_EQ(button->m_OnClick->klass,
              zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "ButtonClickedEvent"));
    ASSERT_NE(button->m_OnClick->m_PersistentCalls, nullptr) << "an empty event, ready to be stored";

    auto* toggle = Construct<ToggleObject>("KovexEngine.UI", "Toggle");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toggleTransition, 1) << "fade";
    EXPECT_FALSE(toggle->m_IsOn);
    ASSERT_NE(toggle->onValueChanged, nullptr);
    EXPECT_EQ(toggle->onValueChanged->m_ArgumentCount, 1);
    // Running Toggle's constructor alone must also set the fields that belong to Selectable.
    // Without that, a toggle made this way would not be interactable.
    EXPECT_TRUE(toggle->m_Interactable) << "the selectable's defaults too";
}

TEST(UIAssemblyTest, TheScrollViewsConstructorGivesNoBarsShownPermanently)
{
    auto* scrollRect = Construct<ScrollRectObject>("KovexEngine.UI", "ScrollRect");
    ASSERT_NE(scrollRect, nullptr);
    EXPECT_EQ(scrollRect->m_MovementType, 1) << "elastic";
    // The bars are null references, while the visibility and spacing values that would apply to
    // them are already set.
    EXPECT_EQ(scrollRect->m_HorizontalScrollbar, nullptr);
    EXPECT_EQ(scrollRect->m_VerticalScrollbar, nullptr);
    EXPECT_EQ(scrollRect->m_HorizontalScrollbarVisibility, 0) << "permanent";
    EXPECT_EQ(scrollRect->m_VerticalScrollbarVisibility, 0);
    EXPECT_EQ(scrollRect->m_HorizontalScrollbarSpacing, 0.0f);
    EXPECT_EQ(scrollRect->m_VerticalScrollbarSpacing, 0.0f);
    // An exact comparison is right here, since the value is expected to be stored unchanged and
    // not to come out of arithmetic.
    EXPECT_EQ(scrollRect->m_DecelerationRate, 0.135f);
    ASSERT_NE(scrollRect->m_OnValueChanged, nullptr);
}
}
}
