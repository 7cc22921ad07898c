/*
 * Merges the bindings of several clips into one map, numbers the merged values per type, and then
 * writes for each clip which of its curves feeds which value. Both walks over a clip's bindings
 * keep a running curve number, so the order of the bindings and the curve count of each must match
 * the layout of the clip's curves. The map lives only during the build; its order decides the
 * order of the binding lists, and the value description and parameter map are derived from its
 * numbering.
 */
#include "Runtime/Animation/ClipBindingSet.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/HumanoidCurveNames.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// An entry starts as new and can become constant and then animated, but never goes back. The order
// in which clips are visited therefore does not hide a difference between them.
enum MergeState
{
    kMergeNew = 0,
    kMergeConstant = 2,
    kMergeAnimated = 3,
};

struct MergeEntry
{
    uint32_t valueType = kinetra::kNoValue;
    int32_t valueIndex = -1;
    int state = kMergeNew;
    float constants[4] = {};
};

// Bindings are the same key when neither sorts before the other. Quaternion and Euler rotations of
// one path thus share an entry, and the key keeps the attribute of whichever was inserted first.
struct BindingLess
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const { return GenericBindingLess(a, b); }
};
typedef std::map<GenericBinding, MergeEntry, BindingLess> MergeMap;

bool IsTransform(const GenericBinding& binding)
{
    return binding.classID == kClassTransform;
}
uint32_t AttributeKey(uint32_t attribute)
{
    return attribute == kBindTransformEuler ? kBindTransformRotation : attribute;
}

uint32_t ValueTypeOf(const GenericBinding& binding)
{
    if (IsTransform(binding))
        switch (binding.attribute)
        {
        case kBindTransformPosition:
            return kinetra::kPositionValue;
        case kBindTransformScale:
            return kinetra::kScaleValue;
        case kBindTransformRotation:
        case kBindTransformEuler:
            return kinetra::kQuaternionValue;
        default:
            return kinetra::kNoValue;
        }
    if (binding.isPPtrCurve != 0)
        return kinetra::kIntValue;
    // Such a binding gets no value index and enters no binding list, but its curve is still
    // counted in the clip's numbering.
    if (binding.classID == kClassAnimator && binding.customType == 8)
        return kinetra::kNoValue;
    return kinetra::kFloatValue;
}

// Curves are numbered streamed first, then dense, then constant. With 10 streamed and 5 dense
// curves the constant ones start at 15, so curve 17 is constant number 2.
uint32_t FirstConstantCurve(const kinetra::Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount;
}

// Euler and quaternion rotations share value indices but have separate tables, so a value's source
// format can differ from clip to clip.
dynamic_array<int16_t>* TableFor(ClipCurveTables& tables, uint32_t valueType, uint32_t attribute)
{
    switch (valueType)
    {
    case kinetra::kPositionValue:
        return &tables.positions;
    case kinetra::kScaleValue:
        return &tables.scales;
    case kinetra::kQuaternionValue:
        return attribute == kBindTransformEuler ? &tables.eulerRotations : &tables.rotations;
    case kinetra::kFloatValue:
        return &tables.floats;
    case kinetra::kIntValue:
        return &tables.ints;
    default:
        return nullptr;
    }
}
}

int CurveCountOfTransformAttribute(uint32_t attribute)
{
    switch (attribute)
    {
    case kBindTransformRotation:
        return 4;
    case kBindTransformPosition:
    case kBindTransformScale:
    case kBindTransformEuler:
        return 3;
    default:
        return 1;
    }
}

// The step by which the running curve number advances; a wrong count here would shift the curves
// of all later bindings in the clip.
int CurveCountOfBinding(const GenericBinding& binding)
{
    return IsTransform(binding) ? CurveCountOfTransformAttribute(binding.attribute) : 1;
}

bool GenericBindingLess(const GenericBinding& a, const GenericBinding& b)
{
    // The -1 puts transforms ahead of classes with non-negative ids.
    const int32_t classA = IsTransform(a) ? -1 : int32_t(a.classID);
    const int32_t classB = IsTransform(b) ? -1 : int32_t(b.classID);
    if (classA != classB)
        return classA < classB;
    if (IsTransform(a))
    {
        // Attribute goes before path, so that all bindings of one transform attribute are
        // neighbours. The customType is not compared for transforms, which lets Euler curves of
        // different rotation orders merge.
        if (AttributeKey(a.attribute) != AttributeKey(b.attribute))
            return AttributeKey(a.attribute) < AttributeKey(b.attribute);
        return a.path < b.path;
    }
    if (a.isPPtrCurve != b.isPPtrCurve)
        return a.isPPtrCurve < b.isPPtrCurve;
    if (a.customType != b.customType)
        return a.customType < b.customType;
    if (a.path != b.path)
        return a.path < b.path;
    if (a.script.GetInstanceID() != b.script.GetInstanceID())
        return a.script.GetInstanceID() < b.script.GetInstanceID();
    return AttributeKey(a.attribute) < AttributeKey(b.attribute);
}

// The caller owns the result and releases it with DestroyClipBindingSet. The clips are only
// pointed to, and entries of the list may be null.
ClipBindingSet* BuildClipBindingSet(const dynamic_array<AnimationClip*>& clips, int32_t,
                                    const kinetra::ValueDescription* parameters)
{
    auto* set = KOVEX_NEW(ClipBindingSet, MemLabel::Animation)();
    set->clips.resize_initialized(clips.size());

    // 1. Which clips count.
    for (size_t c = 0; c < clips.size(); ++c)
    {
        ClipCurveTables& tables = set->clips[c];
        tables.clip = clips[c];
        kinetra::ClipMuscleConstant* muscle = clips[c] != nullptr ? clips[c]->GetMuscleClip() : nullptr;
        // The clip keeps its slot with empty tables, so indices into the set's clips still match
        // the list passed in.
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        tables.counted = true;
        tables.objects = clips[c]->GetBindingConstant().pptrCurveMapping;
        if (kinetra::HasMotionCurves(*muscle))
            set->hasRootMotion = true;
    }

    // 2. Merge, with constant detection for transforms.
    MergeMap merged;
    for (ClipCurveTables& tables : set->clips)
    {
        if (!tables.counted)
            continue;
        const kinetra::Clip& clip = *tables.clip->GetMuscleClip()->m_Clip.Get();
        const uint32_t firstConstant = FirstConstantCurve(clip);
        uint32_t curve = 0;
        for (const GenericBinding& binding : tables.clip->GetBindingConstant().genericBindings)
        {
            MergeEntry& entry = merged[binding];
            const int count = CurveCountOfBinding(binding);
            // Wraps when the curve lies before the constant ones; the test of curve against
            // firstConstant below keeps such an index from being used.
            const uint32_t constantIndex = curve - firstConstant;
            // Only transforms can be constant here, and only if all their curves lie inside the
            // constant data. The sum is taken in 64 bits so that it cannot wrap past the check.
            const bool constantHere = IsTransform(binding) && curve >= firstConstant &&
                                      uint64_t(constantIndex) + uint64_t(count) <= clip.m_ConstantClip.data.size();
            const size_t bytes = sizeof(float) * size_t(count);
            // The first clip with the binding supplies the reference values, and later ones must
            // match them byte for byte. A position constant at (0, 1, 0) in two clips stays
            // constant; (0, 2, 0) in the second makes it animated. A clip without the binding does
            // not change the entry.
            if (constantHere && entry.state == kMergeNew)
            {
                entry.state = kMergeConstant;
                std::memcpy(entry.constants, &clip.m_ConstantClip.data[constantIndex], bytes);
            }
            else if (!(constantHere && entry.state == kMergeConstant &&
                       std::memcmp(entry.constants, &clip.m_ConstantClip.data[constantIndex], bytes) == 0))
            {
                // Animated here, or constant with other values than before.
                entry.state = kMergeAnimated;
            }
            curve += uint32_t(count);
        }
    }

    // 3-5. Animated first, then constant, each in key order; numbered per type.
    uint32_t counters[11] = {};
    // The counters run on across both passes: with three animated positions and two constant ones,
    // the animated get indices 0 to 2 and the constant 3 and 4.
    for (int pass : {kMergeAnimated, kMergeConstant})
        for (auto& [binding, entry] : merged)
        {
            if (entry.state != pass)
                continue;
            entry.valueType = ValueTypeOf(binding);
            if (entry.valueType != kinetra::kNoValue)
                entry.valueIndex = int32_t(counters[entry.valueType]++);
            if (IsTransform(binding))
            {
                set->transformBindings.push_back(TransformBindingKey{binding.path, binding.attribute});
                // Ends up as the index of the first constant transform binding. The values of the
                // constant ones are packed in the same order with no padding, so a reader must
                // step by each binding's curve count.
                if (pass == kMergeAnimated)
                    set->animatedTransformCount = set->transformBindings.size();
                else
                    for (int i = 0; i < CurveCountOfBinding(binding); ++i)
                        set->constantValues.push_back(entry.constants[i]);
            }
            else if (entry.valueType == kinetra::kIntValue)
                set->pptrBindings.push_back(binding);
            else if (entry.valueType == kinetra::kFloatValue)
                set->floatBindings.push_back(binding);
        }

    // 6. Per-clip curve tables.
    for (ClipCurveTables& tables : set->clips)
    {
        if (!tables.counted)
            continue;
        // Sized by the merged totals, not by this clip's own bindings, so one value index is valid
        // in the tables of every counted clip.
        tables.positions.resize_initialized(counters[kinetra::kPositionValue], -1);
        tables.rotations.resize_initialized(counters[kinetra::kQuaternionValue], -1);
        tables.eulerRotations.resize_initialized(counters[kinetra::kQuaternionValue], -1);
        tables.eulerOrders.resize_initialized(counters[kinetra::kQuaternionValue], -1);
        tables.scales.resize_initialized(counters[kinetra::kScaleValue], -1);
        tables.floats.resize_initialized(counters[kinetra::kFloatValue], -1);
        tables.ints.resize_initialized(counters[kinetra::kIntValue], -1);
        uint32_t curve = 0;
        uint32_t lastAnimatedEnd = 0;
        for (const GenericBinding& binding : tables.clip->GetBindingConstant().genericBindings)
        {
            const MergeEntry& entry = merged[binding];
            // The attribute comes from this clip's binding, not the merged key, so the curve lands
            // in the table for the format the clip really has.
            if (dynamic_array<int16_t>* table = TableFor(tables, entry.valueType, binding.attribute))
                if (entry.valueIndex >= 0)
                {
                    (*table)[size_t(entry.valueIndex)] = int16_t(curve);
                    // The order is kept as customType less 10, so a customType of 14 is stored as
                    // 4.
                    if (table == &tables.eulerRotations)
                        tables.eulerOrders[size_t(entry.valueIndex)] = int16_t(binding.customType - 10);
                }
            curve += uint32_t(CurveCountOfBinding(binding));
            // The merged state decides: a curve that is constant in this clip but animated in the
            // merge must still be sampled.
            if (entry.state == kMergeAnimated)
                lastAnimatedEnd = curve;
        }
        int32_t largestIndex = -1;
        for (int32_t index : tables.clip->GetMuscleClip()->m_IndexArray)
            largestIndex = std::max(largestIndex, index);
        // Covers the last animated curve and every curve the humanoid indices name. If the
        // animated ones end at 7 and the largest index is 9, the count is 10; an index array of
        // only -1 adds nothing.
        tables.sampleCount = std::max<uint32_t>(lastAnimatedEnd, uint32_t(largestIndex + 1));
    }

    // 8. The value description: floats, object references, transforms.
    for (const GenericBinding& binding : set->floatBindings)
        set->values.entries.push_back(
            kinetra::ValueConstant{binding.attribute, 0, kinetra::kFloatValue, uint32_t(merged[binding].valueIndex)});
    for (const GenericBinding& binding : set->pptrBindings)
        set->values.entries.push_back(
            kinetra::ValueConstant{binding.attribute, 0, kinetra::kIntValue, uint32_t(merged[binding].valueIndex)});
    for (const TransformBindingKey& key : set->transformBindings)
    {
        // Rebuilds a key that finds the existing entry; class, attribute and path are all that the
        // order compares for transforms.
        GenericBinding binding;
        binding.path = key.path;
        binding.attribute = key.attribute;
        binding.classID = kClassTransform;
        const MergeEntry& entry = merged[binding];
        kinetra::ValueConstant value{key.path, 0, kinetra::kNoValue, 0};
        if (entry.valueType != kinetra::kNoValue)
        {
            value.m_Type = entry.valueType;
            value.m_Index = uint32_t(entry.valueIndex);
        }
        set->values.entries.push_back(value);
    }

    // 9. Parameters driven by curves on the Animator.
    if (parameters != nullptr)
    {
        // One entry per parameter, -1 until a float binding on the Animator has the parameter's id
        // as its attribute. Without parameters the map stays empty.
        set->parameterMap.resize_initialized(parameters->entries.size(), -1);
        for (size_t i = 0; i < set->floatBindings.size(); ++i)
        {
            const GenericBinding& binding = set->floatBindings[i];
            if (binding.classID != kClassAnimator)
                continue;
            const int parameter = kinetra::IndexOfValueId(parameters, binding.attribute);
            if (parameter >= 0)
                set->parameterMap[size_t(parameter)] = merged[binding].valueIndex;
        }
    }

    // 10. The gravity weight value.
    const int gravity = kinetra::IndexOfValueId(&set->values, HashName("GravityWeight"));
    // Takes the index within the value's type, not its position in the description.
    set->gravityWeightIndex = gravity >= 0 ? int32_t(set->values.entries[size_t(gravity)].m_Index) : -1;
    return set;
}

ClipBindingSet* BuildClipBindingSetForClips(const dynamic_array<AnimationClip*>& clips)
{
    return BuildClipBindingSet(clips, 1, nullptr);
}

// Frees the set and its tables, but not the clips they point to.
void DestroyClipBindingSet(ClipBindingSet* set)
{
    KOVEX_DELETE(set, MemLabel::Animation);
}
