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

void RegisterInput(ZarvikImage* image);
}

// The members of Input, Touch and TouchScreenKeyboard (their .bindings
// tables).
#include "scripts/engine/Input.bindings.h"
#include "scripts/engine/Touch.bindings.h"
#include "scripts/engine/TouchScreenKeyboard.bindings.h"
#include "scripts/engine/TouchScreenKeyboard_InternalConstructorHelperArguments.bindings.h"
