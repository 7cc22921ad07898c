// The core's bag of animated and driving values: a ValueArray holds one
// packed array per kind, laid out by a ValueArrayConstant (bool and trigger
// values share the bool array). A ValueArrayMask has one flag per value
// (1: the source that owns the mask wrote it) and a ValueArrayWeight one
// float per value; neither has bool flags. The blend operations below are
// what mixers, layers and state machines do with them; none allocates.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Math/Float4.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/Values/ValueArrayConstant.h"

namespace kinetra
{
// The six count/array pairs, in stored order, with one element type per kind.
template <class Bool, class Int, class Float, class Vector>
struct ValueArrayOf
{
    uint32_t m_BoolCount = 0;
    OffsetPtr<Bool> m_BoolValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<Int> m_IntValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<Float> m_FloatValues;
    uint32_t m_PositionCount = 0;
    OffsetPtr<Vector> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<Vector> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<Vector> m_ScaleValues;

    template <class Visitor>
    void VisitBlob(Visitor& v)
    {
        v.ArrayPair(m_BoolCount, m_BoolValues);
        v.ArrayPair(m_IntCount, m_IntValues);
        v.ArrayPair(m_FloatCount, m_FloatValues);
        v.ArrayPair(m_PositionCount, m_PositionValues);
        v.ArrayPair(m_QuaternionCount, m_QuaternionValues);
        v.ArrayPair(m_ScaleCount, m_ScaleValues);
    }
};

// Values: bools are bytes 0 or 1; positions use x y z (w 0), scales x y z.
typedef ValueArrayOf<uint8_t, int32_t, float, float4> ValueArrayBase;
struct ValueArray : ValueArrayBase
{
};
// One byte flag per int, float, position, quaternion and scale value.
struct ValueArrayMask : ValueArrayOf<uint8_t, uint8_t, uint8_t, uint8_t>
{
};
// One float per int, float, position, quaternion and scale value.
struct ValueArrayWeight : ValueArrayOf<float, float, float, float>
{
};

// Constants.
ValueArrayConstant* AllocValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator);
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator);
void FreeValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator);
// The first slot with that id; -1 for none, no slots or no constant.
int32_t IndexOfValueId(const ValueArrayConstant* constant, uint32_t id);

// How many values of each kind the arrays made for a layout hold (bools
// and triggers together): a layout's own, or an array's.
struct ValueArrayShape
{
    uint32_t bools = 0, ints = 0, floats = 0, positions = 0, quaternions = 0, scales = 0;
};
ValueArrayShape ShapeOfValueArrayConstant(const ValueArrayConstant& constant);
ValueArrayShape ShapeOfValueArray(const ValueArray& values);

// Value arrays: bools false, ints and floats 0, positions (0, 0, 0, 0),
// quaternions (0, 0, 0, 1), scales (1, 1, 1, 1).
ValueArray* AllocValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator);
ValueArray* AllocValueArray(const ValueArrayShape& shape, memory::Allocator& allocator);
void FreeValueArray(ValueArray* values, memory::Allocator& allocator);
// Per kind, the first min(source, destination) values.
void CopyValueArray(const ValueArray& source, ValueArray& destination);
// For each destination slot i with map[i] != -1, source slot map[i] of the same kind.
void CopyValueArrayByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map);
// For each source slot i with map[i] != -1, into destination slot map[i].
void CopyValueArrayByReverseMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                const int32_t* map);

// Masks and weights.
ValueArrayMask* AllocValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator);
ValueArrayMask* AllocValueArrayMask(const ValueArrayShape& shape, memory::Allocator& allocator);
void FreeValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator);
void FillValueArrayMask(ValueArrayMask& mask, bool flag);
void ClearValueArrayMask(ValueArrayMask& mask);
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source);
void InvertValueArrayMask(ValueArrayMask& mask);
ValueArrayWeight* AllocValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator);
ValueArrayWeight* AllocValueArrayWeight(const ValueArrayShape& shape, memory::Allocator& allocator);
void FreeValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator);
void FillValueArrayWeight(ValueArrayWeight& weights, float value);

// Copy and blend.
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
// The values the mask does not flag.
void CopyValueArrayUnmasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask);
void AccumulateValueArray(ValueArray& output, ValueArrayWeight& weights, ValueArrayMask& outputMask,
                          const ValueArray& input, const ValueArrayMask& inputMask, float weight);
void FinishValueArrayBlend(ValueArray& output, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                           const ValueArray* defaults);
void BlendValueArrayLayer(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& untouchedMask, float weight);
void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask);
void AddValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& target, const ValueArrayMask& mask,
                             float weight);

// Content checks of loaded blobs: every slot's index lies inside the packed
// array of its kind.
bool ValidateBlobContent(const ValueArrayConstant& constant, std::string& error);
bool ValidateBlobContent(const ValueArray& values, std::string& error);
// Whether `values` holds every slot of `constant`.
bool ValueArrayFitsConstant(const ValueArray& values, const ValueArrayConstant& constant);
}
