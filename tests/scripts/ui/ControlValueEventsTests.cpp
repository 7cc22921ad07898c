// The value events of the six value controls as a level stores them: each
// a stored field of a serializable class of its own over the engine's
// one-argument event, made by the control's constructor (and by the
// class's own, as the serializer makes one), whose persistent calls run
// once each time the event is raised: a call bound to the event's
// argument gets the raised value, one with a stored argument its stored
// value, whatever is raised.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Events.h"
#include "scripts/ui/DropdownObjects.h"
#include "scripts/ui/InputFieldObjects.h"
#include "scripts/ui/ScrollRectObjects.h"
#include "scripts/ui/ScrollbarObjects.h"
#include "scripts/ui/SelectableObjects.h"
#include "scripts/ui/SliderObjects.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/ui/ConstructedInstance.h"

namespace KovexEngine::UI
{
namespace
{
// Tested by masking the class flags, so the other bits may have any value.
constexpr uint32_t kSerializableClass = 0x2000;

// A live engine object whose methods trace the value they are given.
struct ValueListener : Object
{
    static inline ZarvikClass* zarvik_class;
};

// The one list that all listener methods write to, in the order they are called. They are plain
// functions with no captures, so this is how they report to the test. It outlives each test and
// must be cleared before a raise is compared.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

std::string Number(float value)
{
    // %g drops trailing zeros, and the expected texts rely on it: 0.25 gives "0.25", 1 gives "1"
    // and -2 gives "-2", where std::to_string would give "0.250000" for the first.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string TextOf(ZarvikString* text)
{
    // The characters are copied before the buffer is given back, because the caller has to free
    // it. A null result reads as an empty text.
    char* raw = zarvik_string_to_utf8(text);
    std::string copy = raw != nullptr ? raw : "";
    zarvik_free_utf8(raw);
    return copy;
}

// The listener comes first and the method record last, and both go unused; the parameter between
// them is the argument the event call passes.
void Listener_TakeFloat(ValueListener*, float value, const ZarvikMethod*)
{
    Heard().push_back("TakeFloat(" + Number(value) + ")");
}
void Listener_TakeInt(ValueListener*, int32_t value, const ZarvikMethod*)
{
    Heard().push_back("TakeInt(" + std::to_string(value) + ")");
}
void Listener_TakeBool(ValueListener*, bool value, const ZarvikMethod*)
{
    Heard().push_back(std::string("TakeBool(") + (value ? "true" : "false") + ")");
}
void Listener_TakeString(ValueListener*, ZarvikString* value, const ZarvikMethod*)
{
    Heard().push_back("TakeString(" + TextOf(value) + ")");
}
void Listener_TakeVector2(ValueListener*, Vector2 value, const ZarvikMethod*)
{
    Heard().push_back("TakeVector2(" + Number(value.x) + ", " + Number(value.y) + ")");
}

// Gives a new object on each call, so two calls can have different targets, while the class behind
// them is registered just once.
ValueListener* NewListener()
{
    static ZarvikClass* klass = []
    {
        // Runs before the definition below, which reads Object::zarvik_class as the parent.
        RegisterUIAssembly();
        // The names given here are the ones the persistent calls store as text, so they must match
        // the method names in Cases().
        return zarvik::ClassDef<ValueListener>(zarvik::register_image("Assembly-CSharp.dll"), "Game", "ValueListener",
                                               Object::zarvik_class)
            .method<&Listener_TakeFloat>("TakeFloat")
            .method<&Listener_TakeInt>("TakeInt")
            .method<&Listener_TakeBool>("TakeBool")
            .method<&Listener_TakeString>("TakeString")
            .method<&Listener_TakeVector2>("TakeVector2")
            .done();
    }();
    // The struct adds no instance fields to Object, so the new managed object can be used through
    // it directly.
    auto* listener = reinterpret_cast<ValueListener*>(zarvik_object_new(klass));
    listener->m_CachedPtr = listener; // alive, as far as the calls can tell
    return listener;
}

using Testing::Constructed;

// Adds a call in the form a level stores it: a target, a method name as text and the mode as a
// number. The call is returned so that the caller can fill its m_Arguments, which a mode with a
// stored argument needs before the event is raised.
PersistentCall* AddPersistent(GenericScriptEvent* event, Object* target, const char* method,
                              PersistentListenerMode mode)
{
    PersistentCall* call = NewPersistentCall();
    call->m_Target = target;
    call->m_MethodName = zarvik_string_new(method);
    call->m_Mode = static_cast<int32_t>(mode);
    PersistentCallGroup_Add(event->m_PersistentCalls, call);
    return call;
}

// A call that ignores what is raised. The function writes the one cache field that belongs to the
// mode, and its type need not be the event's: the scrollbar raises floats while its stored call
// takes the int 3.
struct StoredArgument
{
    const char* method;
    PersistentListenerMode mode;
    std::function<void(ArgumentCache&)> set;
    const char* heard;
};

// One row for each event, walked by both tests; the input field has two events and so two rows.
// The index given to raised is also the index into heardRaised, so the two must be kept in step.
struct ValueEventCase
{
    const char* control;
    std::function<ZarvikClass*()> controlClass;
    const char* field;
    // The control's own fields next to the event, both stored.
    const char* before;
    // A run-time neighbour is written in brackets, the way OwnFields gives it, as with
    // "(m_ViewRect)".
    const char* after; // empty: the event is the last stored field
    std::function<ZarvikClass*()> eventClass;
    const char* eventName;
    std::function<ZarvikClass*()> nestedIn; // null: not nested
    std::function<const ZarvikClass*()> argumentClass;
    const char* dynamicMethod;
    // Two raised values, boxed, and what the bound call hears of each.
    std::function<ZarvikObject*(int)> raised;
    const char* heardRaised[2];
    StoredArgument stored;
};

// Wraps the class in a function so that the static is read when a case is used, not when the table
// is built.
template <class T>
std::function<ZarvikClass*()> ClassOf()
{
    return [] { return T::zarvik_class; };
}

std::function<ZarvikObject*(int)> Floats(float first, float second)
{
    // Both numbers are captured by copy, because the parameters are gone by the time the function
    // is called.
    return [=](int i)
    {
        float value = i == 0 ? first : second;
        return zarvik_value_box(zarvik::corlib().single, &value);
    };
}

// A missing field gives null, so the caller's comparison fails instead of a null field being read.
ZarvikClass* FieldClass(ZarvikClass* owner, const char* name)
{
    ZarvikField* field = zarvik_class_get_field_from_name(owner, name);
    return field != nullptr ? zarvik_class_from_type(field->type) : nullptr;
}

// The control's own fields in order, a run-time one in brackets.
std::vector<std::string> OwnFields(ZarvikClass* klass)
{
    std::vector<std::string> fields;
    void* iter = nullptr;
    // iter keeps the place in the walk: it starts null, the same variable goes into each call, and
    // a null field ends the loop.
    while (ZarvikField* field = zarvik_class_get_fields(klass, &iter))
    {
        // Either condition is enough: the low four flag bits equal to 6, or the serializeField
        // attribute. A field with neither gets the brackets.
        const bool stored = (zarvik_field_get_flags(field) & 0xF) == 6 ||
                            zarvik_field_has_attribute(field, GetAttributeClasses().serializeField);
        const std::string name = zarvik_field_get_name(field);
        fields.push_back(stored ? name : "(" + name + ")");
    }
    return fields;
}

std::vector<ValueEventCase> Cases()
{
    // The functions below capture the object that corlib() refers to, not a local copy, so they
    // can be called after this function has returned as long as that object lives.
    const zarvik::Corlib& c = zarvik::corlib();
    return {
        {"Slider",
         ClassOf<SliderObject>(),
         "m_OnValueChanged",
         "m_Value",
         "",
         ClassOf<SliderValueEventObject>(),
         "SliderValueEvent",
         nullptr,
         [&c] { return c.single; },
         "TakeFloat",
         Floats(0.25f, 0.5f),
         {"TakeFloat(0.25)", "TakeFloat(0.5)"},
         {"TakeFloat", PersistentListenerMode::Float, [](ArgumentCache& a) { a.m_FloatArgument = 0.75f; },
          "TakeFloat(0.75)"}},
        {"Scrollbar",
         ClassOf<ScrollbarObject>(),
         "m_OnValueChanged",
         "m_NumberOfSteps",
         "",
         ClassOf<ScrollbarEventObject>(),
         "ScrollbarEvent",
         nullptr,
         [&c] { return c.single; },
         "TakeFloat",
         Floats(1, 0.125f),
         {"TakeFloat(1)", "TakeFloat(0.125)"},
         {"TakeInt", PersistentListenerMode::Int, [](ArgumentCache& a) { a.m_IntArgument = 3; }, "TakeInt(3)"}},
        {"Toggle",
         ClassOf<ToggleObject>(),
         "onValueChanged",
         "m_Group",
         "m_IsOn",
         ClassOf<ToggleEventObject>(),
         "ToggleEvent",
         nullptr,
         [&c] { return c.boolean; },
         "TakeBool",
         [&c](int i)
         {
             // True first, then false, so a bound call that kept its first argument would be
             // caught on the second raise.
             bool value = i == 0;
             return zarvik_value_box(c.boolean, &value);
         },
         {"TakeBool(true)", "TakeBool(false)"},
         {"TakeBool", PersistentListenerMode::Bool, [](ArgumentCache& a) { a.m_BoolArgument = true; },
          "TakeBool(true)"}},
        {"Dropdown",
         ClassOf<DropdownObject>(),
         "m_OnValueChanged",
         "m_Options",
         "",
         ClassOf<DropdownEventObject>(),
         "DropdownEvent",
         ClassOf<DropdownObject>(),
         [&c] { return c.int32; },
         "TakeInt",
         [&c](int i)
         {
             // The second value is 0, which must reach the listener like any other number and not
             // count as a missing argument.
             int32_t value = i == 0 ? 2 : 0;
             return zarvik_value_box(c.int32, &value);
         },
         {"TakeInt(2)", "TakeInt(0)"},
         {"TakeInt", PersistentListenerMode::Int, [](ArgumentCache& a) { a.m_IntArgument = -1; }, "TakeInt(-1)"}},
        {"InputField end edit",
         ClassOf<InputFieldObject>(),
         "m_OnEndEdit",
         "m_CharacterLimit",
         "m_OnValueChanged",
         ClassOf<InputFieldEndEditEventObject>(),
         "EndEditEvent",
         ClassOf<InputFieldObject>(),
         [&c] { return c.string; },
         "TakeString",
         [](int i) { return reinterpret_cast<ZarvikObject*>(zarvik_string_new(i == 0 ? "typed" : "")); },
         {"TakeString(typed)", "TakeString()"},
         {"TakeString", PersistentListenerMode::String,
          [](ArgumentCache& a) { a.m_StringArgument = zarvik_string_new("kept"); }, "TakeString(kept)"}},
        {"InputField value",
         ClassOf<InputFieldObject>(),
         "m_OnValueChanged",
         "m_OnEndEdit",
         "m_CaretColor",
         ClassOf<InputFieldValueChangedEventObject>(),
         "ValueChangedEvent",
         ClassOf<InputFieldObject>(),
         [&c] { return c.string; },
         "TakeString",
         [](int i) { return reinterpret_cast<ZarvikObject*>(zarvik_string_new(i == 0 ? "a" : "ab")); },
         {"TakeString(a)", "TakeString(ab)"},
         {"TakeFloat", PersistentListenerMode::Float, [](ArgumentCache& a) { a.m_FloatArgument = -2; },
          "TakeFloat(-2)"}},
        {"ScrollRect",
         ClassOf<ScrollRectObject>(),
         "m_OnValueChanged",
         "m_VerticalScrollbarSpacing",
         "(m_ViewRect)",
         ClassOf<ScrollPositionEventObject>(),
         "ScrollPositionEvent",
         nullptr,
         [] { return Vector2::zarvik_class; },
         "TakeVector2",
         [](int i)
         {
             // The components differ within each vector, so a swap of x and y would show in the
             // traced text.
             Vector2 value = i == 0 ? Vector2{0, 1} : Vector2{0.5f, 0.25f};
             return zarvik_value_box(Vector2::zarvik_class, &value);
         },
         {"TakeVector2(0, 1)", "TakeVector2(0.5, 0.25)"},
         {"TakeFloat", PersistentListenerMode::Float, [](ArgumentCache& a) { a.m_FloatArgument = 0.5f; },
          "TakeFloat(0.5)"}},
    };
}

class ControlValueEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before any call of Cases(), whose functions hand out classes that have to be
        // registered by then.
        RegisterUIAssembly();
        Heard().clear();
    }
};

TEST_F(ControlValueEventsTest, EachValueEventIsAStoredFieldOfItsOwnSerializableClass)
{
    for (const ValueEventCase& k : Cases())
    {
        // Names the row in each failure, which also tells the two input field rows apart.
        SCOPED_TRACE(k.control);
        ZarvikClass* control = k.controlClass();
        ZarvikClass* eventClass = k.eventClass();
        // FieldClass also gives null on failure, so without this check a missing field and a
        // missing class would compare equal further down.
        ASSERT_NE(eventClass, nullptr);
        const std::vector<std::string> fields = OwnFields(control);
        // Run-time fields are listed in brackets, so finding the bare name proves both that the
        // field exists and that it is stored.
        const auto at = std::find(fields.begin(), fields.end(), k.field);
        ASSERT_NE(at, fields.end()) << "the event is stored";
        // The next line reads the entry before this one, so the event must not be the first field.
        ASSERT_NE(at, fields.begin());
        EXPECT_EQ(*(at - 1), k.before);
        // With no neighbour given, run-time fields may still follow, and only an entry without a
        // bracket fails. Otherwise the very next entry must match, and the end is ruled out before
        // it is read.
        if (*k.after == 0)
            EXPECT_TRUE(std::find_if(at + 1, fields.end(), [](const std::string& f) { return f[0] != '('; }) ==
                        fields.end())
                << "the last stored field";
        else
            ASSERT_TRUE(at + 1 != fields.end() && *(at + 1) == k.after);

        EXPECT_EQ(FieldClass(control, k.field), eventClass) << "the field is typed by the event's class";
        EXPECT_STREQ(zarvik_class_get_name(eventClass), k.eventName);
        EXPECT_STREQ(zarvik_class_get_namespace(eventClass), "KovexEngine.UI");
        EXPECT_EQ(zarvik_class_get_parent(eventClass), ScriptEventOf<1>::zarvik_class);
        EXPECT_NE(zarvik_class_get_flags(eventClass) & kSerializableClass, 0u);
        // An empty function counts as false, so a class that is not nested is expected to have no
        // declaring type at all.
        EXPECT_EQ(eventClass->declaring_type, k.nestedIn ? k.nestedIn() : nullptr);

        // The control's constructor makes the event; the class's own
        // constructor makes the same one, as the serializer does for a
        // field it finds empty.
        ZarvikObject* instance = Constructed(control);
        ZarvikField* field = zarvik_class_get_field_from_name(control, k.field);
        ASSERT_NE(field, nullptr);
        // The offset counts bytes, hence the step through char*. What lies there is a reference to
        // the event, so it is read as a pointer to a pointer.
        auto* made =
            *reinterpret_cast<GenericScriptEvent**>(reinterpret_cast<char*>(instance) + zarvik_field_get_offset(field));
        auto* fresh = reinterpret_cast<GenericScriptEvent*>(Constructed(eventClass));
        // The stored type name: a nested class after its outer one.
        const std::string typeName =
            std::string("KovexEngine.UI.") +
            (k.nestedIn ? std::string(zarvik_class_get_name(k.nestedIn())) + "+" : std::string()) + k.eventName +
            ", KovexEngine.UI, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
        // Both ways of making the event are held to the same checks, so a level that stores the
        // field and one that lacks it end up with equal events.
        for (GenericScriptEvent* event : {made, fresh})
        {
            ASSERT_NE(event, nullptr);
            // The exact class is required; an object of the shared one-argument base would not do.
            EXPECT_EQ(event->klass, eventClass);
            EXPECT_EQ(TextOf(event->m_TypeName), typeName);
            EXPECT_EQ(event->m_ArgumentCount, 1);
            EXPECT_EQ(event->m_ArgumentClasses[0], k.argumentClass());
            // The argument array must already exist with one slot, matching the argument count of
            // 1.
            ASSERT_NE(event->m_InvokeArray, nullptr);
            EXPECT_EQ(zarvik_array_length32(event->m_InvokeArray), 1);
            ASSERT_NE(event->m_PersistentCalls, nullptr) << "an empty group, ready to be stored";
            EXPECT_EQ(zarvik_array_length32(event->m_PersistentCalls->m_Calls), 0);
            // Expected to be set from the start, although no call has been added yet.
            EXPECT_TRUE(event->m_CallsDirty);
        }
    }
}

TEST_F(ControlValueEventsTest, PersistentCallsRunOncePerRaiseWithTheRaisedOrTheStoredValue)
{
    for (const ValueEventCase& k : Cases())
    {
        SCOPED_TRACE(k.control);
        // Each row gets a new control, so calls added for one input field event cannot show up in
        // the row for the other.
        ZarvikObject* instance = Constructed(k.controlClass());
        ZarvikField* field = zarvik_class_get_field_from_name(k.controlClass(), k.field);
        ASSERT_NE(field, nullptr);
        auto* event =
            *reinterpret_cast<GenericScriptEvent**>(reinterpret_cast<char*>(instance) + zarvik_field_get_offset(field));
        ASSERT_NE(event, nullptr);
        // Two separate targets, one for the call that follows the event and one for the call with
        // its own argument; both trace into the same list.
        ValueListener* dynamic = NewListener();
        ValueListener* stored = NewListener();
        AddPersistent(event, dynamic, k.dynamicMethod, PersistentListenerMode::EventDefined);
        // Added second, so its trace is expected second. The argument is written into this call's
        // own cache before the first raise and is not touched again.
        k.stored.set(*AddPersistent(event, stored, k.stored.method, k.stored.mode)->m_Arguments);

        // No calls are added between the raises, so each must give exactly two entries. For the
        // slider these are TakeFloat(0.25) and TakeFloat(0.75), then TakeFloat(0.5) and again
        // TakeFloat(0.75).
        for (int raise = 0; raise < 2; ++raise)
        {
            // Leaves only this raise's entries in the list, so a call that ran twice or not at all
            // changes its length.
            Heard().clear();
            ZarvikObject* value = k.raised(raise);
            // The arguments are passed as an array with a count; the address of the single boxed
            // value serves as an array of one.
            GenericScriptEvent_Invoke(event, &value, 1);
            EXPECT_EQ(Heard(), (std::vector<std::string>{k.heardRaised[raise], k.stored.heard})) << "raise " << raise;
        }
    }
}
}
}
