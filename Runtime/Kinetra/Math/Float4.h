// The vector and transform records of the core's blobs: float4 is four
// floats aligned to 16; xform is a translation, a rotation quaternion
// (x, y, z, w) and a scale, each a float4.
#pragma once

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace kinetra
{
struct float2
{
    float x = 0, y = 0;
};

struct alignas(16) float4
{
    float x = 0, y = 0, z = 0, w = 0;
    static const char* GetTypeString() { return "float4"; }
};

struct xform
{
    float4 t;
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};
    static const char* GetTypeString() { return "xform"; }
};
}

template <>
struct SerializeTraits<kinetra::float4> : SerializeTraitsPlainValue<kinetra::float4, 4>
{
    static const char* GetTypeString() { return "float4"; }
    template <class TransferFunction>
    static void Transfer(kinetra::float4& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<kinetra::xform> : SerializeTraitsPlainValue<kinetra::xform, 4>
{
    static const char* GetTypeString() { return "xform"; }
    template <class TransferFunction>
    static void Transfer(kinetra::xform& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.t, "t");
        transfer.Transfer(data.q, "q");
        transfer.Transfer(data.s, "s");
    }
};
