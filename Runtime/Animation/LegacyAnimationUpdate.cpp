// The legacy component's per-frame step: states advanced and faded, finished
// copies deleted, queued states started, then every bound target blended by
// layer and weight.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/LegacyAnimation.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Cut-off shared by state weights, blended shares and the weight total. The tests use "greater
// than", so a weight of exactly 1e-4 counts as nothing.
constexpr float kMinimumWeight = 1e-4f;
// Tied to the width of the binding masks, which are handled as uint32_t: active state m owns bit
// 1u << m, so m may not go past 31. A higher limit needs wider masks in UpdateActiveStates and
// BlendBindings too.
constexpr size_t kMaximumActiveStates = 32;

// A blended position or scale written to its transform.
void WriteVectorBinding(const LegacyBoundCurve& bound, const Vector3f& value)
{
    // The cast is unchecked: a binding of kind position, rotation or scale must have a Transform
    // as its targetObject.
    auto* transform = static_cast<Transform*>(bound.targetObject);
    if (bound.kind == LegacyBoundCurve::kPosition)
    {
        transform->SetLocalPositionDeferred(value);
        return;
    }
    transform->SetLocalScaleDeferred(value);
    // Done for scale only; the position branch has returned by now.
    transform->RecalculateScaleKind();
}

// A blended rotation written normalised (the identity for a sum near zero).
void WriteRotationBinding(const LegacyBoundCurve& bound, const Quaternionf& sum)
{
    // A weighted sum of unit quaternions is in general shorter than 1, so it is divided by its
    // length. The 1e-5 limit keeps a near-zero sum from being divided by almost nothing.
    const float length = Magnitude(sum);
    static_cast<Transform*>(bound.targetObject)
        ->SetLocalRotationDeferred(length < 1e-5f ? Quaternionf(0, 0, 0, 1) : sum / length);
}

// Decides which states feed the blend. A state whose blend mode is not 0 is left out here even at
// full weight, although UpdateAnimation still counts it as a reason to sample.
bool Contributes(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kMinimumWeight &&
           state.GetBlendMode() == 0;
}

// Weights of the states contributing to one binding, in sorted order: higher
// layers take theirs first, a layer over 1 is scaled to 1, the rest is
// normalised so nothing blends towards an unanimated rest pose.
void ComputeLayerWeights(const std::vector<AnimationState*>& states, std::vector<float>& weights)
{
    // Needs the states grouped by layer, highest first, as SortStates leaves them. With weight 0.6
    // on layer 1 and weight 1 on layer 0, the upper state gets 0.6 and leaves 0.4, which the lower
    // one takes whole. An empty list gives empty weights.
    weights.resize(states.size());
    float remaining = 1;
    float total = 0;
    for (size_t begin = 0; begin < states.size();)
    {
        size_t end = begin;
        float sum = 0;
        while (end < states.size() && states[end]->GetLayer() == states[begin]->GetLayer())
            sum += states[end++]->GetWeight();
        // Scaling happens only when the layer's sum exceeds 1: two states of weight 1 give a scale
        // of 0.5 and end at 0.5 each, while a single state of 0.25 keeps 0.25 at this stage.
        const float scale = remaining / std::max(1.0f, sum);
        // A layer whose sum is 1 or more leaves nothing for those below. Without the clamp, a sum
        // of 2 would leave -1 and turn the lower layers' weights negative.
        remaining = std::max(0.0f, remaining * (1 - sum));
        for (size_t i = begin; i < end; ++i)
        {
            weights[i] = states[i]->GetWeight() * scale;
            total += weights[i];
        }
        begin = end;
    }
    // A lone state at 0.25 becomes 0.25 / 0.25 = 1, so it writes its full pose while fading in. A
    // total at or below the cut-off yields zeros instead of a division by almost nothing.
    for (float& weight : weights)
        weight = total > kMinimumWeight ? weight / total : 0;
}
}

void Animation::UpdateAnimation(double time)
{
    // States whose update reports a stop this frame and which are not about to be deleted. They
    // still take part in one last sample below.
    std::vector<AnimationState*> stopped;
    bool needSample = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // The order of the conditions matters: the destroy flag is read after the update, so a
        // flag raised during that call is seen.
        if (state->IsEnabled() && state->UpdateAnimationState(time, this) &&
            !state->Has(AnimationState::kDestroyPending))
            stopped.push_back(state);
        // Tested after the update, which may have changed the weight or switched the state off.
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kMinimumWeight)
            needSample = true;
        m_DirtyFlags |= uint32_t(state->TakeDirtyFlags());
        if (state->Has(AnimationState::kDestroyPending))
        {
            // The entry is nulled before the delete because the pointers left in this list are
            // dereferenced after the loop.
            std::replace(stopped.begin(), stopped.end(), state, static_cast<AnimationState*>(nullptr));
            delete state;
            m_States.erase(m_States.begin() + std::ptrdiff_t(i));
            // The active list may still hold the deleted pointer. Comparing pointers would not
            // notice a new state allocated at the same address, so the count is zeroed to force
            // UpdateActiveStates to rebuild its masks.
            m_ActiveCount = 0;
            m_DirtyFlags |= kStatesUnsorted;
            // The next state has moved into slot i, so the index must not advance.
            continue;
        }
        ++i;
    }
    stopped.erase(std::remove(stopped.begin(), stopped.end(), nullptr), stopped.end());
    // Runs after the states have been stepped, so the remaining times are measured from this
    // frame's times. It sets needSample when it starts a queued state and never clears it.
    ProcessQueue(needSample);
    if (!stopped.empty())
    {
        // Every stopped state is saved before the single SampleInternal call and restored after
        // it. The sample is forced even when nothing else is active, so the last frame of a
        // finished clip still reaches its targets.
        for (AnimationState* state : stopped)
            state->SaveForFinalSample();
        needSample = true;
    }
    // Dirty flags gathered above stay in m_DirtyFlags until a later frame samples.
    if (!needSample)
        return;
    SampleInternal();
    for (AnimationState* state : stopped)
        state->RestoreAfterFinalSample();
}

// Starts a queued entry once its fade is at least as long as what is left on its layer, so the
// fade can cover the end of the old clip. With a stop time of 2.0 and a time of 1.75, 0.25 is
// left: a fade of 0.3 starts now, one of 0.2 waits.
void Animation::ProcessQueue(bool& needSample)
{
    // Starting the maximum at minus infinity lets a state already past its stop time report a
    // negative remainder, which a start value of 0 would hide.
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    std::vector<std::pair<int32_t, float>> remainingByLayer;
    // Gives the longest time left among a layer's enabled states, worked out once per layer and
    // then kept in remainingByLayer.
    auto remainingOf = [&](int32_t layer)
    {
        for (const auto& entry : remainingByLayer)
            if (entry.first == layer)
                return entry.second;
        float remaining = kNone;
        bool any = false;
        for (AnimationState* state : m_States)
        {
            if (!state->IsEnabled() || state->GetLayer() != layer)
                continue;
            any = true;
            if (state->GetWrapMode() >= kWrapModeLoop)
            {
                // Wrap modes from kWrapModeLoop upwards count as never ending, so an entry with a
                // finite fade waits until that state is disabled.
                remaining = std::numeric_limits<float>::infinity();
                break;
            }
            remaining = std::max(remaining, state->GetClipStopTime() - float(state->GetTime()));
        }
        // An idle layer has nothing to wait for: with 0 left, even an entry with a fade of 0
        // starts at once.
        if (!any)
            remaining = 0;
        remainingByLayer.emplace_back(layer, remaining);
        return remaining;
    };
    for (size_t i = 0; i < m_Queue.size();)
    {
        // Copied rather than referenced, because the entry is erased from the queue before its
        // fields are used.
        const QueuedAnimation entry = m_Queue[i];
        const int32_t layer = entry.state->GetLayer();
        if (entry.fadeLength >= remainingOf(layer))
        {
            m_Queue.erase(m_Queue.begin() + std::ptrdiff_t(i));
            CrossFadeState(*entry.state, entry.playMode, false, entry.fadeLength);
            needSample = true;
            // The cross-fade changes what plays on this layer, so its kept time is dropped. A
            // second entry queued for the same layer is then measured against the state just
            // started instead of starting along with it.
            remainingByLayer.erase(std::remove_if(remainingByLayer.begin(), remainingByLayer.end(),
                                                  [&](const auto& held) { return held.first == layer; }),
                                   remainingByLayer.end());
            continue;
        }
        ++i;
    }
}

void Animation::SortStates()
{
    // ComputeLayerWeights relies on higher layers coming first and equal layers being adjacent.
    // Names break ties because the blend depends on order: the first rotation summed decides the
    // sign the later ones are matched to.
    std::sort(m_States.begin(), m_States.end(),
              [](const AnimationState* a, const AnimationState* b)
              {
                  if (a->GetLayer() != b->GetLayer())
                      return a->GetLayer() > b->GetLayer();
                  return a->GetName() > b->GetName();
              });
}

void Animation::SampleInternal()
{
    // Targets can only have gone if an object left the instance-ID map
    // since the last check.
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    // Bindings are checked first, then rebuilt, then the states sorted, and only then is anything
    // written, since Blend writes through the raw pointers held in the bindings.
    if (removals != m_BindingsCheckedAtRemovals)
    {
        for (const LegacyBoundCurve& bound : m_BoundCurves)
        {
            // Comparing the pointer as well as looking up the ID also catches a different object
            // now living under the same ID.
            if (FindInstanceIDInMap(bound.instanceID) != bound.targetObject)
            {
                // The loop has to end here, because the call may change the very list being
                // walked.
                ClearBindings();
                break;
            }
        }
        m_BindingsCheckedAtRemovals = removals;
    }
    if ((m_DirtyFlags & kBindingsDirty) != 0)
        RebuildBindings();
    if ((m_DirtyFlags & kStatesUnsorted) != 0)
    {
        SortStates();
        // Bit positions in the masks follow the sorted order. A count of 0 differs from the next
        // non-empty active list, so the masks are built again.
        m_ActiveCount = 0;
        m_DirtyFlags &= ~uint32_t(kStatesUnsorted);
    }
    if (m_BoundCurves.empty())
        return;
    Blend();
    // Transforms are notified after the whole blend, so a listener sees the finished pose rather
    // than a position whose rotation is still to come.
    const uint32_t mask = m_ChannelMask | (m_AnimatePhysics ? 16u : 0u);
    for (Transform* transform : m_AnimatedTransforms)
        transform->SendTransformChanged(mask);
}

// Lists the contributing states in sorted order and, if the list differs from last time, records
// which of them feed each binding. False means the list did not fit; its entries are then half
// rewritten, so the caller must zero m_ActiveCount.
bool Animation::UpdateActiveStates()
{
    size_t count = 0;
    bool changed = false;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        // A full list with states left to look at does not fit, whether
        // those states are active or not.
        if (count == kMaximumActiveStates)
            return false;
        AnimationState* state = m_States[i];
        if (!Contributes(*state))
            continue;
        // Entries beyond the old count may be stale, but they are only compared here, never
        // dereferenced.
        changed = changed || m_ActiveStates[count] != state;
        m_ActiveStates[count++] = state;
    }
    // Same states in the same order: the masks from the earlier call still hold, which keeps
    // steady playback cheap.
    if (!changed && count == m_ActiveCount)
        return true;
    m_ActiveCount = count;
    // Bit m of mask k says that active state m has a curve for binding k. If states 0 and 2 of
    // three have one, the mask is 5.
    m_BindingMasks.assign(m_BoundCurves.size(), 0);
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
        for (size_t m = 0; m < count; ++m)
        {
            const AnimationCurveSlots* slots = m_ActiveStates[m]->GetCurveSlots();
            // A state's slot list may be shorter than the binding list, and a null slot means that
            // its clip does not animate the binding.
            if (slots != nullptr && k < slots->size() && (*slots)[k] != nullptr)
                m_BindingMasks[k] |= 1u << m;
        }
    return true;
}

void Animation::Blend()
{
    // Holds the component whose fields were written last and which has not been notified yet.
    // BlendBinding notifies it when another owner follows, so the last owner is left for this
    // method to notify.
    m_FieldOwnerWritten = nullptr;
    BlendBindings();
    if (m_FieldOwnerWritten != nullptr)
        m_FieldOwnerWritten->AwakeAfterLoad(0);
    m_FieldOwnerWritten = nullptr;
}

void Animation::BlendBindings()
{
    std::vector<AnimationState*>& contributing = m_ScratchStates;
    std::vector<float>& weights = m_ScratchWeights;
    if (UpdateActiveStates())
    {
        if (m_ActiveCount == 1 && BlendSoleStateAtFullWeight())
            return;
        // The active-state path: weights change only where the set of
        // states feeding a binding does.
        uint32_t weightsMask = 0;
        // Needed because 0 is also a real mask, so weightsMask alone cannot tell "nothing computed
        // yet" from "computed for no states".
        bool weightsValid = false;
        // Neighbouring bindings with equal masks share one weight calculation: masks 3, 3, 1 cost
        // two. With no active state the loop does not run, and the targets keep their last values.
        for (size_t k = 0; k < m_BoundCurves.size() && m_ActiveCount != 0; ++k)
        {
            const uint32_t mask = m_BindingMasks[k];
            if (!weightsValid || mask != weightsMask)
            {
                contributing.clear();
                for (size_t m = 0; m < m_ActiveCount; ++m)
                    if ((mask >> m) & 1u)
                        contributing.push_back(m_ActiveStates[m]);
                ComputeLayerWeights(contributing, weights);
                weightsMask = mask;
                weightsValid = true;
            }
            if (mask != 0)
                BlendBinding(m_BoundCurves[k], k, contributing, weights, false);
        }
        return;
    }
    // The general path, past the fixed active list: states whose share is
    // negligible are left out. The stored list is no longer trusted.
    m_ActiveCount = 0;
    // Walks m_States itself, which is already sorted, so the layer order that ComputeLayerWeights
    // needs holds here too. Without masks, states and weights are worked out afresh for every
    // binding.
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        contributing.clear();
        for (AnimationState* state : m_States)
            if (Contributes(*state) && state->GetCurveSlots() != nullptr && k < state->GetCurveSlots()->size() &&
                (*state->GetCurveSlots())[k] != nullptr)
                contributing.push_back(state);
        if (contributing.empty())
            continue;
        ComputeLayerWeights(contributing, weights);
        BlendBinding(m_BoundCurves[k], k, contributing, weights, true);
    }
}

bool Animation::BlendSoleStateAtFullWeight()
{
    // One clip playing alone: every binding it feeds takes its sample as it
    // is, so the per-binding mask checks and calls are left out of the loop.
    std::vector<AnimationState*>& contributing = m_ScratchStates;
    std::vector<float>& weights = m_ScratchWeights;
    // Also serves the float kinds below, which go through BlendBinding and need the list and the
    // weight.
    contributing.assign(1, m_ActiveStates[0]);
    ComputeLayerWeights(contributing, weights);
    // The exact comparison works because a lone state's weight is divided by itself, which gives
    // exactly 1. On false nothing has been written yet, so the caller can carry on with the
    // weighted loop.
    if (weights[0] != 1.0f)
        return false;
    const AnimationState& state = *m_ActiveStates[0];
    const float time = state.GetWrappedTime();
    const void* const* curves = state.GetCurveSlots()->data();
    // Every sample first, then every write: the curve evaluations of
    // different bindings overlap in the processor instead of each waiting
    // behind the previous binding's normalisation and transform write.
    std::vector<Quaternionf>& samples = m_ScratchSamples;
    // Old samples may remain in skipped slots. The second loop reads a sample only for the kinds
    // that the first loop filled.
    samples.resize(m_BoundCurves.size());
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        // A zero mask means that the state has no curve here, and k may even lie past the end of
        // its slots, so curves[k] must not be read.
        if (m_BindingMasks[k] == 0)
            continue;
        const uint32_t kind = m_BoundCurves[k].kind;
        if (kind == LegacyBoundCurve::kRotation)
            samples[k] = static_cast<const AnimationCurveQuaternion*>(curves[k])->Evaluate(time);
        else if (kind == LegacyBoundCurve::kPosition || kind == LegacyBoundCurve::kScale)
        {
            const Vector3f v = static_cast<const AnimationCurveVector3*>(curves[k])->Evaluate(time);
            // Vectors travel in x, y and z of a quaternion so that one scratch array serves the
            // three transform kinds.
            samples[k] = Quaternionf(v.x, v.y, v.z, 0);
        }
    }
    for (size_t k = 0; k < m_BoundCurves.size(); ++k)
    {
        if (m_BindingMasks[k] == 0)
            continue;
        const LegacyBoundCurve& bound = m_BoundCurves[k];
        const Quaternionf& sample = samples[k];
        // The sums start from zero as in the weighted loop, so the values
        // written are the same.
        if (bound.kind == LegacyBoundCurve::kRotation)
            WriteRotationBinding(bound, Quaternionf(0, 0, 0, 0) + sample);
        else if (bound.kind == LegacyBoundCurve::kPosition || bound.kind == LegacyBoundCurve::kScale)
            WriteVectorBinding(bound, Vector3f(0, 0, 0) + Vector3f(sample.x, sample.y, sample.z));
        else
            BlendBinding(bound, k, contributing, weights, false);
    }
    return true;
}

void Animation::BlendBinding(const LegacyBoundCurve& bound, size_t k, const std::vector<AnimationState*>& contributing,
                             const std::vector<float>& weights, bool dropTinyShares)
{
    // One state at full weight, the usual case of a single clip playing:
    // its sample written without the weighted sum's loop. The sum is still
    // started from zero, so the values stay those of the loop below.
    if (contributing.size() == 1 && weights[0] == 1.0f && bound.kind >= LegacyBoundCurve::kPosition &&
        bound.kind <= LegacyBoundCurve::kScale)
    {
        // Reached for the three transform kinds, which the range test expects to lie between
        // kPosition and kScale in the enum. Starting from zero turns a sampled -0 into +0, just as
        // the loop would.
        const AnimationState& state = *contributing[0];
        const void* curve = (*state.GetCurveSlots())[k];
        if (bound.kind == LegacyBoundCurve::kRotation)
        {
            WriteRotationBinding(
                bound, Quaternionf(0, 0, 0, 0) +
                           static_cast<const AnimationCurveQuaternion*>(curve)->Evaluate(state.GetWrappedTime()));
            return;
        }
        WriteVectorBinding(bound, Vector3f(0, 0, 0) + static_cast<const AnimationCurveVector3*>(curve)->Evaluate(
                                                          state.GetWrappedTime()));
        return;
    }
    // A dropped share is not spread over the others: shares of 0.99995 and 0.00005 leave a sum of
    // 0.99995 of the first sample.
    auto takesPart = [&](size_t i) { return !dropTinyShares || weights[i] > kMinimumWeight; };
    // Stays false when no state takes part; the target then keeps its value instead of being set
    // to zero.
    bool wrote = false;
    switch (bound.kind)
    {
    case LegacyBoundCurve::kPosition:
    case LegacyBoundCurve::kScale:
    {
        Vector3f sum(0, 0, 0);
        for (size_t i = 0; i < contributing.size(); ++i)
        {
            if (!takesPart(i))
                continue;
            const auto* curve = static_cast<const AnimationCurveVector3*>((*contributing[i]->GetCurveSlots())[k]);
            sum = sum + curve->Evaluate(contributing[i]->GetWrappedTime()) * weights[i];
            wrote = true;
        }
        if (wrote)
            WriteVectorBinding(bound, sum);
        break;
    }
    case LegacyBoundCurve::kRotation:
    {
        Quaternionf sum(0, 0, 0, 0);
        for (size_t i = 0; i < contributing.size(); ++i)
        {
            if (!takesPart(i))
                continue;
            const auto* curve = static_cast<const AnimationCurveQuaternion*>((*contributing[i]->GetCurveSlots())[k]);
            Quaternionf q = curve->Evaluate(contributing[i]->GetWrappedTime());
            // q and -q are the same rotation, so signs are aligned before adding. Equal parts of
            // (1, 0, 0, 0) and (-1, 0, 0, 0) would otherwise cancel, and the identity would be
            // written instead of a half turn. The first sample meets a zero sum and is never
            // flipped.
            if (Dot(q, sum) < 0)
                q = -q;
            sum = sum + q * weights[i];
            wrote = true;
        }
        if (wrote)
            WriteRotationBinding(bound, sum);
        break;
    }
    case LegacyBoundCurve::kFloatField:
    case LegacyBoundCurve::kBoolField:
    case LegacyBoundCurve::kGameObjectActive:
    case LegacyBoundCurve::kMaterialFloat:
    case LegacyBoundCurve::kMaterialVectorComponent:
    case LegacyBoundCurve::kMaterialScaleOffsetComponent:
    {
        // Flags are blended as numbers as well and become true or false only in WriteFloatBinding:
        // 1 at weight 0.3 with 0 at weight 0.7 gives 0.3, which is true.
        float sum = 0;
        for (size_t i = 0; i < contributing.size(); ++i)
        {
            if (!takesPart(i))
                continue;
            const auto* curve = static_cast<const AnimationCurve*>((*contributing[i]->GetCurveSlots())[k]);
            sum += curve->EvaluateClamp(contributing[i]->GetWrappedTime()) * weights[i];
            wrote = true;
        }
        if (!wrote)
            break;
        // For fields of A, A, B in this order, A is notified once, just before B's first write,
        // and B at the end of Blend. An order of A, B, A notifies A twice.
        if (bound.kind == LegacyBoundCurve::kFloatField || bound.kind == LegacyBoundCurve::kBoolField)
        {
            // Consecutive fields of one component make one notification.
            if (m_FieldOwnerWritten != nullptr && m_FieldOwnerWritten != bound.targetObject)
                m_FieldOwnerWritten->AwakeAfterLoad(0);
            m_FieldOwnerWritten = bound.targetObject;
        }
        WriteFloatBinding(bound, sum);
        break;
    }
    default:
        break;
    }
}

// Writes one blended number to its target and returns false when nothing was written; BlendBinding
// ignores the result.
bool Animation::WriteFloatBinding(const LegacyBoundCurve& bound, float value)
{
    // The dead band absorbs rounding left by a blend: 0.0005 is false, 0.3 and -0.5 are true, and
    // a NaN is false because both comparisons fail.
    const bool isTrue = value > 0.001f || value < -0.001f;
    switch (bound.kind)
    {
    // Fields are written through a raw address into the component, so the component learns of it
    // only through the notification that BlendBinding and Blend send.
    case LegacyBoundCurve::kFloatField:
        *static_cast<float*>(bound.target) = value;
        return true;
    case LegacyBoundCurve::kBoolField:
        *static_cast<uint8_t*>(bound.target) = isTrue ? 1 : 0;
        return true;
    case LegacyBoundCurve::kGameObjectActive:
        static_cast<Kovex::GameObject*>(bound.targetObject)->SetActive(isTrue);
        return true;
    case LegacyBoundCurve::kMaterialFloat:
    case LegacyBoundCurve::kMaterialVectorComponent:
    case LegacyBoundCurve::kMaterialScaleOffsetComponent:
    {
        // The renderer's own copy: the shared material stays as loaded.
        auto* renderer = static_cast<Renderer*>(bound.targetObject);
        // Checked on every write, since the renderer's material count can change after the binding
        // was made.
        if (bound.materialIndex < 0 || bound.materialIndex >= renderer->GetMaterialCount())
            return false;
        Kovex::Material* material = renderer->GetAndInstantiateMaterial(bound.materialIndex);
        if (material == nullptr)
            return false;
        const FastPropertyName name(bound.propertyID);
        if (bound.kind == LegacyBoundCurve::kMaterialFloat)
            material->SetFloat(name, value);
        else if (bound.kind == LegacyBoundCurve::kMaterialVectorComponent)
            material->SetColorIndexed(name, bound.component, value);
        else
            material->SetTextureScaleAndOffsetIndexed(name, bound.component, value);
        return true;
    }
    default:
        return false;
    }
}
