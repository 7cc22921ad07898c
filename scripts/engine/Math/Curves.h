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

void Keyframe_ctor(Keyframe* self, float time, float value, const ZarvikMethod*);
void Keyframe_ctorSlopes(Keyframe* self, float time, float value, float inSlope, float outSlope, const ZarvikMethod*);
float Keyframe_get_time(Keyframe* self, const ZarvikMethod*);
void Keyframe_set_time(Keyframe* self, float value, const ZarvikMethod*);
float Keyframe_get_value(Keyframe* self, const ZarvikMethod*);
void Keyframe_set_value(Keyframe* self, float value, const ZarvikMethod*);
float Keyframe_get_inSlope(Keyframe* self, const ZarvikMethod*);
void Keyframe_set_inSlope(Keyframe* self, float value, const ZarvikMethod*);
float Keyframe_get_outSlope(Keyframe* self, const ZarvikMethod*);
void Keyframe_set_outSlope(Keyframe* self, float value, const ZarvikMethod*);
// No storage: reads 0, writes nothing.
int32_t Keyframe_get_reservedMode(Keyframe* self, const ZarvikMethod*);
void Keyframe_set_reservedMode(Keyframe* self, int32_t value, const ZarvikMethod*);

void Gradient_ctor(Gradient* self, const ZarvikMethod*);
void Gradient_Init(Gradient* self, const ZarvikMethod*);
void Gradient_Cleanup(Gradient* self, const ZarvikMethod*);
void Gradient_Finalize(Gradient* self, const ZarvikMethod*);

// keys: a Keyframe array (a variable argument list in the managed
// signature), or null.
void AnimationCurve_ctorKeys(AnimationCurve* self, ZarvikArray* keys, const ZarvikMethod*);
void AnimationCurve_ctor(AnimationCurve* self, const ZarvikMethod*);
void AnimationCurve_Init(AnimationCurve* self, ZarvikArray* keys, const ZarvikMethod*);
void AnimationCurve_Cleanup(AnimationCurve* self, const ZarvikMethod*);
float AnimationCurve_Evaluate(AnimationCurve* self, float time, const ZarvikMethod*);
void AnimationCurve_Finalize(AnimationCurve* self, const ZarvikMethod*);

void RegisterCurves(ZarvikImage* image);
}
