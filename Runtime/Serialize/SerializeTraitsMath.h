// The serialized layouts of the engine's math and colour value types: their
// type names, versions and children in order. The stream kinds move exactly
// these children, so the layout fixes a file's bytes as well as its type
// tree. The types live in the core, which knows nothing of serialization,
// so their transfers are traits here.
#pragma once

#include <type_traits>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

static_assert(sizeof(Vector3f) == 12 && sizeof(Quaternionf) == 16 && sizeof(AABB) == 24 &&
                  sizeof(SphericalHarmonicsL2) == 27 * 4 && sizeof(ColorRGBA32) == 4 && sizeof(BitField) == 4,
              "the plain values below are their stream bytes");

// A value of fixed size whose members the traits list.
template <size_t kStreamSize>
struct SerializeTraitsValue
{
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = false;
    static constexpr size_t kMinStreamSize = kStreamSize;
};

// A value whose memory is its stream bytes: words of kWordSize, no padding.
template <class T, size_t kWordSize>
struct SerializeTraitsPlainValue : SerializeTraitsValue<sizeof(T)>
{
    static_assert(std::is_trivially_copyable_v<T>, "plain values are copied as bytes");
    static constexpr size_t kPlainWordSize = kWordSize;
};

template <>
struct SerializeTraits<Vector2f> : SerializeTraitsPlainValue<Vector2f, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("Vector2f"); }
    template <class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaFlowStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <>
struct SerializeTraits<Vector3f> : SerializeTraitsPlainValue<Vector3f, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("Vector3f"); }
    template <class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaFlowStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <>
struct SerializeTraits<Vector4f> : SerializeTraitsPlainValue<Vector4f, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("Vector4f"); }
    template <class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaFlowStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<Quaternionf> : SerializeTraitsPlainValue<Quaternionf, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("Quaternionf"); }
    template <class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaFlowStyle);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<Rectf> : SerializeTraitsPlainValue<Rectf, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("Rectf"); }
    template <class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

// Child eRC is row R, column C: the float at 4 x C + R of the column-major data.
template <>
struct SerializeTraits<Matrix4x4f> : SerializeTraitsValue<64>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("Matrix4x4f"); }
    template <class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.m_Data[4 * column + row], kNames[4 * row + column]);
    }
};

// The floating-point colour: "ColorRGBA" version 1.
template <>
struct SerializeTraits<ColorRGBAf> : SerializeTraitsPlainValue<ColorRGBAf, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("ColorRGBA"); }
    template <class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kMetaFlowStyle);
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

// The packed colour: "ColorRGBA" version 2, one "unsigned int" whose four
// bytes r, g, b, a keep the order they are stored in, in both byte orders:
// whatever swapping the transfer does to the number is undone around it.
template <>
struct SerializeTraits<ColorRGBA32> : SerializeTraitsPlainValue<ColorRGBA32, 1>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("ColorRGBA"); }
    template <class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t rgba = data.GetUInt32();
        if (transfer.NeedsByteSwap())
            rgba = SwapEndianBytes(rgba);
        transfer.Transfer(rgba, "rgba", kMetaInternalNode);
        if (transfer.NeedsByteSwap())
            rgba = SwapEndianBytes(rgba);
        data = ColorRGBA32(rgba);
    }
};

template <>
struct SerializeTraits<AABB> : SerializeTraitsPlainValue<AABB, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("AABB"); }
    template <class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};

// A layer mask, version 2. Masks stored with version 1 that have bit 5 set
// also get the upper 16 bits set (the layers added since).
template <>
struct SerializeTraits<BitField> : SerializeTraitsPlainValue<BitField, 4>
{
    static const char* GetTypeString() { return KOVEX_COMMON_STRING("BitField"); }
    template <class TransferFunction>
    static void Transfer(BitField& data, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(data.m_Bits, "m_Bits", 0x400000 | kMetaInternalNode);
        if (transfer.IsOldVersion(1) && (data.m_Bits & 0x20) != 0)
            data.m_Bits |= 0xffff0000u;
    }
};

// Indices of one digit are padded with a space inside the brackets.
template <>
struct SerializeTraits<SphericalHarmonicsL2> : SerializeTraitsPlainValue<SphericalHarmonicsL2, 4>
{
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    template <class TransferFunction>
    static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(data.sh[i], kNames[i]);
    }
};
