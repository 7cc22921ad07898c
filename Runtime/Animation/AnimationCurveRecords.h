// The curve records a clip keeps per animated path and property, with their
// serialized layouts: quaternion, Vector3, float and object-reference
// curves. Vector and quaternion keys serialize as "Keyframe" records whose
// values are flow-style vectors, inside an "AnimationCurve" of version 2.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"

template <class T>
struct SerializeTraits<KeyframeTpl<T>> : SerializeTraitsPlainValue<KeyframeTpl<T>, 4>
{
    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.time, "time");
        transfer.Transfer(data.value, "value");
        transfer.Transfer(data.inSlope, "inSlope");
        transfer.Transfer(data.outSlope, "outSlope");
    }
};

template <class T>
struct SerializeTraits<AnimationCurveTpl<T>> : SerializeTraitsValue<16>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("AnimationCurve"); }
    template <class TransferFunction>
    static void Transfer(AnimationCurveTpl<T>& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.GetKeys(), KOVEX_COMMON_STRING("m_Curve"), kMetaInternalNode);
        int32_t preInfinity = data.GetPreInfinity();
        int32_t postInfinity = data.GetPostInfinity();
        int32_t rotationOrder = data.GetRotationOrder();
        transfer.Transfer(preInfinity, "m_PreInfinity", kMetaInternalNode);
        transfer.Transfer(postInfinity, "m_PostInfinity", kMetaInternalNode);
        transfer.Transfer(rotationOrder, "m_RotationOrder", kMetaInternalNode);
        if constexpr (TransferFunction::kIsReading)
        {
            data.SetPreInfinity(preInfinity);
            data.SetPostInfinity(postInfinity);
            data.SetRotationOrder(rotationOrder);
            data.InvalidateCache();
        }
    }
};

struct QuaternionCurve
{
    EngineString path;
    AnimationCurveQuaternion curve;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

struct Vector3Curve
{
    EngineString path;
    AnimationCurveVector3 curve;

    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(path);
    }
};

struct FloatCurve
{
    EngineString path;
    EngineString attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    AnimationCurve curve;

    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(attribute);
        TRANSFER(path);
        TRANSFER(classID);
        TRANSFER(script);
    }
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(value);
    }
};

struct PPtrCurve
{
    EngineString path;
    EngineString attribute;
    int32_t classID = 0;
    PPtr<MonoScript> script;
    dynamic_array<PPtrKeyframe> curve{MemLabel::Animation};

    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(curve);
        TRANSFER(attribute);
        TRANSFER(path);
        TRANSFER(classID);
        TRANSFER(script);
    }
};
