// The curve records a clip keeps per animated path and property, with their
// serialized layouts: quaternion, Vector3, float and object-reference
// curves. Vector and quaternion keys serialize as "Keyframe" records whose
// values are flow-style vectors, inside an "AnimationCurve" of version 2.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Meshes/CompressedQuaternionCurve.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"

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
