// Keyframe, Gradient and AnimationCurve: members, internal calls and
// registration.
#include "scripts/engine/Math/Curves.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
KOVEX_ICALL(kGradientInit, "KovexEngine.Gradient::Init()", void (*)(Gradient*));
KOVEX_ICALL(kGradientCleanup, "KovexEngine.Gradient::Cleanup()", void (*)(Gradient*));
KOVEX_ICALL(kCurveInit, "KovexEngine.AnimationCurve::Init(KovexEngine.Keyframe[])",
            void (*)(AnimationCurve*, ZarvikArray*));
KOVEX_ICALL(kCurveCleanup, "KovexEngine.AnimationCurve::Cleanup()", void (*)(AnimationCurve*));
KOVEX_ICALL(kCurveEvaluate, "KovexEngine.AnimationCurve::Evaluate(System.Single)", float (*)(AnimationCurve*, float));
}

void Keyframe_ctor(Keyframe* self, float time, float value, const ZarvikMethod*)
{
    *self = {time, value, 0.0f, 0.0f};
}

void Keyframe_ctorSlopes(Keyframe* self, float time, float value, float inSlope, float outSlope, const ZarvikMethod*)
{
    *self = {time, value, inSlope, outSlope};
}

float Keyframe_get_time(Keyframe* self, const ZarvikMethod*)
{
    return self->m_Time;
}

void Keyframe_set_time(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_Time = value;
}

float Keyframe_get_value(Keyframe* self, const ZarvikMethod*)
{
    return self->m_Value;
}

void Keyframe_set_value(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_Value = value;
}

float Keyframe_get_inSlope(Keyframe* self, const ZarvikMethod*)
{
    return self->m_InSlope;
}

void Keyframe_set_inSlope(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_InSlope = value;
}

float Keyframe_get_outSlope(Keyframe* self, const ZarvikMethod*)
{
    return self->m_OutSlope;
}

void Keyframe_set_outSlope(Keyframe* self, float value, const ZarvikMethod*)
{
    self->m_OutSlope = value;
}

int32_t Keyframe_get_reservedMode(Keyframe*, const ZarvikMethod*)
{
    return 0;
}

void Keyframe_set_reservedMode(Keyframe*, int32_t, const ZarvikMethod*) {}

void Gradient_Init(Gradient* self, const ZarvikMethod*)
{
    kGradientInit.Get()(self);
}

void Gradient_Cleanup(Gradient* self, const ZarvikMethod*)
{
    kGradientCleanup.Get()(self);
}

// The base object constructor does nothing; then the engine gradient.
void Gradient_ctor(Gradient* self, const ZarvikMethod*)
{
    Gradient_Init(self, nullptr);
}

// Cleanup in a protected region, then the base finaliser, which for
// System.Object does nothing, so an exception Cleanup raises (a missing
// internal call too) simply goes on.
void Gradient_Finalize(Gradient* self, const ZarvikMethod*)
{
    Gradient_Cleanup(self, nullptr);
}

void AnimationCurve_Init(AnimationCurve* self, ZarvikArray* keys, const ZarvikMethod*)
{
    kCurveInit.Get()(self, keys);
}

void AnimationCurve_Cleanup(AnimationCurve* self, const ZarvikMethod*)
{
    kCurveCleanup.Get()(self);
}

void AnimationCurve_ctorKeys(AnimationCurve* self, ZarvikArray* keys, const ZarvikMethod*)
{
    AnimationCurve_Init(self, keys, nullptr);
}

void AnimationCurve_ctor(AnimationCurve* self, const ZarvikMethod*)
{
    AnimationCurve_Init(self, nullptr, nullptr);
}

float AnimationCurve_Evaluate(AnimationCurve* self, float time, const ZarvikMethod*)
{
    return kCurveEvaluate.Get()(self, time);
}

// As Gradient's finaliser.
void AnimationCurve_Finalize(AnimationCurve* self, const ZarvikMethod*)
{
    AnimationCurve_Cleanup(self, nullptr);
}

void RegisterCurves(ZarvikImage* image)
{
    zarvik::ClassDef<Keyframe>(image, "KovexEngine", "Keyframe")
        .flags(kZarvikClassSealed)
        .field("m_Time", &Keyframe::m_Time, kZarvikFieldPrivate)
        .field("m_Value", &Keyframe::m_Value, kZarvikFieldPrivate)
        .field("m_InSlope", &Keyframe::m_InSlope, kZarvikFieldPrivate)
        .field("m_OutSlope", &Keyframe::m_OutSlope, kZarvikFieldPrivate)
        .method<&Keyframe_ctor>(".ctor")
        .method<&Keyframe_ctorSlopes>(".ctor")
        .method<&Keyframe_get_time>("get_time")
        .method<&Keyframe_set_time>("set_time")
        .method<&Keyframe_get_value>("get_value")
        .method<&Keyframe_set_value>("set_value")
        .method<&Keyframe_get_inSlope>("get_inSlope")
        .method<&Keyframe_set_inSlope>("set_inSlope")
        .method<&Keyframe_get_outSlope>("get_outSlope")
        .method<&Keyframe_set_outSlope>("set_outSlope")
        .method<&Keyframe_get_reservedMode>("get_reservedMode")
        .method<&Keyframe_set_reservedMode>("set_reservedMode")
        .done();
    zarvik::ClassDef<Gradient>(image, "KovexEngine", "Gradient")
        .flags(kZarvikClassSealed)
        .field("m_NativeGradient", &Gradient::m_NativeGradient, kZarvikFieldPrivate)
        .method<&Gradient_ctor>(".ctor")
        .method<&Gradient_Init>("Init")
        .method<&Gradient_Cleanup>("Cleanup")
        .virtual_method<&Gradient_Finalize>("Finalize")
        .done();
    zarvik::ClassDef<AnimationCurve>(image, "KovexEngine", "AnimationCurve")
        .flags(kZarvikClassSealed)
        .field("m_NativeCurve", &AnimationCurve::m_NativeCurve, kZarvikFieldPrivate)
        .method<&AnimationCurve_ctorKeys>(".ctor")
        .method<&AnimationCurve_ctor>(".ctor")
        .method<&AnimationCurve_Cleanup>("Cleanup")
        .virtual_method<&AnimationCurve_Finalize>("Finalize")
        .method<&AnimationCurve_Init>("Init")
        .method<&AnimationCurve_Evaluate>("Evaluate")
        .done();
}
}
