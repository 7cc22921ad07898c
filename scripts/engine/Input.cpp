/*
 * Backs the managed input API: key queries, touch lists and the on-screen keyboard. Key queries
 * initialise the Input class and then ask the engine. Touches are fetched one by one into a
 * managed array of structs, whose getters read stored fields without calling the engine. The
 * keyboard's Open overloads meet in one helper that allocates the object and runs its constructor,
 * which packs the options for the engine. RegisterInput must run first, since it sets up the
 * classes these paths use.
 */
#include "scripts/engine/Input.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
// Set by RegisterInput; the key queries pass it to ClassInit, so they must not run before
// registration.
ZarvikClass* g_Input = nullptr;

TouchScreenKeyboard* NewKeyboard(ZarvikString* text, int32_t keyboardType, bool autocorrection, bool multiline,
                                 bool secure, bool alert, ZarvikString* placeholder)
{
    // Allocation and construction are separate steps: the constructor is called by hand on the new
    // object, and the keyboard is returned after it has finished.
    auto* keyboard = reinterpret_cast<TouchScreenKeyboard*>(zarvik_object_new(TouchScreenKeyboard::zarvik_class));
    TouchScreenKeyboard_ctor(keyboard, text, keyboardType, autocorrection, multiline, secure, alert, placeholder,
                             nullptr);
    return keyboard;
}
}

#include "scripts/engine/Input.bindings.inc"
#include "scripts/engine/Touch.bindings.inc"
#include "scripts/engine/TouchScreenKeyboard.bindings.inc"
#include "scripts/engine/TouchScreenKeyboard_InternalConstructorHelperArguments.bindings.inc"

int32_t Touch_get_fingerId(Touch* self, const ZarvikMethod*)
{
    // The getters from here on read the struct they are given, so they report the values stored
    // when that Touch was filled, not the current state of the finger.
    return self->m_FingerId;
}
Vector2 Touch_get_position(Touch* self, const ZarvikMethod*)
{
    return self->m_Position;
}
Vector2 Touch_get_deltaPosition(Touch* self, const ZarvikMethod*)
{
    return self->m_PositionDelta;
}
int32_t Touch_get_tapCount(Touch* self, const ZarvikMethod*)
{
    return self->m_TapCount;
}
int32_t Touch_get_phase(Touch* self, const ZarvikMethod*)
{
    return self->m_Phase;
}
int32_t Touch_get_type(Touch* self, const ZarvikMethod*)
{
    return self->m_Type;
}

bool Input_GetKey(ZarvikObject*, int32_t key, const ZarvikMethod*)
{
    // The class is initialised before the engine is asked, so a static constructor on Input would
    // run ahead of the first query.
    zarvik::ClassInit(g_Input);
    return Input_GetKeyInt(key);
}
bool Input_GetKeyDown(ZarvikObject*, int32_t key, const ZarvikMethod*)
{
    zarvik::ClassInit(g_Input);
    return Input_GetKeyDownInt(key);
}
bool Input_GetKeyUp(ZarvikObject*, int32_t key, const ZarvikMethod*)
{
    zarvik::ClassInit(g_Input);
    return Input_GetKeyUpInt(key);
}
ZarvikArray* Input_get_touches(ZarvikObject*, const ZarvikMethod*)
{
    // The count is read once and sizes both the array and the loop, so the two cannot disagree.
    // Each call builds a new array: a count of 2 fills elements 0 and 1, while zero or less gives
    // an empty array rather than null.
    const int32_t count = Input_get_touchCount(nullptr, nullptr);
    ZarvikArray* touches =
        zarvik_array_new_specific(zarvik_array_class_get(Touch::zarvik_class, 1), count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i)
        zarvik::ArrayAt<Touch>(touches, i) = Input_GetTouch(nullptr, i, nullptr);
    return touches;
}

bool Input_get_touchSupported(ZarvikObject*, const ZarvikMethod*)
{
    return true;
}

void TouchScreenKeyboard_ctor(TouchScreenKeyboard* self, ZarvikString* text, int32_t keyboardType, bool autocorrection,
                              bool multiline, bool secure, bool alert, ZarvikString* placeholder, const ZarvikMethod*)
{
    // Zeroed first, so a field not assigned below reaches the engine as 0. The flags are widened
    // to 32-bit values of exactly 0 or 1, and the two strings travel beside the block as separate
    // arguments.
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments = {};
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    TouchScreenKeyboard_InternalConstructorHelper(self, &arguments, text, placeholder);
}

TouchScreenKeyboard* TouchScreenKeyboard_Open(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                              bool autocorrection, bool multiline, bool secure, bool alert,
                                              ZarvikString* placeholder, const ZarvikMethod*)
{
    return NewKeyboard(text, keyboardType, autocorrection, multiline, secure, alert, placeholder);
}
TouchScreenKeyboard* TouchScreenKeyboard_Open3(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                               bool autocorrection, const ZarvikMethod*)
{
    // The digit in the name counts the managed arguments. The options left out become false and
    // the placeholder an empty string, not null; Open4 and Open5 fill in the rest of their options
    // the same way.
    return NewKeyboard(text, keyboardType, autocorrection, false, false, false, zarvik_string_new(""));
}
TouchScreenKeyboard* TouchScreenKeyboard_Open4(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                               bool autocorrection, bool multiline, const ZarvikMethod*)
{
    return NewKeyboard(text, keyboardType, autocorrection, multiline, false, false, zarvik_string_new(""));
}
TouchScreenKeyboard* TouchScreenKeyboard_Open5(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                               bool autocorrection, bool multiline, bool secure, const ZarvikMethod*)
{
    return NewKeyboard(text, keyboardType, autocorrection, multiline, secure, false, zarvik_string_new(""));
}

void RegisterInput(ZarvikImage* image)
{
    // These enums are declared with int32 as their underlying type, matching the int32_t in which
    // the functions above take and return key codes, phases, touch types and keyboard types.
    zarvik::register_enum(image, "KovexEngine", "KeyCode", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TouchPhase", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TouchType", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "IMECompositionMode", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TouchScreenKeyboardType", zarvik::corlib().int32);
    // Touch needs its class before Input_get_touches can make an array of it.
    RegisterTouch(image);
    // The returned class is kept for the key queries; the keyboard class is reached through its
    // own static member instead.
    g_Input = DeclareInputClass(image);
    RegisterTouchScreenKeyboard_InternalConstructorHelperArguments(image);
    DeclareTouchScreenKeyboardClass(image);
    RegisterTouchScreenKeyboardMethods();
}
}
