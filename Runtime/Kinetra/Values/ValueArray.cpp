/*
 * Allocates, copies, masks and blends animation values stored in one array per kind. A layout's
 * slots are counted into a shape, and records made from the same shape line up, so an index means
 * the same value in the values, the mask and the weights. A weighted blend calls
 * AccumulateValueArray for each input and FinishValueArrayBlend once at the end, with the running
 * weights and the output mask carrying the state between calls. Layers are blended and differences
 * taken by separate functions over the same records.
 */
#include "Runtime/Kinetra/Values/ValueArray.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Kinetra/Values/QuaternionMath.h"

namespace kinetra
{
namespace
{
// Slots per kind code (0 to 10); codes above are counted nowhere.
struct KindCounts
{
    uint32_t of[11] = {};
    // Bools and triggers share one array, so 3 bools and 2 triggers need 5 values.
    uint32_t Bools() const { return of[kBoolValue] + of[kTriggerValue]; }
};

// The type test also guards the write: an unknown kind would otherwise count past the end of the
// array.
KindCounts CountKinds(const ValueArrayConstant& constant)
{
    KindCounts counts;
    for (const ValueConstant& slot : constant.m_ValueArray)
        if (slot.m_Type < 11)
            ++counts.of[slot.m_Type];
    return counts;
}

bool IsBoolKind(uint32_t type)
{
    return type == kBoolValue || type == kTriggerValue;
}

// A count of 0 succeeds with a null pointer, so null alone does not mean failure; the return value
// does. The pointer is cleared first and therefore stays null when the allocation fails. The
// memory is zeroed and no constructors run, so T must be a type for which zero bytes are a valid
// value.
template <class T>
bool AllocValues(OffsetPtr<T>& pointer, uint32_t count, memory::Allocator& allocator)
{
    pointer.Set(nullptr);
    if (count == 0)
        return true;
    void* memory = allocator.Allocate(size_t(count) * sizeof(T), alignof(T));
    if (memory == nullptr)
        return false;
    std::memset(memory, 0, size_t(count) * sizeof(T));
    pointer.Set(static_cast<T*>(memory));
    return true;
}

// Serves values, masks and weights alike, as they share the member names. The arrays go first
// because their pointers are stored in the record, and the allocator must be the one that made
// them.
template <class Record>
void FreeValuePairs(Record* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    allocator.Deallocate(record->m_BoolValues.Get());
    allocator.Deallocate(record->m_IntValues.Get());
    allocator.Deallocate(record->m_FloatValues.Get());
    allocator.Deallocate(record->m_PositionValues.Get());
    allocator.Deallocate(record->m_QuaternionValues.Get());
    allocator.Deallocate(record->m_ScaleValues.Get());
    allocator.Deallocate(record);
}

// A record with its arrays sized by the shape; bools only when asked.
template <class Record>
Record* AllocValuePairs(const ValueArrayShape& shape, bool withBools, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(Record), alignof(Record));
    if (memory == nullptr)
        return nullptr;
    Record* record = new (memory) Record();
    // Masks and weights are made without bools, so their bool count is 0 and the masked copies and
    // blends below leave bools alone.
    record->m_BoolCount = withBools ? shape.bools : 0;
    record->m_IntCount = shape.ints;
    record->m_FloatCount = shape.floats;
    record->m_PositionCount = shape.positions;
    record->m_QuaternionCount = shape.quaternions;
    record->m_ScaleCount = shape.scales;
    // The counts must be stored before this point, since they size the arrays. The chain stops at
    // the first failure and the whole record is given back, so a caller receives either a complete
    // record or null.
    const bool ok = AllocValues(record->m_BoolValues, record->m_BoolCount, allocator) &&
                    AllocValues(record->m_IntValues, record->m_IntCount, allocator) &&
                    AllocValues(record->m_FloatValues, record->m_FloatCount, allocator) &&
                    AllocValues(record->m_PositionValues, record->m_PositionCount, allocator) &&
                    AllocValues(record->m_QuaternionValues, record->m_QuaternionCount, allocator) &&
                    AllocValues(record->m_ScaleValues, record->m_ScaleCount, allocator);
    if (!ok)
    {
        FreeValuePairs(record, allocator);
        return nullptr;
    }
    return record;
}

// Elements past the shorter count keep their old value. An empty array has a null pointer, hence
// the test before memmove, which also allows source and destination to overlap.
template <class T>
void CopyFirst(const T* source, uint32_t sourceCount, T* destination, uint32_t destinationCount)
{
    const uint32_t n = std::min(sourceCount, destinationCount);
    if (n != 0)
        std::memmove(destination, source, size_t(n) * sizeof(T));
}

// Copies the value of one slot into another of the same kind.
void CopySlot(const ValueConstant& from, const ValueArray& source, const ValueConstant& to, ValueArray& destination)
{
    // An index counts within the array of its kind, not within the slot list. The kind is taken
    // from the source slot alone, so callers compare the two kinds first. An index outside either
    // array leaves the destination unchanged.
    const uint32_t s = from.m_Index;
    const uint32_t d = to.m_Index;
    switch (from.m_Type)
    {
    case kBoolValue:
    case kTriggerValue:
        if (s < source.m_BoolCount && d < destination.m_BoolCount)
            destination.m_BoolValues.Get()[d] = source.m_BoolValues.Get()[s];
        break;
    case kIntValue:
        if (s < source.m_IntCount && d < destination.m_IntCount)
            destination.m_IntValues.Get()[d] = source.m_IntValues.Get()[s];
        break;
    case kFloatValue:
        if (s < source.m_FloatCount && d < destination.m_FloatCount)
            destination.m_FloatValues.Get()[d] = source.m_FloatValues.Get()[s];
        break;
    case kPositionValue:
        if (s < source.m_PositionCount && d < destination.m_PositionCount)
            destination.m_PositionValues.Get()[d] = source.m_PositionValues.Get()[s];
        break;
    case kQuaternionValue:
        if (s < source.m_QuaternionCount && d < destination.m_QuaternionCount)
            destination.m_QuaternionValues.Get()[d] = source.m_QuaternionValues.Get()[s];
        break;
    case kScaleValue:
        if (s < source.m_ScaleCount && d < destination.m_ScaleCount)
            destination.m_ScaleValues.Get()[d] = source.m_ScaleValues.Get()[s];
        break;
    // The remaining kinds have no array here, so there is nothing to copy.
    default:
        break;
    }
}

template <class T>
void FillFlags(T* flags, uint32_t count, T value)
{
    for (uint32_t i = 0; i < count; ++i)
        flags[i] = value;
}

// The function receives the old destination flag and the source flag and returns the new one. Both
// masks may be the same object, because each element is read before it is written. Flags past the
// shorter mask stay as they are.
template <class F>
void ForEachMaskPair(ValueArrayMask& destination, const ValueArrayMask& source, F f)
{
    auto apply = [&](uint8_t* d, uint32_t dn, const uint8_t* s, uint32_t sn)
    {
        for (uint32_t i = 0; i < dn && i < sn; ++i)
            d[i] = f(d[i], s[i]);
    };
    apply(destination.m_IntValues.Get(), destination.m_IntCount, source.m_IntValues.Get(), source.m_IntCount);
    apply(destination.m_FloatValues.Get(), destination.m_FloatCount, source.m_FloatValues.Get(), source.m_FloatCount);
    apply(destination.m_PositionValues.Get(), destination.m_PositionCount, source.m_PositionValues.Get(),
          source.m_PositionCount);
    apply(destination.m_QuaternionValues.Get(), destination.m_QuaternionCount, source.m_QuaternionValues.Get(),
          source.m_QuaternionCount);
    apply(destination.m_ScaleValues.Get(), destination.m_ScaleCount, source.m_ScaleValues.Get(), source.m_ScaleCount);
}

uint32_t Min3(uint32_t a, uint32_t b, uint32_t c)
{
    return std::min(a, std::min(b, c));
}
}

// The slots all get the given kind and are numbered from 0 to count - 1 in order. The result is a
// constant with an empty slot list for a count of 0, and null when either allocation fails.
ValueArrayConstant* AllocValueArrayConstant(uint32_t type, uint32_t count, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ValueArrayConstant), alignof(ValueArrayConstant));
    if (memory == nullptr)
        return nullptr;
    ValueArrayConstant* constant = new (memory) ValueArrayConstant();
    if (count == 0)
        return constant;
    void* slots = allocator.Allocate(size_t(count) * sizeof(ValueConstant), alignof(ValueConstant));
    if (slots == nullptr)
    {
        // Without its slots the constant is of no use to the caller, so it is returned to the
        // allocator instead of leaking.
        allocator.Deallocate(constant);
        return nullptr;
    }
    ValueConstant* values = static_cast<ValueConstant*>(slots);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = ValueConstant{0, 0, type, i};
    constant->m_ValueArray.count = count;
    constant->m_ValueArray.data.Set(values);
    return constant;
}

// Copies at most the first `count` slots, and a larger count is cut to the source's size. The kind
// passed to the allocation is only a placeholder, since the slots are overwritten whole.
ValueArrayConstant* CopyValueArrayConstant(const ValueArrayConstant& source, uint32_t count,
                                           memory::Allocator& allocator)
{
    count = std::min(count, source.m_ValueArray.count);
    ValueArrayConstant* copy = AllocValueArrayConstant(kNoValue, count, allocator);
    if (copy != nullptr && count != 0)
        std::memcpy(copy->m_ValueArray.begin(), source.m_ValueArray.begin(), size_t(count) * sizeof(ValueConstant));
    return copy;
}

void FreeValueArrayConstant(ValueArrayConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The slot pointer is read from the constant, so the constant itself has to be freed last.
    allocator.Deallocate(constant->m_ValueArray.data.Get());
    allocator.Deallocate(constant);
}

// A linear search, so the first slot wins when an identifier occurs twice. The result is a
// position in the slot list; to reach the value, a caller still needs that slot's m_Type and
// m_Index.
int32_t IndexOfValueId(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return -1;
    const ValueConstant* slots = constant->m_ValueArray.begin();
    for (uint32_t i = 0; i < constant->m_ValueArray.count; ++i)
        if (slots[i].m_ID == id)
            return int32_t(i);
    return -1;
}

// Counts slots without looking at their indices: two float slots that share index 0 still ask for
// two floats.
ValueArrayShape ShapeOfValueArrayConstant(const ValueArrayConstant& constant)
{
    const KindCounts counts = CountKinds(constant);
    ValueArrayShape shape;
    shape.bools = counts.Bools();
    shape.ints = counts.of[kIntValue];
    shape.floats = counts.of[kFloatValue];
    shape.positions = counts.of[kPositionValue];
    shape.quaternions = counts.of[kQuaternionValue];
    shape.scales = counts.of[kScaleValue];
    return shape;
}

ValueArrayShape ShapeOfValueArray(const ValueArray& values)
{
    ValueArrayShape shape;
    shape.bools = values.m_BoolCount;
    shape.ints = values.m_IntCount;
    shape.floats = values.m_FloatCount;
    shape.positions = values.m_PositionCount;
    shape.quaternions = values.m_QuaternionCount;
    shape.scales = values.m_ScaleCount;
    return shape;
}

ValueArray* AllocValueArray(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return AllocValueArray(ShapeOfValueArrayConstant(constant), allocator);
}

// Everything starts at zero except rotations and scales, which start as the identity and as 1,
// because a zero quaternion is no rotation and a zero scale would collapse what it is applied to.
ValueArray* AllocValueArray(const ValueArrayShape& shape, memory::Allocator& allocator)
{
    ValueArray* values = AllocValuePairs<ValueArray>(shape, true, allocator);
    if (values == nullptr)
        return nullptr;
    FillFlags(values->m_QuaternionValues.Get(), values->m_QuaternionCount, float4{0, 0, 0, 1});
    FillFlags(values->m_ScaleValues.Get(), values->m_ScaleCount, float4{1, 1, 1, 1});
    return values;
}

void FreeValueArray(ValueArray* values, memory::Allocator& allocator)
{
    FreeValuePairs(values, allocator);
}

// Copies by position within each kind and consults no layout, so it fits arrays of the same
// layout; CopyValueArrayByMap handles differing ones. Where the source is shorter, the rest of the
// destination keeps its values.
void CopyValueArray(const ValueArray& source, ValueArray& destination)
{
    CopyFirst(source.m_BoolValues.Get(), source.m_BoolCount, destination.m_BoolValues.Get(), destination.m_BoolCount);
    CopyFirst(source.m_IntValues.Get(), source.m_IntCount, destination.m_IntValues.Get(), destination.m_IntCount);
    CopyFirst(source.m_FloatValues.Get(), source.m_FloatCount, destination.m_FloatValues.Get(),
              destination.m_FloatCount);
    CopyFirst(source.m_PositionValues.Get(), source.m_PositionCount, destination.m_PositionValues.Get(),
              destination.m_PositionCount);
    CopyFirst(source.m_QuaternionValues.Get(), source.m_QuaternionCount, destination.m_QuaternionValues.Get(),
              destination.m_QuaternionCount);
    CopyFirst(source.m_ScaleValues.Get(), source.m_ScaleCount, destination.m_ScaleValues.Get(),
              destination.m_ScaleCount);
}

// The map needs one entry per destination slot, naming the source slot to read. With {2, -1},
// destination slot 0 takes the value of source slot 2 and slot 1 keeps its own.
void CopyValueArrayByMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                         const ValueArrayConstant& destinationConstant, ValueArray& destination, const int32_t* map)
{
    for (uint32_t i = 0; i < destinationConstant.m_ValueArray.count; ++i)
    {
        const int32_t from = map[i];
        if (from < 0 || uint32_t(from) >= sourceConstant.m_ValueArray.count)
            continue;
        const ValueConstant& s = sourceConstant.m_ValueArray[uint32_t(from)];
        const ValueConstant& d = destinationConstant.m_ValueArray[i];
        // The kinds must be identical, so a trigger is not copied into a bool although both use
        // the same array.
        if (s.m_Type == d.m_Type)
            CopySlot(s, source, d, destination);
    }
}

// Here the map has one entry per source slot and names the destination slot to write. Several
// sources may name the same destination, and then the last one stays: with {1, 1}, source slot 1
// overwrites what slot 0 wrote.
void CopyValueArrayByReverseMap(const ValueArrayConstant& sourceConstant, const ValueArray& source,
                                const ValueArrayConstant& destinationConstant, ValueArray& destination,
                                const int32_t* map)
{
    for (uint32_t i = 0; i < sourceConstant.m_ValueArray.count; ++i)
    {
        const int32_t to = map[i];
        if (to < 0 || uint32_t(to) >= destinationConstant.m_ValueArray.count)
            continue;
        const ValueConstant& s = sourceConstant.m_ValueArray[i];
        const ValueConstant& d = destinationConstant.m_ValueArray[uint32_t(to)];
        if (s.m_Type == d.m_Type)
            CopySlot(s, source, d, destination);
    }
}

ValueArrayMask* AllocValueArrayMask(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return AllocValueArrayMask(ShapeOfValueArrayConstant(constant), allocator);
}

// A new mask flags nothing, since its arrays are zeroed.
ValueArrayMask* AllocValueArrayMask(const ValueArrayShape& shape, memory::Allocator& allocator)
{
    return AllocValuePairs<ValueArrayMask>(shape, false, allocator);
}

void FreeValueArrayMask(ValueArrayMask* mask, memory::Allocator& allocator)
{
    FreeValuePairs(mask, allocator);
}

void FillValueArrayMask(ValueArrayMask& mask, bool flag)
{
    const uint8_t value = flag ? 1 : 0;
    FillFlags(mask.m_IntValues.Get(), mask.m_IntCount, value);
    FillFlags(mask.m_FloatValues.Get(), mask.m_FloatCount, value);
    FillFlags(mask.m_PositionValues.Get(), mask.m_PositionCount, value);
    FillFlags(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount, value);
    FillFlags(mask.m_ScaleValues.Get(), mask.m_ScaleCount, value);
}

void ClearValueArrayMask(ValueArrayMask& mask)
{
    FillValueArrayMask(mask, false);
}

// Flag bytes are copied as they are, and flags beyond the end of the source keep their old state
// instead of being cleared.
void CopyValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskPair(destination, source, [](uint8_t, uint8_t s) { return s; });
}

// Any nonzero byte counts as set, and the result is written as exactly 0 or 1. Flags beyond the
// end of the source are not cleared.
void AndValueArrayMask(ValueArrayMask& destination, const ValueArrayMask& source)
{
    ForEachMaskPair(destination, source, [](uint8_t d, uint8_t s) { return uint8_t(d != 0 && s != 0); });
}

// The mask is passed as its own source, so the two counts agree and each flag is visited once. A
// nonzero byte becomes 0 and zero becomes 1.
void InvertValueArrayMask(ValueArrayMask& mask)
{
    ForEachMaskPair(mask, mask, [](uint8_t d, uint8_t) { return uint8_t(d == 0); });
}

ValueArrayWeight* AllocValueArrayWeight(const ValueArrayConstant& constant, memory::Allocator& allocator)
{
    return AllocValueArrayWeight(ShapeOfValueArrayConstant(constant), allocator);
}

// New weights are zero, meaning that no input has contributed yet.
ValueArrayWeight* AllocValueArrayWeight(const ValueArrayShape& shape, memory::Allocator& allocator)
{
    return AllocValuePairs<ValueArrayWeight>(shape, false, allocator);
}

void FreeValueArrayWeight(ValueArrayWeight* weights, memory::Allocator& allocator)
{
    FreeValuePairs(weights, allocator);
}

void FillValueArrayWeight(ValueArrayWeight& weights, float value)
{
    FillFlags(weights.m_IntValues.Get(), weights.m_IntCount, value);
    FillFlags(weights.m_FloatValues.Get(), weights.m_FloatCount, value);
    FillFlags(weights.m_PositionValues.Get(), weights.m_PositionCount, value);
    FillFlags(weights.m_QuaternionValues.Get(), weights.m_QuaternionCount, value);
    FillFlags(weights.m_ScaleValues.Get(), weights.m_ScaleCount, value);
}

namespace
{
// The template argument chooses whether set or clear flags select a value. Elements past the end
// of the mask count as neither, so both variants leave them alone.
template <bool kWhereSet>
void CopyWhere(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    auto copy = [](const auto* s, uint32_t sn, auto* d, uint32_t dn, const uint8_t* m, uint32_t mn)
    {
        const uint32_t n = Min3(sn, dn, mn);
        for (uint32_t i = 0; i < n; ++i)
            if ((m[i] != 0) == kWhereSet)
                d[i] = s[i];
    };
    copy(source.m_IntValues.Get(), source.m_IntCount, destination.m_IntValues.Get(), destination.m_IntCount,
         mask.m_IntValues.Get(), mask.m_IntCount);
    copy(source.m_FloatValues.Get(), source.m_FloatCount, destination.m_FloatValues.Get(), destination.m_FloatCount,
         mask.m_FloatValues.Get(), mask.m_FloatCount);
    copy(source.m_PositionValues.Get(), source.m_PositionCount, destination.m_PositionValues.Get(),
         destination.m_PositionCount, mask.m_PositionValues.Get(), mask.m_PositionCount);
    copy(source.m_QuaternionValues.Get(), source.m_QuaternionCount, destination.m_QuaternionValues.Get(),
         destination.m_QuaternionCount, mask.m_QuaternionValues.Get(), mask.m_QuaternionCount);
    copy(source.m_ScaleValues.Get(), source.m_ScaleCount, destination.m_ScaleValues.Get(), destination.m_ScaleCount,
         mask.m_ScaleValues.Get(), mask.m_ScaleCount);
}
} // namespace

// With source {5, 6}, destination {1, 2} and mask {1, 0} the result is {5, 2}.
void CopyValueArrayMasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyWhere<true>(source, destination, mask);
}

// The complement of CopyValueArrayMasked: source {5, 6}, destination {1, 2} and mask {1, 0} give
// {1, 6}.
void CopyValueArrayUnmasked(const ValueArray& source, ValueArray& destination, const ValueArrayMask& mask)
{
    CopyWhere<false>(source, destination, mask);
}

namespace
{
// One kind of a weighted blend step: sets up a value the first time an
// input writes it, then adds the weighted input.
template <class T, class Add>
void AccumulateKind(T* out, float* weights, uint8_t* outFlags, const T* in, const uint8_t* inFlags, uint32_t count,
                    float w, Add add)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // A value the input does not write adds no weight either, and FinishValueArrayBlend later
        // fills the gap from the defaults.
        if (inFlags[i] == 0)
            continue;
        // The output flag tells whether the value already holds a sum. The output and the weights
        // therefore need no clearing before a blend, but the output mask does: a flag left from an
        // earlier blend would add the new inputs to the old result.
        if (outFlags[i] == 0)
        {
            weights[i] = 0;
            out[i] = T{};
            outFlags[i] = 1;
        }
        weights[i] += w;
        out[i] = add(out[i], in[i], w);
    }
}

float4 AddWeighted4(const float4& out, const float4& in, float w)
{
    return Add4(out, Scale4(in, w));
}

// A quaternion and its negative are the same rotation, so an input pointing away from the sum is
// added negated. With a sum of (0, 0, 0, 0.5), an input of (0, 0, 0, -1) and weight 0.5 the result
// is (0, 0, 0, 1); adding it plainly would cancel to zero. The first input meets a zero sum, has a
// dot product of 0 and keeps its sign.
float4 AddWeightedRotation(const float4& out, const float4& in, float w)
{
    return Add4(out, Scale4(in, Dot4(out, in) < 0 ? -w : w));
}

uint32_t Count5(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e)
{
    return std::min(std::min(a, b), std::min(c, std::min(d, e)));
}
}

// Adds one input to a running blend: floats of 10 at 0.25 and 20 at 0.75 give 2.5 + 15 = 17.5 with
// a weight of 1. Rotations are plain sums in between and become unit quaternions only in
// FinishValueArrayBlend, so the output should not be used as a pose before that.
void AccumulateValueArray(ValueArray& output, ValueArrayWeight& weights, ValueArrayMask& outputMask,
                          const ValueArray& input, const ValueArrayMask& inputMask, float w)
{
// The shortest of the five arrays of a kind bounds its loop, as the records may come from
// different shapes.
#define KINETRA_COUNT(kind)                                                                                            \
    Count5(output.m_##kind##Count, weights.m_##kind##Count, outputMask.m_##kind##Count, input.m_##kind##Count,         \
           inputMask.m_##kind##Count)
    AccumulateKind(output.m_FloatValues.Get(), weights.m_FloatValues.Get(), outputMask.m_FloatValues.Get(),
                   input.m_FloatValues.Get(), inputMask.m_FloatValues.Get(), KINETRA_COUNT(Float), w,
                   [](float o, float i, float weight) { return o + weight * i; });
    AccumulateKind(output.m_PositionValues.Get(), weights.m_PositionValues.Get(), outputMask.m_PositionValues.Get(),
                   input.m_PositionValues.Get(), inputMask.m_PositionValues.Get(), KINETRA_COUNT(Position), w,
                   AddWeighted4);
    AccumulateKind(output.m_ScaleValues.Get(), weights.m_ScaleValues.Get(), outputMask.m_ScaleValues.Get(),
                   input.m_ScaleValues.Get(), inputMask.m_ScaleValues.Get(), KINETRA_COUNT(Scale), w, AddWeighted4);
    AccumulateKind(output.m_QuaternionValues.Get(), weights.m_QuaternionValues.Get(),
                   outputMask.m_QuaternionValues.Get(), input.m_QuaternionValues.Get(),
                   inputMask.m_QuaternionValues.Get(), KINETRA_COUNT(Quaternion), w, AddWeightedRotation);
    // Ints are not blended: the input with the largest weight wins, the
    // earlier of equal weights stays.
    const uint32_t ints = KINETRA_COUNT(Int);
#undef KINETRA_COUNT
    int32_t* out = output.m_IntValues.Get();
    float* weight = weights.m_IntValues.Get();
    uint8_t* flags = outputMask.m_IntValues.Get();
    for (uint32_t i = 0; i < ints; ++i)
    {
        if (inputMask.m_IntValues.Get()[i] == 0)
            continue;
        if (flags[i] == 0)
        {
            // For ints the weight array holds the largest weight so far, not a sum. Starting at -1
            // lets even an input of weight 0 win when it comes first. Values 3, 7 and 9 at weights
            // 0.4, 0.4 and 0.2 give 3.
            weight[i] = -1;
            out[i] = 0;
            flags[i] = 1;
        }
        if (w > weight[i])
        {
            weight[i] = w;
            out[i] = input.m_IntValues.Get()[i];
        }
    }
}

// Completes the sums of AccumulateValueArray. Where the weights add up to less than 1, the default
// takes the rest: a sum of 7.5 at weight 0.75 with default 2 becomes 7.5 + 0.25 * 2 = 8. A total
// above 1 is not scaled back, and ints stay as chosen. It should run once per blend, since a
// second call would add the defaults again.
void FinishValueArrayBlend(ValueArray& output, const ValueArrayMask& outputMask, const ValueArrayWeight& weights,
                           const ValueArray* defaults)
{
    auto fill = [](auto* out, uint32_t on, const uint8_t* flags, uint32_t fn, const float* weight, uint32_t wn,
                   const auto* def, uint32_t dn, auto add)
    {
        const uint32_t n = std::min(Min3(on, fn, wn), dn);
        // A value that no input wrote has a clear flag and is left alone, defaults or not.
        for (uint32_t i = 0; i < n; ++i)
            if (flags[i] != 0 && weight[i] < 1)
                out[i] = add(out[i], def[i], 1 - weight[i]);
    };
    if (defaults != nullptr)
    {
        fill(output.m_FloatValues.Get(), output.m_FloatCount, outputMask.m_FloatValues.Get(), outputMask.m_FloatCount,
             weights.m_FloatValues.Get(), weights.m_FloatCount, defaults->m_FloatValues.Get(), defaults->m_FloatCount,
             [](float o, float d, float w) { return o + w * d; });
        fill(output.m_PositionValues.Get(), output.m_PositionCount, outputMask.m_PositionValues.Get(),
             outputMask.m_PositionCount, weights.m_PositionValues.Get(), weights.m_PositionCount,
             defaults->m_PositionValues.Get(), defaults->m_PositionCount, AddWeighted4);
        fill(output.m_ScaleValues.Get(), output.m_ScaleCount, outputMask.m_ScaleValues.Get(), outputMask.m_ScaleCount,
             weights.m_ScaleValues.Get(), weights.m_ScaleCount, defaults->m_ScaleValues.Get(), defaults->m_ScaleCount,
             AddWeighted4);
        fill(output.m_QuaternionValues.Get(), output.m_QuaternionCount, outputMask.m_QuaternionValues.Get(),
             outputMask.m_QuaternionCount, weights.m_QuaternionValues.Get(), weights.m_QuaternionCount,
             defaults->m_QuaternionValues.Get(), defaults->m_QuaternionCount, AddWeightedRotation);
    }
    // Normalizing comes after the defaults have been added, because they are part of the sum, and
    // it runs without defaults as well. A sum that cancelled to zero becomes the identity in
    // QuatNormalize.
    const uint32_t n = std::min(output.m_QuaternionCount, outputMask.m_QuaternionCount);
    for (uint32_t i = 0; i < n; ++i)
        if (outputMask.m_QuaternionValues.Get()[i] != 0)
            output.m_QuaternionValues.Get()[i] = QuatNormalize(output.m_QuaternionValues.Get()[i]);
}

// Applies one layer on top of those before it. A set flag in untouchedMask means that no layer has
// written the value yet, so the mask must start fully set and be passed on from layer to layer.
// Flags still set after the last layer mark values of the output that this function has not
// written.
void BlendValueArrayLayer(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask,
                          bool additive, ValueArray& output, ValueArrayMask& untouchedMask, float w)
{
    // Runs `blend(base value, layer value)` over one kind's flagged values.
    auto blendKind = [&](const auto* b, uint32_t bn, const auto* l, uint32_t ln, const uint8_t* flags, uint32_t fn,
                         auto* out, uint32_t on, uint8_t* untouched, uint32_t un, auto blend)
    {
        const uint32_t n = std::min(std::min(Min3(bn, ln, fn), on), un);
        for (uint32_t i = 0; i < n; ++i)
        {
            if (flags[i] == 0)
                continue;
            // The first layer to touch a value starts from the base, a later one from the result
            // so far. Reading the output for an untouched value would pick up whatever it held
            // before the blend.
            const auto from = untouched[i] != 0 ? b[i] : out[i];
            out[i] = blend(from, l[i]);
            untouched[i] = 0;
        }
    };
    // An additive layer adds its weighted value, so 2 with a layer value of 4 at 0.5 gives 4.
    // Otherwise the result moves towards the layer, giving 3 for the same numbers. From weight 1
    // on, the layer's value is taken as it is, without rounding and without overshoot.
    auto vector = [&](const float4& from, const float4& to)
    {
        if (additive)
            return Add4(Scale4(to, w), from);
        return w < 1 ? Add4(from, Scale4(Sub4(to, from), w)) : to;
    };
    auto rotation = [&](const float4& from, float4 to)
    {
        // Weighting only x, y and z and normalizing shortens the rotation without trigonometry,
        // though not in exact proportion: 90 degrees at weight 0.5 becomes about 53 degrees, not
        // 45. The difference is multiplied on the right, matching how SubtractValueArray forms it.
        if (additive)
            return QuatMul(from, QuatNormalize(float4{w * to.x, w * to.y, w * to.z, to.w}));
        if (w >= 1)
            return to;
        // Negating the target keeps its rotation but makes the blend take the shorter way round.
        if (Dot4(to, from) < 0)
            to = Scale4(to, -1);
        return QuatNormalize(Add4(from, Scale4(Sub4(to, from), w)));
    };
#define KINETRA_LAYER(kind)                                                                                            \
    base.m_##kind##Values.Get(), base.m_##kind##Count, layer.m_##kind##Values.Get(), layer.m_##kind##Count,            \
        layerMask.m_##kind##Values.Get(), layerMask.m_##kind##Count, output.m_##kind##Values.Get(),                    \
        output.m_##kind##Count, untouchedMask.m_##kind##Values.Get(), untouchedMask.m_##kind##Count
    blendKind(KINETRA_LAYER(Position), vector);
    blendKind(KINETRA_LAYER(Scale), vector);
    blendKind(KINETRA_LAYER(Quaternion), rotation);
    blendKind(KINETRA_LAYER(Float),
              [&](float from, float to)
              {
                  if (additive)
                      return w * to + from;
                  return w < 1 ? w * to + (1 - w) * from : to;
              });
    // An int cannot be mixed, so the layer takes over above half weight, and at exactly 0.5 the
    // earlier value stays. The additive flag has no effect here. Even when the earlier value is
    // kept, it is written to the output and the value counts as touched.
    blendKind(KINETRA_LAYER(Int), [&](int32_t from, int32_t to) { return w > 0.5f ? to : from; });
#undef KINETRA_LAYER
}

// Turns values into differences from the reference, in place, as an additive layer needs them.
// Ints and bools are not changed. A second call would subtract the reference again.
void SubtractValueArray(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    auto apply = [](const auto* r, uint32_t rn, auto* v, uint32_t vn, const uint8_t* m, uint32_t mn, auto f)
    {
        const uint32_t n = Min3(rn, vn, mn);
        for (uint32_t i = 0; i < n; ++i)
            if (m[i] != 0)
                v[i] = f(r[i], v[i]);
    };
#define KINETRA_REL(kind)                                                                                              \
    reference.m_##kind##Values.Get(), reference.m_##kind##Count, values.m_##kind##Values.Get(),                        \
        values.m_##kind##Count, mask.m_##kind##Values.Get(), mask.m_##kind##Count
    auto minus = [](const float4& r, const float4& v) { return Sub4(v, r); };
    apply(KINETRA_REL(Position), minus);
    apply(KINETRA_REL(Scale), minus);
    apply(KINETRA_REL(Float), [](float r, float v) { return v - r; });
    // The conjugate is the inverse only of a unit quaternion, so the reference rotations must be
    // normalized. The result d satisfies r * d = v, so an additive layer at full weight on top of
    // r gives v back.
    apply(KINETRA_REL(Quaternion),
          [](const float4& r, const float4& v) { return QuatNormalize(QuatMul(QuatConjugate(r), v)); });
#undef KINETRA_REL
}

// Adds the weighted step from b to a onto the target: with a = 5, b = 3, target 10 and w = 0.5 the
// result is 11. Ints and bools of the target stay as they are.
void AddValueArrayDifference(const ValueArray& a, const ValueArray& b, ValueArray& target, const ValueArrayMask& mask,
                             float w)
{
    auto apply = [](const auto* x, uint32_t xn, const auto* y, uint32_t yn, auto* t, uint32_t tn, const uint8_t* m,
                    uint32_t mn, auto f)
    {
        const uint32_t n = std::min(Min3(xn, yn, tn), mn);
        for (uint32_t i = 0; i < n; ++i)
            if (m[i] != 0)
                t[i] = f(x[i], y[i], t[i]);
    };
#define KINETRA_DIFF(kind)                                                                                             \
    a.m_##kind##Values.Get(), a.m_##kind##Count, b.m_##kind##Values.Get(), b.m_##kind##Count,                          \
        target.m_##kind##Values.Get(), target.m_##kind##Count, mask.m_##kind##Values.Get(), mask.m_##kind##Count
    auto vector = [w](const float4& x, const float4& y, const float4& t) { return Add4(t, Scale4(Sub4(x, y), w)); };
    apply(KINETRA_DIFF(Position), vector);
    apply(KINETRA_DIFF(Scale), vector);
    apply(KINETRA_DIFF(Float), [w](float x, float y, float t) { return t + w * (x - y); });
    apply(KINETRA_DIFF(Quaternion),
          [w](const float4& x, const float4& y, const float4& t)
          {
              // This is the rotation that leads from y to x, since y * d = x for unit quaternions.
              // The order matters, because d is applied on the right of the target below.
              const float4 d = QuatMul(QuatConjugate(y), x);
              // The weight shortens the rotation as in the additive layer blend: at 0 only the
              // real part is left, which normalizes to no rotation, and at 1 a unit d is
              // unchanged.
              const float4 scaled = QuatNormalize(float4{w * d.x, w * d.y, w * d.z, d.w});
              return QuatNormalize(QuatMul(t, scaled));
          });
#undef KINETRA_DIFF
}

// All slots are counted first, because a slot may refer to any value of its kind, also one counted
// later. Two float slots with indices 0 and 2 fail, as only 0 and 1 exist; two slots sharing index
// 0 pass. Kinds from 11 on are skipped. The error text is written only on failure.
bool ValidateBlobContent(const ValueArrayConstant& constant, std::string& error)
{
    const KindCounts counts = CountKinds(constant);
    for (uint32_t i = 0; i < constant.m_ValueArray.count; ++i)
    {
        const ValueConstant& slot = constant.m_ValueArray[i];
        if (slot.m_Type >= 11)
            continue;
        // Bools and triggers are held against their combined count, as they index the same array.
        const uint32_t limit = IsBoolKind(slot.m_Type) ? counts.Bools() : counts.of[slot.m_Type];
        if (slot.m_Index >= limit)
        {
            error = "value slot " + std::to_string(i) + " has index " + std::to_string(slot.m_Index) + " of " +
                    std::to_string(limit);
            return false;
        }
    }
    return true;
}

// Values on their own have no layout to be checked against; ValueArrayFitsConstant compares the
// two.
bool ValidateBlobContent(const ValueArray&, std::string&)
{
    return true;
}

// Larger arrays are accepted, as only missing room matters. Together with a layout that passes
// ValidateBlobContent, this means that the index of each slot with a stored kind lies inside its
// array.
bool ValueArrayFitsConstant(const ValueArray& values, const ValueArrayConstant& constant)
{
    const KindCounts counts = CountKinds(constant);
    return values.m_BoolCount >= counts.Bools() && values.m_IntCount >= counts.of[kIntValue] &&
           values.m_FloatCount >= counts.of[kFloatValue] && values.m_PositionCount >= counts.of[kPositionValue] &&
           values.m_QuaternionCount >= counts.of[kQuaternionValue] && values.m_ScaleCount >= counts.of[kScaleValue];
}
}
