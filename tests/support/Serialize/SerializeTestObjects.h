// Test classes of the serialization tests, fuzz target and benchmark: a
// reference type standing in for the object model's, a small record, a
// small persistent object of fixed-size fields, and a class with a field of
// every kind the transfers know, aligned where a real class would align.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/Serialize/SerializeTraitsHashes.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamedResource.h"
#include "Runtime/Serialize/StreamingInfo.h"

// A reference as the object model will have it: the instance ID in memory.
template <const char* (*kTypeName)()>
struct TestReferenceOf
{
    int32_t instanceID = 0;

    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return kTypeName(); }
    bool operator==(const TestReferenceOf&) const = default;
};
inline const char* TestTexture2DTypeName()
{
    return KOVEX_COMMON_STRING("PPtr<Texture2D>");
}
inline const char* TestTextureTypeName()
{
    return KOVEX_COMMON_STRING("PPtr<Texture>");
}
typedef TestReferenceOf<TestTexture2DTypeName> TestReference;
typedef TestReferenceOf<TestTextureTypeName> TestTextureReference;

template <const char* (*kTypeName)()>
struct SerializeTraits<TestReferenceOf<kTypeName>> : SerializeTraitsPPtr<TestReferenceOf<kTypeName>>
{
};

// A class of one field, for tests of how one kind of value is stored.
template <class T>
struct Single
{
    T m_Value = T();
    static const char* GetTypeString() { return "Single"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
    }
};

struct TestRecord
{
    int32_t m_Count = 0;
    EngineString m_Label;

    static const char* GetTypeString() { return "TestRecord"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Count);
        TRANSFER(m_Label);
    }
    bool operator==(const TestRecord& other) const { return m_Count == other.m_Count && m_Label == other.m_Label; }
};

// A small persistent object: an ID, a transform and a few flags; read as
// one block when kFixed, field by field otherwise.
template <bool kFixed>
struct SmallPersistentObject
{
    int32_t m_ID = 0;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    float m_Scale = 1;
    uint8_t m_Layer = 0;
    bool m_Enabled = false;
    uint16_t m_Tag = 0;

    static constexpr bool kFixedStreamLayout = kFixed;
    static const char* GetTypeString() { return "SmallObject"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Scale);
        TRANSFER(m_Layer);
        TRANSFER(m_Enabled);
        TRANSFER(m_Tag);
        transfer.Align();
    }
};

class EveryKindObject
{
public:
    bool m_Enabled = false;
    char m_Letter = 0;
    int8_t m_Small = 0;
    uint8_t m_Byte = 0;
    int16_t m_Short = 0;
    uint16_t m_UShort = 0;
    int32_t m_Int = 0;
    uint32_t m_UInt = 0;
    int64_t m_Long = 0;
    uint64_t m_ULong = 0;
    float m_Float = 0;
    double m_Double = 0;
    uint8_t m_Odd = 0;
    float m_AfterOdd = 0; // at an odd stream position: no Align before it
    EngineString m_Name;
    dynamic_array<int32_t> m_Numbers;
    dynamic_array<uint8_t> m_Bytes;
    dynamic_array<EngineString> m_Words;
    std::vector<TestRecord> m_Records;
    std::map<EngineString, int32_t> m_Table;
    std::set<int32_t> m_Tags;
    std::pair<int32_t, float> m_Pair{0, 0.0f};
    TestReference m_Target;
    dynamic_array<TestReference> m_Targets;
    dynamic_array<uint8_t> m_Blob;
    StreamingInfo m_StreamData;
    StreamedResource m_Resource;
    Vector2f m_Vector2;
    Vector3f m_Vector3;
    Vector4f m_Vector4;
    Quaternionf m_Rotation;
    Rectf m_Rect;
    Matrix4x4f m_Matrix;
    ColorRGBAf m_Color;
    ColorRGBA32 m_Color32;
    AABB m_Bounds;
    BitField m_Mask;
    AnimationCurve m_Curve;
    Gradient m_Gradient;
    Hash128 m_Hash;
    GUID m_Guid;
    SphericalHarmonicsL2 m_Probe;

    static const char* GetTypeString() { return "EveryKindObject"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Enabled);
        TRANSFER(m_Letter);
        TRANSFER(m_Small);
        TRANSFER(m_Byte);
        TRANSFER(m_Short);
        TRANSFER(m_UShort);
        TRANSFER(m_Int);
        TRANSFER(m_UInt);
        TRANSFER(m_Long);
        TRANSFER(m_ULong);
        TRANSFER(m_Float);
        TRANSFER(m_Double);
        TRANSFER(m_Odd);
        TRANSFER(m_AfterOdd);
        transfer.Align();
        TRANSFER(m_Name);
        TRANSFER(m_Numbers);
        TRANSFER(m_Bytes);
        transfer.Align();
        TRANSFER(m_Words);
        TRANSFER(m_Records);
        TRANSFER(m_Table);
        TRANSFER(m_Tags);
        TRANSFER(m_Pair);
        TRANSFER(m_Target);
        transfer.TransferPPtrArray(m_Targets, "m_Targets");
        uint32_t blobSize = static_cast<uint32_t>(m_Blob.size());
        transfer.TransferTypeless(&blobSize, "m_Blob");
        if constexpr (TransferFunction::kIsReading)
            m_Blob.resize_uninitialized(blobSize);
        transfer.TransferTypelessData(blobSize, m_Blob.data());
        transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
        TRANSFER(m_Resource);
        TRANSFER(m_Vector2);
        TRANSFER(m_Vector3);
        TRANSFER(m_Vector4);
        TRANSFER(m_Rotation);
        TRANSFER(m_Rect);
        TRANSFER(m_Matrix);
        TRANSFER(m_Color);
        TRANSFER(m_Color32);
        TRANSFER(m_Bounds);
        TRANSFER(m_Mask);
        TRANSFER(m_Curve);
        TRANSFER(m_Gradient);
        TRANSFER(m_Hash);
        TRANSFER(m_Guid);
        TRANSFER(m_Probe);
    }

    // Distinct values in every field, multi-byte ones with distinct bytes.
    // Fill and the comparison are long: they are compiled once, in
    // SerializeTestObjects.cpp, not in every test file.
    void Fill();
    bool operator==(const EveryKindObject& o) const;

private:
    template <class T>
    static bool SameArray(const dynamic_array<T>& a, const dynamic_array<T>& b);
    static bool SameCurve(const AnimationCurve& a, const AnimationCurve& b);
    static bool SameGradient(const Gradient& a, const Gradient& b);
};

// The transfers of EveryKindObject are long; they are generated once, in
// SerializeTestObjects.cpp, for the kinds the tests use, not in every file.
class StreamWriteTransfer;
class StreamWriteSwappedTransfer;
class StreamReadTransfer;
class StreamReadSwappedTransfer;
class TypeTreeTransfer;
class SafeReadTransfer;
extern template void EveryKindObject::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
extern template void EveryKindObject::Transfer<StreamWriteSwappedTransfer>(StreamWriteSwappedTransfer&);
extern template void EveryKindObject::Transfer<StreamReadTransfer>(StreamReadTransfer&);
extern template void EveryKindObject::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
extern template void EveryKindObject::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
extern template void EveryKindObject::Transfer<SafeReadTransfer>(SafeReadTransfer&);
