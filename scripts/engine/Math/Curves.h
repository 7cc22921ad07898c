// KovexEngine.Keyframe (time, value and the two slopes, laid out as one key
// of the engine's float curve), and the two managed classes that own an
// engine object through their one pointer field: Gradient and
// AnimationCurve. Each creates its engine object through an internal call
// when constructed and destroys it from its finaliser, which the
// collector's finaliser thread runs; a curve is evaluated by an internal
// call too.
#pragma once

#include "platform/zarvik/Zarvik.h"

namespace KovexEngine
{
struct Keyframe
{
    float m_Time;
    float m_Value;
    float m_InSlope;
    float m_OutSlope;
    static inline ZarvikClass* zarvik_class;
};

struct Gradient : ZarvikObject
{
    void* m_NativeGradient;
    static inline ZarvikClass* zarvik_class;
};

struct AnimationCurve : ZarvikObject
{
    void* m_NativeCurve;
    static inline ZarvikClass* zarvik_class;
};

void RegisterCurves(ZarvikImage* image);
}

#include "scripts/engine/Math/AnimationCurve.bindings.h"
#include "scripts/engine/Math/Gradient.bindings.h"
#include "scripts/engine/Math/Keyframe.bindings.h"
