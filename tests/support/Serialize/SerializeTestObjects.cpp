/*
 * Holds the one compiled copy of the long parts of the test object: its transfer code for six
 * transfer kinds, the filling with fixed values and the comparison. A round trip fills one object,
 * writes it, reads the bytes into a second and compares the two with ==. A new field has to go
 * into Transfer, Fill and operator== together; left out of the comparison, its loss would go
 * unnoticed.
 */
#include "tests/support/Serialize/SerializeTestObjects.h"

#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/support/Serialize/StreamWriteSwappedTransfer.h"

// These definitions answer the extern template declarations at the end of the header, which keep
// other files from generating the code themselves. The two lists have to match: a kind declared
// there but not defined here leaves its users with an unresolved symbol at link time. The full
// transfer headers are needed above because the header merely forward-declares the classes.
template void EveryKindObject::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
template void EveryKindObject::Transfer<StreamWriteSwappedTransfer>(StreamWriteSwappedTransfer&);
template void EveryKindObject::Transfer<StreamReadTransfer>(StreamReadTransfer&);
template void EveryKindObject::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
template void EveryKindObject::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
template void EveryKindObject::Transfer<SafeReadTransfer>(SafeReadTransfer&);

void EveryKindObject::Fill()
{
    m_Enabled = true;
    m_Letter = 'K';
    m_Small = -7;
    m_Byte = 0xC8;
    m_Short = -12345;
    m_UShort = 0xBEEF;
    m_Int = -123456789;
    m_UInt = 0xDEADBEEF;
    m_Long = -1234567890123456789;
    m_ULong = 0x0123456789ABCDEFull;
    m_Float = 3.25f;
    m_Double = -2.718281828459045;
    // The fields transferred before this byte take 44 bytes, so it leaves the float after it at
    // position 45.
    m_Odd = 0x5A;
    m_AfterOdd = -0.375f;
    m_Name = "every kind";
    m_Numbers = {1, -2, 300000, -4000000};
    m_Bytes = {1, 2, 3, 4, 5};
    // Lengths of 5, 0 and 29 characters: an empty string sits between two others, so a slip in its
    // length would shift what follows.
    m_Words = {EngineString("alpha"), EngineString(""), EngineString("a longer word than twenty-two")};
    m_Records = {TestRecord{7, EngineString("seven")}, TestRecord{-8, EngineString("eight!")}};
    m_Table = {{EngineString("one"), 1}, {EngineString("two"), 2}};
    // The set sorts these, so they are walked and compared as 3, 5, 9.
    m_Tags = {5, 3, 9};
    m_Pair = {42, 0.5f};
    m_Target.instanceID = 1234;
    m_Targets = {TestReference{-2}, TestReference{0}, TestReference{88}};
    m_Blob = {0xAA, 0xBB, 0xCC};
    m_StreamData.offset = 0x1000;
    m_StreamData.size = 0x2345;
    m_StreamData.path = "archive:/bundle/data.resS";
    m_Resource.m_Source = "sharedassets0.resource";
    // Needs more than 32 bits: cut to its low half it would come back as 0x55667788.
    m_Resource.m_Offset = 0x1122334455667788ull;
    m_Resource.m_Size = 0x99;
    m_Vector2 = Vector2f(1.5f, -2.5f);
    m_Vector3 = Vector3f(1.0f, 2.0f, 3.0f);
    m_Vector4 = Vector4f(4.0f, 5.0f, 6.0f, 7.0f);
    m_Rotation = Quaternionf(0.5f, 0.5f, -0.5f, 0.5f);
    m_Rect = Rectf(10.0f, 20.0f, 30.0f, 40.0f);
    // Quarters are exact in a float and the 16 values differ, so an element out of place shows.
    for (int i = 0; i < 16; ++i)
        m_Matrix.m_Data[i] = static_cast<float>(i) + 0.25f;
    m_Color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    m_Color32 = ColorRGBA32(10, 20, 30, 40);
    m_Bounds.m_Center = Vector3f(1, 1, 1);
    m_Bounds.m_Extent = Vector3f(2, 3, 4);
    m_Mask.m_Bits = 0x00010203;
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 2.0f), Keyframe(2.5f, -1.0f)};
    // The end pointer is one past the last key, so the 3 has to follow the length of keys.
    m_Curve.Assign(keys, keys + 3);
    m_Curve.SetPreInfinity(0);
    m_Curve.SetPostInfinity(1);
    m_Curve.SetRotationOrder(3);
    // Three slots of each kind are counted as used, but the times of slots 0 and 1 are not set
    // here and keep what the gradient held before.
    m_Gradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    m_Gradient.m_Keys[1] = ColorRGBA32(0, 0, 255, 128);
    m_Gradient.m_Keys[2] = ColorRGBA32(0, 255, 0, 64);
    m_Gradient.m_ColorTime[2] = 30000;
    m_Gradient.m_AlphaTime[2] = 40000;
    m_Gradient.m_NumColorKeys = 3;
    m_Gradient.m_NumAlphaKeys = 3;
    for (int i = 0; i < 16; ++i)
        m_Hash.hashData.bytes[i] = static_cast<uint8_t>(0x10 + i);
    m_Guid.data[0] = 0x01020304;
    m_Guid.data[1] = 0x05060708;
    m_Guid.data[2] = 0x090A0B0C;
    m_Guid.data[3] = 0x0D0E0F10;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        m_Probe.sh[i] = static_cast<float>(i) * 0.125f;
}

// Floats compare exactly, without a tolerance, so a value must come back unchanged. A NaN in
// m_Float or m_Double makes an object unequal even to itself.
bool EveryKindObject::operator==(const EveryKindObject& o) const
{
    const bool scalars = m_Enabled == o.m_Enabled && m_Letter == o.m_Letter && m_Small == o.m_Small &&
                         m_Byte == o.m_Byte && m_Short == o.m_Short && m_UShort == o.m_UShort && m_Int == o.m_Int &&
                         m_UInt == o.m_UInt && m_Long == o.m_Long && m_ULong == o.m_ULong && m_Float == o.m_Float &&
                         m_Double == o.m_Double && m_Odd == o.m_Odd && m_AfterOdd == o.m_AfterOdd;
    const bool containers = m_Name == o.m_Name && SameArray(m_Numbers, o.m_Numbers) && SameArray(m_Bytes, o.m_Bytes) &&
                            SameArray(m_Words, o.m_Words) && m_Records == o.m_Records && m_Table == o.m_Table &&
                            m_Tags == o.m_Tags && m_Pair == o.m_Pair && m_Target == o.m_Target &&
                            SameArray(m_Targets, o.m_Targets) && SameArray(m_Blob, o.m_Blob) &&
                            m_StreamData.offset == o.m_StreamData.offset && m_StreamData.size == o.m_StreamData.size &&
                            m_StreamData.path == o.m_StreamData.path && m_Resource == o.m_Resource;
    // The matrix is compared as raw bytes: 0.0 and -0.0 differ there, while a NaN equals the same
    // bit pattern.
    const bool values = m_Vector2 == o.m_Vector2 && m_Vector3 == o.m_Vector3 && m_Vector4 == o.m_Vector4 &&
                        m_Rotation == o.m_Rotation && m_Rect == o.m_Rect &&
                        std::memcmp(m_Matrix.m_Data, o.m_Matrix.m_Data, sizeof(m_Matrix.m_Data)) == 0 &&
                        m_Color == o.m_Color && m_Color32 == o.m_Color32 && m_Bounds == o.m_Bounds &&
                        m_Mask == o.m_Mask && SameCurve(m_Curve, o.m_Curve) && SameGradient(m_Gradient, o.m_Gradient) &&
                        m_Hash == o.m_Hash && m_Guid == o.m_Guid && m_Probe == o.m_Probe;
    return scalars && containers && values;
}

template <class T>
bool EveryKindObject::SameArray(const dynamic_array<T>& a, const dynamic_array<T>& b)
{
    // Checked first, so that the index below is valid in both arrays.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}
bool EveryKindObject::SameCurve(const AnimationCurve& a, const AnimationCurve& b)
{
    // Equal key counts are settled here, before the loop asks both curves for the same index.
    if (a.GetKeyCount() != b.GetKeyCount() || a.GetPreInfinity() != b.GetPreInfinity() ||
        a.GetPostInfinity() != b.GetPostInfinity() || a.GetRotationOrder() != b.GetRotationOrder())
        return false;
    for (int i = 0; i < a.GetKeyCount(); ++i)
    {
        const Keyframe& x = a.GetKey(i);
        const Keyframe& y = b.GetKey(i);
        if (x.time != y.time || x.value != y.value || x.inSlope != y.inSlope || x.outSlope != y.outSlope)
            return false;
    }
    return true;
}
// Compares the whole arrays, not just the slots in use: two gradients with the same three keys
// differ if a fourth slot does.
bool EveryKindObject::SameGradient(const Gradient& a, const Gradient& b)
{
    return std::memcmp(a.m_Keys, b.m_Keys, sizeof(a.m_Keys)) == 0 &&
           std::memcmp(a.m_ColorTime, b.m_ColorTime, sizeof(a.m_ColorTime)) == 0 &&
           std::memcmp(a.m_AlphaTime, b.m_AlphaTime, sizeof(a.m_AlphaTime)) == 0 &&
           a.m_NumColorKeys == b.m_NumColorKeys && a.m_NumAlphaKeys == b.m_NumAlphaKeys;
}
