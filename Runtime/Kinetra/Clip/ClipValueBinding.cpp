/*
 * Turns per-slot curve numbers into typed reads and writes, with a few small helpers giving
 * out-of-range indices a defined result. Clip data starts in a flat sample array, or in the clip's
 * stored delta and reference arrays, and reaches a ValueArray slot through the curve number that
 * IndexAt finds for it. Node transforms move between a ValueArray and a SkeletonPose through slot
 * bindings, for a whole pose or by recursion along a parent chain. Nothing is kept between calls;
 * results go into arrays the caller passes in already sized. BindClipStartStopValues reads the
 * mask that BindClipSamplesToValues writes, so the mask must be filled first.
 */
#include "Runtime/Kinetra/Clip/ClipValueBinding.h"

#include <cmath>
#include <cstring>

namespace kinetra
{
namespace
{
// One rotation order's lane signs, applied to two sets of products that are then added lane by
// lane.
struct EulerSigns
{
    // `first` multiplies the products in `a` and `second` those in `b` of EulerOrderToQuaternion.
    float4 first, second;
};

// Per rotation order the signs of the two products of half-angle sines and
// cosines in each lane (see EulerOrderToQuaternion): with them each order is
// the product of its three axis rotations, the first-applied axis on the
// right (0 XYZ = qz qy qx, 1 XZY = qy qz qx, 2 YZX = qx qz qy, 3 YXZ =
// qz qx qy, 4 ZXY = qy qx qz, 5 ZYX = qx qy qz). Built once with the module.
const EulerSigns kEulerSigns[6] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}}, {{1, 1, 1, 1}, {1, 1, -1, -1}}, {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}}, {{1, -1, 1, 1}, {1, 1, -1, 1}}, {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

// Pi / 360: degrees to radians and the halving a quaternion needs, in one factor.
constexpr float kHalfDegreeToRadians = 0.0087266462f;

// The sign is tested before the cast, since -1 cast to unsigned would be a huge index. Callers may
// therefore pass first + 1 or first + 2 unchecked: a vector whose curves run off the end gets 0 in
// the missing lanes only.
float Sample(const float* samples, uint32_t count, int32_t curve)
{
    return curve >= 0 && uint32_t(curve) < count ? samples[curve] : 0.0f;
}

// A null array and a slot past its count both give -1, the same as a stored "no curve", so a
// binding may cover fewer slots than the destination has.
int16_t IndexAt(const int16_t* indices, uint32_t count, uint32_t slot)
{
    return indices != nullptr && slot < count ? indices[slot] : int16_t(-1);
}

// `w` is a fixed fourth lane and is not sampled: positions pass 0, scales pass 1.
float4 Vector3At(const float* samples, uint32_t count, int32_t first, float w)
{
    return {Sample(samples, count, first), Sample(samples, count, first + 1), Sample(samples, count, first + 2), w};
}

// With stride 4, a sample of 2.7 truncates to entry 2 and reads bytes 8 to 11, which needs a table
// of at least 12 bytes. A sample of -0.5 passes the range test and truncates to entry 0.
int32_t IntFromTable(const ClipValueBinding& binding, float sample, uint32_t stride)
{
    // A stored sample can be any float; one that no unsigned integer holds
    // (NaN, negative, 2^32 and beyond) would wrap onto an entry when
    // converted, so it selects past the table instead.
    if (binding.m_IntTable == nullptr || !(sample > -1.0f && sample < 4294967296.0f))
        return 0;
    // Widened before multiplying: a large entry times the stride can exceed 32 bits and would
    // otherwise wrap back to an offset inside the table.
    const uint64_t offset = uint64_t(uint32_t(sample)) * stride;
    // The whole four-byte value must fit, not just its first byte: with a 10-byte table, offset 8
    // yields 0.
    if (offset + 4 > binding.m_IntTableSize)
        return 0;
    int32_t value;
    // The table is raw bytes and the stride need not be a multiple of four, so the value is copied
    // out rather than read through an int32_t pointer.
    std::memcpy(&value, binding.m_IntTable + offset, sizeof(value));
    return value;
}

// The clip's stored value for one curve, at its stop or at its start; a curve outside the delta
// array reads 0.
float DeltaValue(const ClipMuscleConstant& constant, int32_t curve, bool stop)
{
    if (curve < 0 || uint32_t(curve) >= constant.m_ValueArrayDelta.count)
        return 0;
    const ValueDelta& delta = constant.m_ValueArrayDelta[size_t(curve)];
    return stop ? delta.m_Stop : delta.m_Start;
}

// The choice between reference pose and start values is made for the whole clip, by whether the
// pose array is empty. A curve past the end of a non-empty pose array gives 0, not its start
// value.
float ReferenceValue(const ClipMuscleConstant& constant, int32_t curve)
{
    if (constant.m_ValueArrayReferencePose.count == 0)
        return DeltaValue(constant, curve, false);
    return curve >= 0 && uint32_t(curve) < constant.m_ValueArrayReferencePose.count
               ? constant.m_ValueArrayReferencePose[size_t(curve)]
               : 0.0f;
}

// `count` consecutive curves from `first` into the three arrays' slot.
void WriteStartStop(const ClipMuscleConstant& constant, int32_t first, int count, float w, float4* start, float4* stop,
                    float4* reference)
{
    // Rows are start, stop and reference. Lane 3 is preset to `w` and survives because callers
    // pass a count of 3; a count above 4 would write outside a row.
    float values[3][4] = {{0, 0, 0, w}, {0, 0, 0, w}, {0, 0, 0, w}};
    for (int c = 0; c < count; ++c)
    {
        values[0][c] = DeltaValue(constant, first + c, false);
        values[1][c] = DeltaValue(constant, first + c, true);
        values[2][c] = ReferenceValue(constant, first + c);
    }
    *start = {values[0][0], values[0][1], values[0][2], values[0][3]};
    *stop = {values[1][0], values[1][1], values[1][2], values[1][3]};
    *reference = {values[2][0], values[2][1], values[2][2], values[2][3]};
}

// Testing the sign first keeps the -1 of an unbound slot from turning into a large unsigned
// number.
bool SlotIn(int32_t slot, uint32_t count)
{
    return slot >= 0 && uint32_t(slot) < count;
}

// Translation, rotation and scale are resolved independently, so one node can mix sources: its
// value slot if in range, else the default pose, else whatever `out` already held. `bindingIndex`
// is not checked against the length of `bindings`; the caller must pass a valid one.
void WriteNodeFromValues(const SkeletonPose& defaultPose, const ValueArray& values,
                         const SkeletonValueBinding* bindings, int32_t bindingIndex, xform& out)
{
    const SkeletonValueBinding& binding = bindings[bindingIndex];
    // The default pose is indexed by binding, not by node, so its order must match `bindings`.
    // Null when the pose is shorter than that.
    const xform* fallback =
        uint32_t(bindingIndex) < defaultPose.m_Count ? &defaultPose.m_Transforms.Get()[bindingIndex] : nullptr;
    // A slot past the array's count falls back just as -1 does.
    if (SlotIn(binding.m_PositionIndex, values.m_PositionCount))
        out.t = values.m_PositionValues.Get()[binding.m_PositionIndex];
    else if (fallback != nullptr)
        out.t = fallback->t;
    if (SlotIn(binding.m_RotationIndex, values.m_QuaternionCount))
        out.q = values.m_QuaternionValues.Get()[binding.m_RotationIndex];
    else if (fallback != nullptr)
        out.q = fallback->q;
    if (SlotIn(binding.m_ScaleIndex, values.m_ScaleCount))
        out.s = values.m_ScaleValues.Get()[binding.m_ScaleIndex];
    else if (fallback != nullptr)
        out.s = fallback->s;
}

// The reverse of WriteNodeFromValues, but without a fallback: a component with no slot in range is
// dropped and the values stay as they were.
void WriteValuesFromNode(const xform& x, const SkeletonValueBinding& binding, ValueArray& values)
{
    if (SlotIn(binding.m_PositionIndex, values.m_PositionCount))
        values.m_PositionValues.Get()[binding.m_PositionIndex] = x.t;
    if (SlotIn(binding.m_RotationIndex, values.m_QuaternionCount))
        values.m_QuaternionValues.Get()[binding.m_RotationIndex] = x.q;
    if (SlotIn(binding.m_ScaleIndex, values.m_ScaleCount))
        values.m_ScaleValues.Get()[binding.m_ScaleIndex] = x.s;
}

// Ends a chain walk at -1, at the stop node or at an index outside the skeleton. If the stop node
// is not an ancestor, the walk carries on through the root.
bool InChain(const Skeleton& skeleton, int32_t node, int32_t stopNode)
{
    return node >= 0 && node != stopNode && uint32_t(node) < skeleton.m_NodeCount;
}

// The parent, or -1 for one that does not come before its child (the walk
// up always ends).
int32_t ParentBefore(const Skeleton& skeleton, int32_t node)
{
    // If node 5 stores parent 7, it is treated as a root. Indices strictly fall along the walk, so
    // a recursion from node n is at most n + 1 nodes deep.
    const int32_t parent = skeleton.m_Nodes.Get()[node].m_ParentIndex;
    return parent < node ? parent : -1;
}
}

// For x = 90, y = 90, z = 0 the products are a = (0.5, 0, 0, 0.5) and b = (0, 0.5, 0.5, 0). Order
// 0 subtracts b.z and gives (0.5, 0.5, -0.5, 0.5); order 5 adds it and gives (0.5, 0.5, 0.5, 0.5).
float4 EulerOrderToQuaternion(float x, float y, float z, int order)
{
    const float sx = std::sin(x * kHalfDegreeToRadians), cx = std::cos(x * kHalfDegreeToRadians);
    const float sy = std::sin(y * kHalfDegreeToRadians), cy = std::cos(y * kHalfDegreeToRadians);
    const float sz = std::sin(z * kHalfDegreeToRadians), cz = std::cos(z * kHalfDegreeToRadians);
    // The y lane pairs the two sign vectors with its products the other way
    // round from the x, z and w lanes.
    const float4 a{sx * cy * cz, sx * cy * sz, cx * cy * sz, cx * cy * cz};
    const float4 b{cx * sy * sz, cx * sy * cz, sx * sy * cz, sx * sy * sz};
    // An order of -1, which IndexAt returns when no order is stored for the slot, also lands on
    // entry 0.
    const EulerSigns& signs = kEulerSigns[order >= 0 && order < 6 ? order : 0];
    return {a.x * signs.first.x + b.x * signs.second.x, a.y * signs.first.y + b.y * signs.second.y,
            a.z * signs.first.z + b.z * signs.second.z, a.w * signs.first.w + b.w * signs.second.w};
}

// Loops run over the destination's counts, while binding, defaults and mask may each be shorter.
// An undriven slot past the defaults keeps its previous value, and a slot past the mask gets a
// value but no flag.
void BindClipSamplesToValues(const ValueArray& defaults, const float* samples, uint32_t sampleCount,
                             const ClipValueBinding& binding, uint32_t integerStride, ValueArray& destination,
                             ValueArrayMask& mask, bool unboundFlag)
{
    const uint8_t unbound = unboundFlag ? 1 : 0;
    for (uint32_t i = 0; i < destination.m_PositionCount; ++i)
    {
        const int16_t curve = IndexAt(binding.m_PositionIndex, binding.m_PositionCount, i);
        float4& value = destination.m_PositionValues.Get()[i];
        if (curve >= 0)
            value = Vector3At(samples, sampleCount, curve, 0);
        else if (i < defaults.m_PositionCount)
            value = defaults.m_PositionValues.Get()[i];
        // With `unboundFlag` set, the flag no longer tells a driven slot from a defaulted one;
        // BindClipStartStopValues therefore checks the curve as well.
        if (i < mask.m_PositionCount)
            mask.m_PositionValues.Get()[i] = curve >= 0 ? 1 : unbound;
    }
    for (uint32_t i = 0; i < destination.m_QuaternionCount; ++i)
    {
        const int16_t quaternion = IndexAt(binding.m_QuaternionIndex, binding.m_RotationCount, i);
        const int16_t euler = IndexAt(binding.m_EulerIndex, binding.m_RotationCount, i);
        float4& value = destination.m_QuaternionValues.Get()[i];
        // A quaternion curve wins when both kinds are bound. Its four samples are stored as they
        // come, without normalizing.
        if (quaternion >= 0)
            value = {Sample(samples, sampleCount, quaternion), Sample(samples, sampleCount, quaternion + 1),
                     Sample(samples, sampleCount, quaternion + 2), Sample(samples, sampleCount, quaternion + 3)};
        else if (euler >= 0)
            value = EulerOrderToQuaternion(Sample(samples, sampleCount, euler), Sample(samples, sampleCount, euler + 1),
                                           Sample(samples, sampleCount, euler + 2),
                                           IndexAt(binding.m_RotationOrder, binding.m_RotationCount, i));
        else if (i < defaults.m_QuaternionCount)
            value = defaults.m_QuaternionValues.Get()[i];
        if (i < mask.m_QuaternionCount)
            mask.m_QuaternionValues.Get()[i] = quaternion >= 0 || euler >= 0 ? 1 : unbound;
    }
    for (uint32_t i = 0; i < destination.m_ScaleCount; ++i)
    {
        const int16_t curve = IndexAt(binding.m_ScaleIndex, binding.m_ScaleCount, i);
        float4& value = destination.m_ScaleValues.Get()[i];
        if (curve >= 0)
            value = Vector3At(samples, sampleCount, curve, 1);
        else if (i < defaults.m_ScaleCount)
            value = defaults.m_ScaleValues.Get()[i];
        if (i < mask.m_ScaleCount)
            mask.m_ScaleValues.Get()[i] = curve >= 0 ? 1 : unbound;
    }
    for (uint32_t i = 0; i < destination.m_FloatCount; ++i)
    {
        const int16_t curve = IndexAt(binding.m_FloatIndex, binding.m_FloatCount, i);
        float& value = destination.m_FloatValues.Get()[i];
        if (curve >= 0)
            value = Sample(samples, sampleCount, curve);
        else if (i < defaults.m_FloatCount)
            value = defaults.m_FloatValues.Get()[i];
        if (i < mask.m_FloatCount)
            mask.m_FloatValues.Get()[i] = curve >= 0 ? 1 : unbound;
    }
    for (uint32_t i = 0; i < destination.m_IntCount; ++i)
    {
        const int16_t curve = IndexAt(binding.m_IntIndex, binding.m_IntCount, i);
        int32_t& value = destination.m_IntValues.Get()[i];
        // The sample is a table selector, not the integer itself, so it must not be rounded or
        // cast straight into the slot.
        if (curve >= 0)
            value = IntFromTable(binding, Sample(samples, sampleCount, curve), integerStride);
        else if (i < defaults.m_IntCount)
            value = defaults.m_IntValues.Get()[i];
        if (i < mask.m_IntCount)
            mask.m_IntValues.Get()[i] = curve >= 0 ? 1 : unbound;
    }
}

// Walks the mask's slots and writes only where flag, curve and room in the three outputs all
// agree; other slots keep their contents. Integer slots are not handled here, so integers in
// `start`, `stop` and `reference` stay untouched.
void BindClipStartStopValues(const ClipMuscleConstant& constant, const ClipValueBinding& binding,
                             const ValueArrayMask& mask, ValueArray& start, ValueArray& stop, ValueArray& reference)
{
    // The member pointer picks which count to compare, so one test serves each kind. A slot
    // missing from one output is skipped in all three, which keeps them consistent.
    auto fits = [](uint32_t i, const ValueArray& a, const ValueArray& b, const ValueArray& c, uint32_t ValueArray::*n)
    { return i < a.*n && i < b.*n && i < c.*n; };
    for (uint32_t i = 0; i < mask.m_PositionCount; ++i)
    {
        const int16_t curve = IndexAt(binding.m_PositionIndex, binding.m_PositionCount, i);
        // The curve test is not redundant: a slot flagged through `unboundFlag` has no curve to
        // read.
        if (mask.m_PositionValues.Get()[i] != 0 && curve >= 0 &&
            fits(i, start, stop, reference, &ValueArray::m_PositionCount))
            WriteStartStop(constant, curve, 3, 0, &start.m_PositionValues.Get()[i], &stop.m_PositionValues.Get()[i],
                           &reference.m_PositionValues.Get()[i]);
    }
    for (uint32_t i = 0; i < mask.m_QuaternionCount; ++i)
    {
        int16_t curve = IndexAt(binding.m_QuaternionIndex, binding.m_RotationCount, i);
        if (curve < 0)
            curve = IndexAt(binding.m_EulerIndex, binding.m_RotationCount, i);
        if (mask.m_QuaternionValues.Get()[i] != 0 && curve >= 0 &&
            fits(i, start, stop, reference, &ValueArray::m_QuaternionCount))
        {
            float4* slots[3] = {&start.m_QuaternionValues.Get()[i], &stop.m_QuaternionValues.Get()[i],
                                &reference.m_QuaternionValues.Get()[i]};
            *slots[0] = {DeltaValue(constant, curve, false), DeltaValue(constant, curve + 1, false),
                         DeltaValue(constant, curve + 2, false), DeltaValue(constant, curve + 3, false)};
            *slots[1] = {DeltaValue(constant, curve, true), DeltaValue(constant, curve + 1, true),
                         DeltaValue(constant, curve + 2, true), DeltaValue(constant, curve + 3, true)};
            *slots[2] = {ReferenceValue(constant, curve), ReferenceValue(constant, curve + 1),
                         ReferenceValue(constant, curve + 2), ReferenceValue(constant, curve + 3)};
        }
    }
    for (uint32_t i = 0; i < mask.m_ScaleCount; ++i)
    {
        const int16_t curve = IndexAt(binding.m_ScaleIndex, binding.m_ScaleCount, i);
        if (mask.m_ScaleValues.Get()[i] != 0 && curve >= 0 &&
            fits(i, start, stop, reference, &ValueArray::m_ScaleCount))
            WriteStartStop(constant, curve, 3, 1, &start.m_ScaleValues.Get()[i], &stop.m_ScaleValues.Get()[i],
                           &reference.m_ScaleValues.Get()[i]);
    }
    for (uint32_t i = 0; i < mask.m_FloatCount; ++i)
    {
        const int16_t curve = IndexAt(binding.m_FloatIndex, binding.m_FloatCount, i);
        if (mask.m_FloatValues.Get()[i] != 0 && curve >= 0 &&
            fits(i, start, stop, reference, &ValueArray::m_FloatCount))
        {
            start.m_FloatValues.Get()[i] = DeltaValue(constant, curve, false);
            stop.m_FloatValues.Get()[i] = DeltaValue(constant, curve, true);
            reference.m_FloatValues.Get()[i] = ReferenceValue(constant, curve);
        }
    }
}

// Needs a `nodeToBinding` entry for every node on the chain, and non-negative entries must be
// valid in `bindings`. With parents 2 -> 1 -> 0, node 2 and stop node 0, it writes node 1, then
// node 2.
void ValuesToSkeletonPoseChain(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                               const SkeletonValueBinding* bindings, const int32_t* nodeToBinding,
                               SkeletonPose& destination, int32_t node, int32_t stopNode)
{
    if (!InChain(skeleton, node, stopNode))
        return;
    // Recursing before writing is what gives root-first order.
    ValuesToSkeletonPoseChain(skeleton, defaultPose, values, bindings, nodeToBinding, destination,
                              ParentBefore(skeleton, node), stopNode);
    const int32_t binding = nodeToBinding[node];
    // A node beyond the destination pose is skipped by itself; its ancestors have already been
    // written.
    if (binding >= 0 && uint32_t(node) < destination.m_Count)
        WriteNodeFromValues(defaultPose, values, bindings, binding, destination.m_Transforms.Get()[node]);
}

// Here bindings[i] belongs to node i directly, with no nodeToBinding step, so `bindings` needs an
// entry for each node up to the smaller of the two counts. If two nodes share a slot, the later
// one wins.
void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueBinding* bindings,
                          ValueArray& values)
{
    for (uint32_t i = 0; i < skeleton.m_NodeCount && i < pose.m_Count; ++i)
        WriteValuesFromNode(pose.m_Transforms.Get()[i], bindings[i], values);
}

// Same walk as ValuesToSkeletonPoseChain in the other direction. Ancestors are written first, so
// where bindings share a slot the node nearest to `node` wins.
void SkeletonPoseChainToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueBinding* bindings,
                               const int32_t* nodeToBinding, ValueArray& values, int32_t node, int32_t stopNode)
{
    if (!InChain(skeleton, node, stopNode))
        return;
    SkeletonPoseChainToValues(skeleton, pose, bindings, nodeToBinding, values, ParentBefore(skeleton, node), stopNode);
    const int32_t binding = nodeToBinding[node];
    if (binding >= 0 && uint32_t(node) < pose.m_Count)
        WriteValuesFromNode(pose.m_Transforms.Get()[node], bindings[binding], values);
}
}
