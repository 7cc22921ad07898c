// The serialized layouts of the curve and gradient value types. Both are
// made ready for use after every read: a curve drops its evaluation caches,
// a gradient with fewer than two colour or alpha keys is completed.
#pragma once

#include <type_traits>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

// Keys of float, vector and quaternion curves share the one layout.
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

// "GradientNEW": eight packed key colours (the alpha of alpha key i is the
// a byte of key i), eight colour and eight alpha times, the two counts, and
// alignment after the counts. The type is named "GradientNEW", not
// "Gradient": stored type trees and the common-string table carry that name,
// and a safe read matches fields by it.
template <>
struct SerializeTraits<Gradient> : SerializeTraitsValue<8 * 4 + 16 * 2 + 4>
{
    // Its stream form is a fixed run of bytes: stream reads take it as one block.
    static constexpr bool kFixedStreamLayout = true;
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("GradientNEW"); }
    template <class TransferFunction>
    static void Transfer(Gradient& data, TransferFunction& transfer)
    {
        static const char* const kKeys[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3",
                                                              "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                    "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                    "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_Keys[i], kKeys[i], kMetaInternalNode);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_ColorTime[i], kColorTimes[i]);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(data.m_AlphaTime[i], kAlphaTimes[i]);
        transfer.Transfer(data.m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(data.m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if constexpr (TransferFunction::kIsReading)
            data.ValidateKeys();
    }
};
