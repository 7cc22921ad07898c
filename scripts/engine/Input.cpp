#include "scripts/engine/Input.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define INPUT_KEY(name, args) "KovexEngine.Input::" name "(" args ")"
KOVEX_ICALL(kGetKeyInt, INPUT_KEY("GetKeyInt", "System.Int32"), bool (*)(int32_t));
KOVEX_ICALL(kGetKeyDownInt, INPUT_KEY("GetKeyDownInt", "System.Int32"), bool (*)(int32_t));
KOVEX_ICALL(kGetKeyUpInt, INPUT_KEY("GetKeyUpInt", "System.Int32"), bool (*)(int32_t));
KOVEX_ICALL(kGetAxis, INPUT_KEY("GetAxis", "System.String"), float (*)(ZarvikString*));
KOVEX_ICALL(kGetAxisRaw, INPUT_KEY("GetAxisRaw", "System.String"), float (*)(ZarvikString*));
KOVEX_ICALL(kGetButtonDown, INPUT_KEY("GetButtonDown", "System.String"), bool (*)(ZarvikString*));
KOVEX_ICALL(kGetMouseButton, INPUT_KEY("GetMouseButton", "System.Int32"), bool (*)(int32_t));
KOVEX_ICALL(kGetMouseButtonDown, INPUT_KEY("GetMouseButtonDown", "System.Int32"), bool (*)(int32_t));
KOVEX_ICALL(kGetMouseButtonUp, INPUT_KEY("GetMouseButtonUp", "System.Int32"), bool (*)(int32_t));
KOVEX_ICALL(kMousePresent, INPUT_KEY("get_mousePresent", ""), bool (*)());
KOVEX_ICALL(kMousePosition, INPUT_KEY("INTERNAL_get_mousePosition", "KovexEngine.Vector3&"), void (*)(Vector3*));
KOVEX_ICALL(kMouseScrollDelta, INPUT_KEY("INTERNAL_get_mouseScrollDelta", "KovexEngine.Vector2&"), void (*)(Vector2*));
KOVEX_ICALL(kInputString, INPUT_KEY("get_inputString", ""), ZarvikString* (*)());
KOVEX_ICALL(kSetImeCompositionMode, INPUT_KEY("set_imeCompositionMode", "KovexEngine.IMECompositionMode"),
            void (*)(int32_t));
KOVEX_ICALL(kCompositionString, INPUT_KEY("get_compositionString", ""), ZarvikString* (*)());
KOVEX_ICALL(kSetCompositionCursorPos, INPUT_KEY("INTERNAL_set_compositionCursorPos", "KovexEngine.Vector2&"),
            void (*)(Vector2*));
KOVEX_ICALL(kTouchCount, INPUT_KEY("get_touchCount", ""), int32_t (*)());
KOVEX_ICALL(kGetTouch, INPUT_KEY("GetTouch", "System.Int32"), Touch (*)(int32_t));
#undef INPUT_KEY

#define KEYBOARD_KEY(name, args) "KovexEngine.TouchScreenKeyboard::" name "(" args ")"
KOVEX_ICALL(kKeyboardConstructorHelper,
            KEYBOARD_KEY("TouchScreenKeyboard_InternalConstructorHelper",
                         "KovexEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,"
                         "System.String"),
            void (*)(TouchScreenKeyboard*, TouchScreenKeyboard_InternalConstructorHelperArguments*, ZarvikString*,
                     ZarvikString*));
KOVEX_ICALL(kKeyboardDestroy, KEYBOARD_KEY("Destroy", ""), void (*)(TouchScreenKeyboard*));
KOVEX_ICALL(kKeyboardGetText, KEYBOARD_KEY("get_text", ""), ZarvikString* (*)(TouchScreenKeyboard*));
KOVEX_ICALL(kKeyboardSetText, KEYBOARD_KEY("set_text", "System.String"), void (*)(TouchScreenKeyboard*, ZarvikString*));
KOVEX_ICALL(kKeyboardGetActive, KEYBOARD_KEY("get_active", ""), bool (*)(TouchScreenKeyboard*));
KOVEX_ICALL(kKeyboardSetActive, KEYBOARD_KEY("set_active", "System.Boolean"), void (*)(TouchScreenKeyboard*, bool));
KOVEX_ICALL(kKeyboardGetDone, KEYBOARD_KEY("get_done", ""), bool (*)(TouchScreenKeyboard*));
KOVEX_ICALL(kKeyboardWasCanceled, KEYBOARD_KEY("get_wasCanceled", ""), bool (*)(TouchScreenKeyboard*));
KOVEX_ICALL(kKeyboardSetHideInput, KEYBOARD_KEY("set_hideInput", "System.Boolean"), void (*)(bool));
#undef KEYBOARD_KEY

ZarvikClass* g_Input = nullptr;

TouchScreenKeyboard* NewKeyboard(ZarvikString* text, int32_t keyboardType, bool autocorrection, bool multiline,
                                 bool secure, bool alert, ZarvikString* placeholder)
{
    auto* keyboard = reinterpret_cast<TouchScreenKeyboard*>(zarvik_object_new(TouchScreenKeyboard::zarvik_class));
    TouchScreenKeyboard_ctor(keyboard, text, keyboardType, autocorrection, multiline, secure, alert, placeholder,
                             nullptr);
    return keyboard;
}
}

#include "scripts/engine/Touch.bindings.inc"

int32_t Touch_get_fingerId(Touch* self, const ZarvikMethod*)
{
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
    zarvik::ClassInit(g_Input);
    return kGetKeyInt.Get()(key);
}
bool Input_GetKeyDown(ZarvikObject*, int32_t key, const ZarvikMethod*)
{
    zarvik::ClassInit(g_Input);
    return kGetKeyDownInt.Get()(key);
}
bool Input_GetKeyUp(ZarvikObject*, int32_t key, const ZarvikMethod*)
{
    zarvik::ClassInit(g_Input);
    return kGetKeyUpInt.Get()(key);
}
float Input_GetAxis(ZarvikObject*, ZarvikString* axisName, const ZarvikMethod*)
{
    return kGetAxis.Get()(axisName);
}
float Input_GetAxisRaw(ZarvikObject*, ZarvikString* axisName, const ZarvikMethod*)
{
    return kGetAxisRaw.Get()(axisName);
}
bool Input_GetButtonDown(ZarvikObject*, ZarvikString* buttonName, const ZarvikMethod*)
{
    return kGetButtonDown.Get()(buttonName);
}
bool Input_GetMouseButton(ZarvikObject*, int32_t button, const ZarvikMethod*)
{
    return kGetMouseButton.Get()(button);
}
bool Input_GetMouseButtonDown(ZarvikObject*, int32_t button, const ZarvikMethod*)
{
    return kGetMouseButtonDown.Get()(button);
}
bool Input_GetMouseButtonUp(ZarvikObject*, int32_t button, const ZarvikMethod*)
{
    return kGetMouseButtonUp.Get()(button);
}
bool Input_get_mousePresent(ZarvikObject*, const ZarvikMethod*)
{
    return kMousePresent.Get()();
}
Vector3 Input_get_mousePosition(ZarvikObject*, const ZarvikMethod*)
{
    Vector3 position = {0.0f, 0.0f, 0.0f};
    kMousePosition.Get()(&position);
    return position;
}
Vector2 Input_get_mouseScrollDelta(ZarvikObject*, const ZarvikMethod*)
{
    Vector2 delta = {0.0f, 0.0f};
    kMouseScrollDelta.Get()(&delta);
    return delta;
}
ZarvikString* Input_get_inputString(ZarvikObject*, const ZarvikMethod*)
{
    return kInputString.Get()();
}
void Input_set_imeCompositionMode(ZarvikObject*, int32_t mode, const ZarvikMethod*)
{
    kSetImeCompositionMode.Get()(mode);
}
ZarvikString* Input_get_compositionString(ZarvikObject*, const ZarvikMethod*)
{
    return kCompositionString.Get()();
}
void Input_set_compositionCursorPos(ZarvikObject*, Vector2 position, const ZarvikMethod*)
{
    kSetCompositionCursorPos.Get()(&position);
}
int32_t Input_get_touchCount(ZarvikObject*, const ZarvikMethod*)
{
    return kTouchCount.Get()();
}
Touch Input_GetTouch(ZarvikObject*, int32_t index, const ZarvikMethod*)
{
    return kGetTouch.Get()(index);
}

ZarvikArray* Input_get_touches(ZarvikObject*, const ZarvikMethod*)
{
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
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments = {};
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    kKeyboardConstructorHelper.Get()(self, &arguments, text, placeholder);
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

ZarvikString* TouchScreenKeyboard_get_text(TouchScreenKeyboard* self, const ZarvikMethod*)
{
    return kKeyboardGetText.Get()(self);
}
void TouchScreenKeyboard_set_text(TouchScreenKeyboard* self, ZarvikString* text, const ZarvikMethod*)
{
    kKeyboardSetText.Get()(self, text);
}
bool TouchScreenKeyboard_get_active(TouchScreenKeyboard* self, const ZarvikMethod*)
{
    return kKeyboardGetActive.Get()(self);
}
void TouchScreenKeyboard_set_active(TouchScreenKeyboard* self, bool active, const ZarvikMethod*)
{
    kKeyboardSetActive.Get()(self, active);
}
bool TouchScreenKeyboard_get_done(TouchScreenKeyboard* self, const ZarvikMethod*)
{
    return kKeyboardGetDone.Get()(self);
}
bool TouchScreenKeyboard_get_wasCanceled(TouchScreenKeyboard* self, const ZarvikMethod*)
{
    return kKeyboardWasCanceled.Get()(self);
}
void TouchScreenKeyboard_set_hideInput(ZarvikObject*, bool hidden, const ZarvikMethod*)
{
    kKeyboardSetHideInput.Get()(hidden);
}

// The native-handle finaliser: the record's release, then the base
// finaliser (System.Object's does nothing), so a raised release goes on.
void TouchScreenKeyboard_Finalize(TouchScreenKeyboard* self, const ZarvikMethod*)
{
    kKeyboardDestroy.Get()(self);
}

void RegisterInput(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "KeyCode", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TouchPhase", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TouchType", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "IMECompositionMode", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TouchScreenKeyboardType", zarvik::corlib().int32);
    DeclareTouchClass(image);
    RegisterTouchMethods();
    g_Input = zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "Input")
                  .flags(kZarvikClassSealed)
                  .static_method<&Input_GetKey>("GetKey")
                  .static_method<&Input_GetKeyDown>("GetKeyDown")
                  .static_method<&Input_GetKeyUp>("GetKeyUp")
                  .static_method<&Input_GetAxis>("GetAxis")
                  .static_method<&Input_GetAxisRaw>("GetAxisRaw")
                  .static_method<&Input_GetButtonDown>("GetButtonDown")
                  .static_method<&Input_GetMouseButton>("GetMouseButton")
                  .static_method<&Input_GetMouseButtonDown>("GetMouseButtonDown")
                  .static_method<&Input_GetMouseButtonUp>("GetMouseButtonUp")
                  .static_method<&Input_get_mousePresent>("get_mousePresent")
                  .static_method<&Input_get_mousePosition>("get_mousePosition")
                  .static_method<&Input_get_mouseScrollDelta>("get_mouseScrollDelta")
                  .static_method<&Input_get_inputString>("get_inputString")
                  .static_method<&Input_set_imeCompositionMode>("set_imeCompositionMode")
                  .static_method<&Input_get_compositionString>("get_compositionString")
                  .static_method<&Input_set_compositionCursorPos>("set_compositionCursorPos")
                  .static_method<&Input_get_touchCount>("get_touchCount")
                  .static_method<&Input_GetTouch>("GetTouch")
                  .static_method<&Input_get_touches>("get_touches")
                  .static_method<&Input_get_touchSupported>("get_touchSupported")
                  .done();
    zarvik::ClassDef<TouchScreenKeyboard_InternalConstructorHelperArguments>(
        image, "KovexEngine", "TouchScreenKeyboard_InternalConstructorHelperArguments")
        .flags(kZarvikClassSealed)
        .field("keyboardType", &TouchScreenKeyboard_InternalConstructorHelperArguments::keyboardType)
        .field("autocorrection", &TouchScreenKeyboard_InternalConstructorHelperArguments::autocorrection)
        .field("multiline", &TouchScreenKeyboard_InternalConstructorHelperArguments::multiline)
        .field("secure", &TouchScreenKeyboard_InternalConstructorHelperArguments::secure)
        .field("alert", &TouchScreenKeyboard_InternalConstructorHelperArguments::alert)
        .done();
    zarvik::ClassDef<TouchScreenKeyboard>(image, "KovexEngine", "TouchScreenKeyboard")
        .flags(kZarvikClassSealed)
        .field("m_Ptr", &TouchScreenKeyboard::m_Ptr, kZarvikFieldPrivate)
        .method<&TouchScreenKeyboard_ctor>(".ctor")
        .static_method<&TouchScreenKeyboard_Open>("Open")
        .static_method<&TouchScreenKeyboard_Open3>("Open")
        .static_method<&TouchScreenKeyboard_Open4>("Open")
        .static_method<&TouchScreenKeyboard_Open5>("Open")
        .method<&TouchScreenKeyboard_get_text>("get_text")
        .method<&TouchScreenKeyboard_set_text>("set_text")
        .method<&TouchScreenKeyboard_get_active>("get_active")
        .method<&TouchScreenKeyboard_set_active>("set_active")
        .method<&TouchScreenKeyboard_get_done>("get_done")
        .method<&TouchScreenKeyboard_get_wasCanceled>("get_wasCanceled")
        .static_method<&TouchScreenKeyboard_set_hideInput>("set_hideInput")
        .virtual_method<&TouchScreenKeyboard_Finalize>("Finalize")
        .done();
}
}
