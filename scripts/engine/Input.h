// KovexEngine.Input, KovexEngine.Touch and KovexEngine.TouchScreenKeyboard:
// keys, buttons, axes, the mouse, touches and text composition as the
// engine's input manager holds them for the frame, and the on-screen
// keyboard. A Touch is the engine's 68-byte touch record, copied whole.
#pragma once

#include <cstdint>

#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
// Field for field the engine's touch record (68 bytes).
struct Touch
{
    int32_t m_FingerId;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta;
    int32_t m_TapCount;
    int32_t m_Phase;
    int32_t m_Type;
    float m_Pressure;
    float m_MaximumPossiblePressure;
    float m_Radius;
    float m_RadiusVariance;
    float m_AltitudeAngle;
    float m_AzimuthAngle;
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(Touch) == 68, "a Touch is copied whole from the engine's 68-byte record");

bool Input_GetKey(ZarvikObject*, int32_t key, const ZarvikMethod*);
bool Input_GetKeyDown(ZarvikObject*, int32_t key, const ZarvikMethod*);
bool Input_GetKeyUp(ZarvikObject*, int32_t key, const ZarvikMethod*);
float Input_GetAxis(ZarvikObject*, ZarvikString* axisName, const ZarvikMethod*);
float Input_GetAxisRaw(ZarvikObject*, ZarvikString* axisName, const ZarvikMethod*);
bool Input_GetButtonDown(ZarvikObject*, ZarvikString* buttonName, const ZarvikMethod*);
bool Input_GetMouseButton(ZarvikObject*, int32_t button, const ZarvikMethod*);
bool Input_GetMouseButtonDown(ZarvikObject*, int32_t button, const ZarvikMethod*);
bool Input_GetMouseButtonUp(ZarvikObject*, int32_t button, const ZarvikMethod*);
bool Input_get_mousePresent(ZarvikObject*, const ZarvikMethod*);
Vector3 Input_get_mousePosition(ZarvikObject*, const ZarvikMethod*);
Vector2 Input_get_mouseScrollDelta(ZarvikObject*, const ZarvikMethod*);
ZarvikString* Input_get_inputString(ZarvikObject*, const ZarvikMethod*);
void Input_set_imeCompositionMode(ZarvikObject*, int32_t mode, const ZarvikMethod*);
ZarvikString* Input_get_compositionString(ZarvikObject*, const ZarvikMethod*);
void Input_set_compositionCursorPos(ZarvikObject*, Vector2 position, const ZarvikMethod*);
int32_t Input_get_touchCount(ZarvikObject*, const ZarvikMethod*);
Touch Input_GetTouch(ZarvikObject*, int32_t index, const ZarvikMethod*);
ZarvikArray* Input_get_touches(ZarvikObject*, const ZarvikMethod*);
bool Input_get_touchSupported(ZarvikObject*, const ZarvikMethod*);

struct TouchScreenKeyboard : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};

// The constructor's record: keyboard type and the four flags as 0 or 1.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
    static inline ZarvikClass* zarvik_class;
};

void TouchScreenKeyboard_ctor(TouchScreenKeyboard* self, ZarvikString* text, int32_t keyboardType, bool autocorrection,
                              bool multiline, bool secure, bool alert, ZarvikString* placeholder, const ZarvikMethod*);
TouchScreenKeyboard* TouchScreenKeyboard_Open(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                              bool autocorrection, bool multiline, bool secure, bool alert,
                                              ZarvikString* placeholder, const ZarvikMethod*);
TouchScreenKeyboard* TouchScreenKeyboard_Open3(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                               bool autocorrection, const ZarvikMethod*);
TouchScreenKeyboard* TouchScreenKeyboard_Open4(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                               bool autocorrection, bool multiline, const ZarvikMethod*);
TouchScreenKeyboard* TouchScreenKeyboard_Open5(ZarvikObject*, ZarvikString* text, int32_t keyboardType,
                                               bool autocorrection, bool multiline, bool secure, const ZarvikMethod*);
ZarvikString* TouchScreenKeyboard_get_text(TouchScreenKeyboard* self, const ZarvikMethod*);
void TouchScreenKeyboard_set_text(TouchScreenKeyboard* self, ZarvikString* text, const ZarvikMethod*);
bool TouchScreenKeyboard_get_active(TouchScreenKeyboard* self, const ZarvikMethod*);
void TouchScreenKeyboard_set_active(TouchScreenKeyboard* self, bool active, const ZarvikMethod*);
bool TouchScreenKeyboard_get_done(TouchScreenKeyboard* self, const ZarvikMethod*);
bool TouchScreenKeyboard_get_wasCanceled(TouchScreenKeyboard* self, const ZarvikMethod*);
void TouchScreenKeyboard_set_hideInput(ZarvikObject*, bool hidden, const ZarvikMethod*);
void TouchScreenKeyboard_Finalize(TouchScreenKeyboard* self, const ZarvikMethod*);

void RegisterInput(ZarvikImage* image);
}

// Touch's members (Touch.bindings).
#include "scripts/engine/Touch.bindings.h"
