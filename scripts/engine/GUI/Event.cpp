// Event, the managed face of one GUI event, and GUIContent, what a control
// shows; with the small object stack the layout and scroll views keep.
#include <cstring>
#include <string>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
// Event_Internal_MakeMasterEventCurrent leaves both fields pointing at one object, which later
// calls reuse.
struct EventStatics
{
    Event* s_Current;
    Event* s_MasterEvent;
};

// Shared GUIContent objects made once by GUIContent_cctor. They are handed out without copying, so
// a write through one holder shows up for every other holder.
struct ContentStatics
{
    GUIContent* s_Text;
    GUIContent* s_Image;
    GUIContent* s_TextImage;
    GUIContent* none;
};

EventStatics* EventStatic()
{
    return zarvik::Statics<EventStatics>(Event::zarvik_class);
}

ContentStatics* ContentStatic()
{
    return zarvik::Statics<ContentStatics>(GUIContent::zarvik_class);
}

ZarvikString* EmptyString()
{
    return zarvik_string_new("");
}

ZarvikClass* g_EventKindClass = nullptr;

ZarvikClass* DeclareEventKindClass(ZarvikImage* image)
{
// Turns each name and value pair of the list into an enum entry: a pair (Foo, 3) becomes {"Foo",
// 3}.
#define KOVEX_EVENT_KIND_MEMBER(name, value) {#name, value},
    return zarvik::register_enum(image, "KovexEngine", "EventKind", zarvik::corlib().int32,
                                 {KOVEX_EVENT_KINDS(KOVEX_EVENT_KIND_MEMBER)});
#undef KOVEX_EVENT_KIND_MEMBER
}

}

// Looks the value up in g_EventKindClass, so RegisterGUIEventAndContent must have run first. A
// value without a name comes back as its decimal digits.
std::string EventKindText(int32_t type)
{
    const char* name = zarvik_enum_get_name(g_EventKindClass, type);
    return name != nullptr ? name : std::to_string(type);
}

#include "scripts/engine/GUI/Event.bindings.inc"
#include "scripts/engine/GUI/GUIContent.bindings.inc"
#include "scripts/engine/GUI/GUIObjectStack.bindings.inc"

bool Event_get_isMouse(Event* self, const ZarvikMethod*)
{
    const int32_t type = Event_get_type(self);
    // A range test, so it depends on the numeric order of the kinds: whatever lies between the two
    // bounds counts as a mouse event.
    return type >= kEventMouseDown && type <= kEventMouseDrag;
}
bool Event_get_isKey(Event* self, const ZarvikMethod*)
{
    const int32_t type = Event_get_type(self);
    return type == kEventKeyDown || type == kEventKeyUp;
}

// Starts from the low 16 bits of the key code, the hash of the mouse position, or 1 for other
// kinds. It then multiplies by 37 in unsigned arithmetic, where overflow wraps, and ORs in the
// modifiers. Key code 97 with modifiers 2 gives 97 * 37 = 3589, then 3589 | 2 = 3591.
int32_t Event_GetHashCode(Event* self, const ZarvikMethod*)
{
    uint32_t hash = 1;
    if (Event_get_isKey(self, nullptr))
        hash = uint16_t(Event_get_keyCode(self, nullptr));
    if (Event_get_isMouse(self, nullptr))
    {
        Vector2 position = Event_get_mousePosition(self);
        hash = uint32_t(Vector2_GetHashCode(&position, nullptr));
    }
    return int32_t((hash * 37u) | uint32_t(Event_get_modifiers(self, nullptr)));
}

// After the identity, class, kind and modifier tests, key events compare by key code and mouse
// events by position. Two distinct events of another kind are never equal, even when their kind
// and modifiers match.
bool Event_Equals(Event* self, ZarvikObject* other, const ZarvikMethod*)
{
    if (other == nullptr)
        return false;
    if (other == self)
        return true;
    if (other->klass != self->klass)
        return false;
    auto* event = reinterpret_cast<Event*>(other);
    if (Event_get_type(self) != Event_get_type(event))
        return false;
    // The bit with value 32 is masked out on both sides, so modifiers 33 and 1 count as the same
    // while 2 and 1 do not.
    if ((Event_get_modifiers(self, nullptr) & ~32) != (Event_get_modifiers(event, nullptr) & ~32))
        return false;
    if (Event_get_isKey(self, nullptr))
        return Event_get_keyCode(self, nullptr) == Event_get_keyCode(event, nullptr);
    if (Event_get_isMouse(self, nullptr))
        return Vector2_op_Equality(nullptr, Event_get_mousePosition(self), Event_get_mousePosition(event), nullptr);
    return false;
}

// The layout depends on the kind: key, mouse and command events add their own details, and the
// rest give just the kind's text.
ZarvikString* Event_ToString(Event* self, const ZarvikMethod*)
{
    const int32_t kind = Event_get_type(self);
    const std::string type = EventKindText(kind);
    const int32_t modifiers = Event_get_modifiers(self, nullptr);
    std::string text;
    if (Event_get_isKey(self, nullptr))
    {
        const int32_t character = Event_get_character(self, nullptr);
        // The character is printed as a number, so 'a' appears as 97. For character 0 the field is
        // left out, and the spacing after the colons differs between the two forms.
        if (character != 0)
            text = "Event:" + type + "   Character:" + std::to_string(character) +
                   "   Modifiers:" + std::to_string(modifiers) +
                   "   KeyCode:" + std::to_string(Event_get_keyCode(self, nullptr));
        else
            text = "Event: " + type + "   Modifiers: " + std::to_string(modifiers) +
                   "   KeyCode: " + std::to_string(Event_get_keyCode(self, nullptr));
    }
    else if (Event_get_isMouse(self, nullptr))
    {
        Vector2 position = Event_get_mousePosition(self);
        text = "Event: " + type + "   Position: " + zarvik::Utf8Of(Vector2_ToString(&position, nullptr)) +
               " Modifiers: " + std::to_string(modifiers);
    }
    else if (kind == kEventExecuteCommand || kind == kEventValidateCommand)
    {
        text = "Event: " + type + "  \"" + zarvik::Utf8Of(Event_get_commandName(self, nullptr)) + "\"";
    }
    else
        text = type;
    return zarvik_string_new(text.c_str());
}

// ---- GUIContent ----
void GUIContent_ctor(GUIContent* self, const ZarvikMethod*)
{
    self->m_Text = EmptyString();
    self->m_Tooltip = EmptyString();
}
void GUIContent_ctorText(GUIContent* self, ZarvikString* text, const ZarvikMethod*)
{
    GUIContent_ctor(self, nullptr);
    // Replaces the string set by the base constructor, so a null text is stored as null.
    self->m_Text = text;
}
// A shallow copy: both contents then refer to the same strings and image. A null source raises
// before any field is read from it.
void GUIContent_ctorCopy(GUIContent* self, GUIContent* source, const ZarvikMethod*)
{
    GUIContent_ctor(self, nullptr);
    zarvik::NullCheck(source);
    self->m_Text = source->m_Text;
    self->m_Image = source->m_Image;
    self->m_Tooltip = source->m_Tooltip;
}
ZarvikString* GUIContent_get_text(GUIContent* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Text;
}
void GUIContent_set_text(GUIContent* self, ZarvikString* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_Text = value;
}
ZarvikObject* GUIContent_get_image(GUIContent* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Image;
}
void GUIContent_set_image(GUIContent* self, ZarvikObject* value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_Image = value;
}
namespace
{
GUIContent* NewContentObject()
{
    auto* content = reinterpret_cast<GUIContent*>(zarvik_object_new(GUIContent::zarvik_class));
    GUIContent_ctor(content, nullptr);
    return content;
}
} // namespace

void GUIContent_cctor(ZarvikObject*, const ZarvikMethod*)
{
    auto* statics = static_cast<ContentStatics*>(GUIContent::zarvik_class->static_fields);
    statics->s_Text = NewContentObject();
    statics->s_Image = NewContentObject();
    statics->s_TextImage = NewContentObject();
    statics->none = NewContentObject();
}
GUIContent* GUIContent_get_none(ZarvikObject*, const ZarvikMethod*)
{
    return ContentStatic()->none;
}

// Raises when no event has been made current, whereas Event_get_current hands back the null.
Event* CurrentEvent()
{
    return zarvik::NullCheck(Event_get_current());
}

int32_t CurrentType()
{
    return Event_get_type(CurrentEvent());
}

Event* Event_get_current(ZarvikObject*, const ZarvikMethod*)
{
    return EventStatic()->s_Current;
}
void Event_Internal_MakeMasterEventCurrent(ZarvikObject*, int32_t displayIndex, const ZarvikMethod*)
{
    EventStatics* statics = EventStatic();
    // The master event is created on the first call, and again on the next call after
    // ReleaseEventState has cleared the statics.
    if (statics->s_MasterEvent == nullptr)
    {
        auto* master = reinterpret_cast<Event*>(zarvik_object_new(Event::zarvik_class));
        Event_ctorDisplay(master, displayIndex, nullptr);
        statics->s_MasterEvent = master;
    }
    // Set on every call because the object is reused: a call for display 0 followed by one for
    // display 1 leaves a single event whose display index is 1.
    Event_set_displayIndex(statics->s_MasterEvent, displayIndex, nullptr);
    statics->s_Current = statics->s_MasterEvent;
    // Hands the native side the same event that s_Current now refers to, so both sides work on one
    // event.
    Event_Internal_SetNativeEvent(statics->s_MasterEvent->m_Ptr);
}

// Returns the shared s_Text object, so the result holds only until the next call: Temp("A")
// followed by Temp("B") makes both results read "B". Take a CopyGUIContent to keep one. The
// tooltip is reset so that none carries over from an earlier use.
GUIContent* GUIContent_Temp(ZarvikObject*, ZarvikString* text, const ZarvikMethod*)
{
    GUIContent* content = ContentStatic()->s_Text;
    content->m_Text = text;
    content->m_Tooltip = EmptyString();
    return content;
}
// Works like GUIContent_Temp but on a separate object, so one text result and one image result can
// be in use at the same time.
GUIContent* GUIContent_TempImage(ZarvikObject*, ZarvikObject* image, const ZarvikMethod*)
{
    GUIContent* content = ContentStatic()->s_Image;
    content->m_Image = image;
    content->m_Tooltip = EmptyString();
    return content;
}
// Drops the texts and images held by the shared objects, which would otherwise stay referenced
// through the statics. The objects themselves are kept for reuse.
void GUIContent_ClearStaticCache(ZarvikObject*, const ZarvikMethod*)
{
    ContentStatics* statics = ContentStatic();
    statics->s_Text->m_Text = nullptr;
    statics->s_Text->m_Tooltip = EmptyString();
    statics->s_Image->m_Image = nullptr;
    statics->s_Image->m_Tooltip = EmptyString();
    statics->s_TextImage->m_Text = nullptr;
    statics->s_TextImage->m_Image = nullptr;
}
GUIContent* NewGUIContent(ZarvikString* text)
{
    GUIContent* content = NewContentObject();
    content->m_Text = text;
    return content;
}
GUIContent* CopyGUIContent(GUIContent* source)
{
    auto* content = reinterpret_cast<GUIContent*>(zarvik_object_new(GUIContent::zarvik_class));
    GUIContent_ctorCopy(content, source, nullptr);
    return content;
}

// ---- object stack ----
GUIObjectStack* NewObjectStack()
{
    return reinterpret_cast<GUIObjectStack*>(zarvik_object_new(GUIObjectStack::zarvik_class));
}
void ObjectStack_Push(GUIObjectStack* stack, ZarvikObject* item)
{
    zarvik::NullCheck(stack);
    const int32_t capacity = stack->m_Items != nullptr ? int32_t(zarvik_array_length(stack->m_Items)) : 0;
    // A stack without an array has capacity 0 and count 0, so the first push also takes this
    // branch and allocates 8 slots. The ninth push finds 8 == 8, copies the 8 items into 16 slots
    // and stores the new one at index 8.
    if (stack->m_Count == capacity)
    {
        ZarvikArray* grown = zarvik_array_new(zarvik::corlib().object, uintptr_t(capacity == 0 ? 8 : capacity * 2));
        for (int32_t i = 0; i < stack->m_Count; ++i)
            zarvik::ArrayAt<ZarvikObject*>(grown, i) = zarvik::ArrayAt<ZarvikObject*>(stack->m_Items, i);
        stack->m_Items = grown;
    }
    zarvik::ArrayAt<ZarvikObject*>(stack->m_Items, stack->m_Count++) = item;
}
// An empty stack raises InvalidOperationException, as the class library's.
ZarvikObject* ObjectStack_Peek(GUIObjectStack* stack)
{
    if (zarvik::NullCheck(stack)->m_Count == 0)
        ZarvikRaiseException(
            zarvik_exception_from_name_msg(zarvik_get_corlib(), "System", "InvalidOperationException", "Stack empty."));
    return zarvik::ArrayAt<ZarvikObject*>(stack->m_Items, stack->m_Count - 1);
}
ZarvikObject* ObjectStack_Pop(GUIObjectStack* stack)
{
    // ObjectStack_Peek raises for a null or empty stack, so the count is never taken below zero
    // here.
    ZarvikObject* top = ObjectStack_Peek(stack);
    // Clearing the slot keeps the array from holding on to the popped object.
    zarvik::ArrayAt<ZarvikObject*>(stack->m_Items, --stack->m_Count) = nullptr;
    return top;
}
// Empties the used slots from the top down but keeps the array, so later pushes reuse its
// capacity.
void ObjectStack_Clear(GUIObjectStack* stack)
{
    while (zarvik::NullCheck(stack)->m_Count > 0)
        zarvik::ArrayAt<ZarvikObject*>(stack->m_Items, --stack->m_Count) = nullptr;
}

ZarvikObject* NewWithDefaultConstructor(ZarvikClass* klass)
{
    // Allocation alone runs no constructor; the next call runs the parameterless one.
    ZarvikObject* object = zarvik_object_new(klass);
    zarvik_runtime_object_init(object);
    return object;
}

void ReleaseEventState()
{
    *EventStatic() = EventStatics{};
}

void RegisterGUIEventAndContent(ZarvikImage* image)
{
    // Stored for EventKindText, which reads it whenever an event is turned into text.
    g_EventKindClass = DeclareEventKindClass(image);
    DeclareEventClass(image);
    RegisterEventMethods();
    DeclareGUIContentClass(image);
    RegisterGUIContentMethods();
    DeclareGUIObjectStackClass(image);
    RegisterGUIObjectStackMethods();
}
}
