/*
 * Turns clip curves into humanoid transforms and poses, and keeps the table that gives each
 * humanoid slot its name and identifier. Reads go from a slot through m_IndexArray to a clip curve
 * index, which a small reader functor resolves against sampled curves, stored first and last frame
 * values, or a caller's array. The transform and pose helpers are templates over that reader, so
 * the slot layout and the fallbacks are the same for each source. InitMuscleCurveNames must run
 * before identifiers are looked up.
 */
#include "Runtime/Kinetra/Clip/ClipMuscleConstant.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Kinetra/Math/XformMath.h"

namespace kinetra
{
namespace
{
constexpr size_t kCurveNameSize = 128;

// Sorting by identifier moves entries away from their slot's position, so each entry carries its
// slot.
struct CurveNameId
{
    int32_t slot;
    uint32_t id;
};

struct MuscleCurveNameTable
{
    char names[kHumanoidCurveCount][kCurveNameSize];
    CurveNameId ids[kHumanoidCurveCount];
    bool built;
};

// Static storage starts zeroed: every name empty until the table is built.
MuscleCurveNameTable g_CurveNames;

// Appends with the bound of the field, its last byte kept NUL.
void AppendName(char* field, const char* piece)
{
    const size_t length = std::strlen(field);
    // `strncat` adds its own NUL after the characters it copies, so the limit leaves one byte for
    // it. With 120 characters present, at most 7 more fit and the NUL lands on byte 127.
    if (length + 1 < kCurveNameSize)
        std::strncat(field, piece, kCurveNameSize - 1 - length);
    field[kCurveNameSize - 1] = '\0';
}

const char* const kFixedNames[14] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                     "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                     "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
const int kGoalBones[kHumanGoalCount] = {kBoneLeftFoot, kBoneRightFoot, kBoneLeftHand, kBoneRightHand};

// Reads a float per clip curve through the index table; `fallback` for an
// unmapped slot.
template <class Read>
float SlotValue(const ClipMuscleConstant& constant, int slot, float fallback, const Read& read)
{
    // The slot must be within 0 to 154; it is not checked here. A negative entry means that no
    // clip curve feeds the slot.
    const int32_t index = constant.m_IndexArray[slot];
    return index >= 0 ? read(uint32_t(index)) : fallback;
}

template <class Read>
xform SevenSlotX(const ClipMuscleConstant& constant, int first, const Read& read)
{
    xform x;
    x.t = {SlotValue(constant, first, 0, read), SlotValue(constant, first + 1, 0, read),
           SlotValue(constant, first + 2, 0, read), 0};
    // The fallback of 1 for the last component makes a transform with no rotation curves the
    // identity (0, 0, 0, 1) instead of a zero-length quaternion, which has no direction to
    // normalise.
    x.q = QuatNormalize({SlotValue(constant, first + 3, 0, read), SlotValue(constant, first + 4, 0, read),
                         SlotValue(constant, first + 5, 0, read), SlotValue(constant, first + 6, 1, read)});
    return x;
}

// A reader of the first or last frame values; 0 past the array.
auto DeltaReader(const ClipMuscleConstant& constant, bool stop)
{
    // The constant is captured by reference, so the reader must not outlive it. The callers here
    // use the reader up within one expression.
    return [&constant, stop](uint32_t index)
    {
        if (index >= constant.m_ValueArrayDelta.count)
            return 0.0f;
        const ValueDelta& delta = constant.m_ValueArrayDelta[index];
        return stop ? delta.m_Stop : delta.m_Start;
    };
}

auto SampleReader(const ClipMuscleConstant& constant, ClipCache& cache, float time)
{
    // Each component is sampled by its own SampleClipCurve call. The shared cache keeps this
    // cheap: the first streamed read moves the stream to `time`, and the others find the time
    // unchanged and only evaluate their key.
    return [&constant, &cache, time](uint32_t index)
    {
        const Clip* clip = constant.m_Clip.Get();
        return clip != nullptr ? SampleClipCurve(*clip, time, cache, index) : 0.0f;
    };
}

template <class Read>
void PoseFromReader(const ClipMuscleConstant& constant, HumanPose& pose, const Read& read)
{
    pose.m_RootX = SevenSlotX(constant, kRootCurveSlot, read);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        // Goals take seven slots each, so goal 2 reads slots 28 to 34.
        const xform goal = SevenSlotX(constant, kGoalCurveSlot + 7 * g, read);
        // Translation and rotation are assigned separately because assigning the whole transform
        // would overwrite the goal's existing scale.
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    for (int i = 0; i < kBodyDoFCount; ++i)
        pose.m_DoFArray[i] = SlotValue(constant, kBodyMuscleCurveSlot + i, 0, read);
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = SlotValue(constant, kLeftHandCurveSlot + i, 0, read);
        pose.m_RightHandPose.m_DoFArray[i] = SlotValue(constant, kRightHandCurveSlot + i, 0, read);
    }
    for (int i = 0; i < kBodyTDoFCount; ++i)
    {
        // Three slots per entry: entry 3 reads slots 143, 144 and 145.
        const int first = kTDoFCurveSlot + 3 * i;
        pose.m_TDoFArray[i] = {SlotValue(constant, first, 0, read), SlotValue(constant, first + 1, 0, read),
                               SlotValue(constant, first + 2, 0, read), 0};
    }
}

bool AnyMapped(const ClipMuscleConstant& constant, int first)
{
    for (int i = first; i < first + 7; ++i)
        if (constant.m_IndexArray[i] != -1)
            return true;
    return false;
}
}

ClipMuscleConstant::ClipMuscleConstant()
{
    // -1 marks a slot as unmapped. Left at 0, each slot would read the clip's curve 0.
    for (int32_t& index : m_IndexArray)
        index = -1;
}

void InitMuscleCurveNames()
{
    MuscleCurveNameTable& table = g_CurveNames;
    if (table.built)
        return;
    // `slot` runs on through the groups below, so their order and sizes must agree with the
    // k...Slot constants in the header. Moving a group here would give its names to other slots.
    int slot = 0;
    for (const char* name : kFixedNames)
    {
        table.names[slot][0] = '\0';
        AppendName(table.names[slot++], name);
    }
    static const char* const kTranslation[3] = {".x", ".y", ".z"};
    static const char* const kRotation[4] = {".x", ".y", ".z", ".w"};
    // Each goal bone fills seven slots, T.x to T.z and then Q.x to Q.w, the order SevenSlotX
    // reads. The four bones take slots 14 to 41, in the goal order that SampleGoalX uses.
    for (int bone : kGoalBones)
    {
        for (const char* axis : kTranslation)
        {
            char* field = table.names[slot++];
            field[0] = '\0';
            AppendName(field, BoneName(bone));
            AppendName(field, "T");
            AppendName(field, axis);
        }
        for (const char* axis : kRotation)
        {
            char* field = table.names[slot++];
            field[0] = '\0';
            AppendName(field, BoneName(bone));
            AppendName(field, "Q");
            AppendName(field, axis);
        }
    }
    for (int muscle = 0; muscle < kBodyDoFCount; ++muscle)
    {
        table.names[slot][0] = '\0';
        AppendName(table.names[slot++], MuscleName(muscle));
    }
    // The whole left hand comes before the right. Within a hand the finger is the outer loop, so
    // one finger's kinds are neighbours: finger f, kind k of the left hand is slot 94 + f *
    // kFingerDoFKindCount + k.
    for (const char* prefix : {"LeftHand.", "RightHand."})
        for (int finger = 0; finger < kFingerCount; ++finger)
            for (int kind = 0; kind < kFingerDoFKindCount; ++kind)
            {
                char* field = table.names[slot++];
                field[0] = '\0';
                AppendName(field, prefix);
                AppendName(field, FingerName(finger));
                AppendName(field, ".");
                AppendName(field, FingerDoFName(kind));
            }
    for (int index = 0; index < kBodyTDoFCount; ++index)
        for (const char* axis : kTranslation)
        {
            char* field = table.names[slot++];
            field[0] = '\0';
            AppendName(field, BoneName(TDoFBone(index)));
            AppendName(field, "TDOF");
            AppendName(field, axis);
        }
    // The checksum covers the characters without the closing NUL, so an identifier matches only if
    // it was computed over the same bytes.
    for (int i = 0; i < kHumanoidCurveCount; ++i)
        table.ids[i] = {i, CRC32End(CRC32Update(CRC32Begin(), table.names[i], std::strlen(table.names[i])))};
    std::sort(table.ids, table.ids + kHumanoidCurveCount,
              [](const CurveNameId& a, const CurveNameId& b) { return a.id < b.id; });
    // Set last, because MuscleCurveIndexFromId takes it to mean that the identifiers are filled in
    // and sorted.
    table.built = true;
}

int32_t MuscleCurveIndexFromId(uint32_t id)
{
    const MuscleCurveNameTable& table = g_CurveNames;
    // Before the build the entries are all zero, so without this test an identifier of 0 would be
    // reported as slot 0.
    if (!table.built)
        return -1;
    for (const CurveNameId& entry : table.ids)
        if (entry.id == id)
            return entry.slot;
    return -1;
}

const char* MuscleCurveName(int32_t slot)
{
    return slot >= 0 && slot < kHumanoidCurveCount ? g_CurveNames.names[slot] : nullptr;
}

uint32_t ClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    return clip != nullptr ? GetClipCurveCount(*clip) : 0;
}

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return AnyMapped(constant, kMotionCurveSlot);
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return AnyMapped(constant, kRootCurveSlot);
}

xform SampleMotionX(const ClipMuscleConstant& constant, ClipCache& cache, float time)
{
    return SevenSlotX(constant, kMotionCurveSlot, SampleReader(constant, cache, time));
}

xform SampleRootX(const ClipMuscleConstant& constant, ClipCache& cache, float time)
{
    return SevenSlotX(constant, kRootCurveSlot, SampleReader(constant, cache, time));
}

xform SampleGoalX(const ClipMuscleConstant& constant, ClipCache& cache, int goal, float time)
{
    return SevenSlotX(constant, kGoalCurveSlot + 7 * goal, SampleReader(constant, cache, time));
}

xform MotionStartX(const ClipMuscleConstant& constant)
{
    // Reads the stored frame values, so it needs neither a cache nor the clip's curves, unlike
    // SampleMotionX.
    return SevenSlotX(constant, kMotionCurveSlot, DeltaReader(constant, false));
}

xform MotionStopX(const ClipMuscleConstant& constant)
{
    return SevenSlotX(constant, kMotionCurveSlot, DeltaReader(constant, true));
}

xform RootStartX(const ClipMuscleConstant& constant)
{
    return SevenSlotX(constant, kRootCurveSlot, DeltaReader(constant, false));
}

xform RootStopX(const ClipMuscleConstant& constant)
{
    return SevenSlotX(constant, kRootCurveSlot, DeltaReader(constant, true));
}

void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose)
{
    // Without a clip the count is 0, so `values` is never read and the pose gets the fallbacks.
    HumanPoseFromValues(constant, values, ClipCurveCount(constant), pose);
}

void HumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, uint32_t count, HumanPose& pose)
{
    PoseFromReader(constant, pose, [values, count](uint32_t index) { return index < count ? values[index] : 0.0f; });
}

void HumanPoseFromStartValues(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose)
{
    // The bound comes from the constant's own array, not from `deltas`, so the caller's array must
    // hold at least that many entries.
    const uint32_t count = constant.m_ValueArrayDelta.count;
    PoseFromReader(constant, pose,
                   [deltas, count](uint32_t index) { return index < count ? deltas[index].m_Start : 0.0f; });
}
}
