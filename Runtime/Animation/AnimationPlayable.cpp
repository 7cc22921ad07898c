/*
 * Implements the nodes of the animation graph and the output buffers they fill. The base class
 * forwards most operations to its inputs, so one call on the root reaches the whole tree. The
 * mixer evaluates its weighted inputs one after another into a scratch output, sums them and
 * normalises the sums at the end. The pose node replays an output it captured earlier. A tree is
 * bound before evaluation, which is when nodes allocate their buffers, and m_Bound records that
 * state until a release.
 */
#include "Runtime/Animation/AnimationPlayable.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Runtime/Animation/EvaluationScratch.h"
#include "Runtime/Kinetra/Human/HumanPose.h"

namespace
{
// A port that passed the mixer's filter, with its node already cast.
struct ActiveInput
{
    AnimationPlayable* node;
    float weight;
};

// Adds one input's motion, scaled by weight, to a running sum. The sum has to start with a zero
// rotation and is usable only after FinishMotion.
void AccumulateMotion(RootMotionRecord& output, const RootMotionRecord& input, float weight, bool human,
                      const kinetra::HumanPoseMask& mask)
{
    if (human)
        kinetra::AccumulateRootMotionFrame(output.human, input.human, false, true, mask, weight);
    output.linear += input.linear * weight;
    output.angular += input.angular * weight;
    output.bodyPosition += input.bodyPosition * weight;
    Quaternionf rotation = input.bodyRotation;
    const Quaternionf& sum = output.bodyRotation;
    // A quaternion and its negation are the same rotation, so the input is flipped to the side of
    // the sum. Without this, (0,0,0,1) and (0,0,0,-1) at weight 0.5 each would cancel to zero
    // instead of giving (0,0,0,1). For the first input the sum is zero, the dot product is 0 and
    // nothing is flipped.
    if (rotation.x * sum.x + rotation.y * sum.y + rotation.z * sum.z + rotation.w * sum.w < 0)
        rotation = Quaternionf(-rotation.x, -rotation.y, -rotation.z, -rotation.w);
    output.bodyRotation = Quaternionf(sum.x + weight * rotation.x, sum.y + weight * rotation.y,
                                      sum.z + weight * rotation.z, sum.w + weight * rotation.w);
    output.gravityWeight += input.gravityWeight * weight;
}

// Turns the sums of AccumulateMotion into a result. The velocities and body position stay plain
// weighted sums, so a total weight of 0.25 gives a quarter of the motion.
void FinishMotion(RootMotionRecord& output, float totalWeight, bool divideGravity, bool human,
                  const kinetra::HumanPoseMask& mask)
{
    if (human)
        kinetra::FinishRootMotionFrame(output.human, false, true, mask, &totalWeight);
    const float missing = std::clamp(1.0f - totalWeight, 0.0f, 1.0f);
    Quaternionf& q = output.bodyRotation;
    // Weight short of 1 is made up with the identity rotation. A half turn (0,1,0,0) at total
    // weight 0.25 becomes (0,0.25,0,0.75), about (0,0.32,0,0.95) once normalised. A total of 1 or
    // more adds nothing.
    q.w += missing;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Opposing rotations can sum to almost nothing; identity then avoids a division by zero.
    q = length > 1e-12f ? Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length) : Quaternionf(0, 0, 0, 1);
    // Makes the sum an average: gravity weights 1 and 0 at weights 0.5 and 0.25 sum to 0.5, and
    // 0.5 / 0.75 is about 0.67.
    if (divideGravity && totalWeight > 0)
        output.gravityWeight /= totalWeight;
}
} // namespace

void ResetRootMotion(RootMotionRecord& motion)
{
    motion = RootMotionRecord();
}

namespace
{
kinetra::HumanPose* NewHumanPose(kinetra::memory::Allocator& allocator)
{
    void* pose = allocator.Allocate(sizeof(kinetra::HumanPose), alignof(kinetra::HumanPose));
    // Null on a failed allocation, which AllocEvaluationOutput checks for.
    return pose != nullptr ? kinetra::InitHumanPose(new (pose) kinetra::HumanPose()) : nullptr;
}
}

EvaluationOutput* AllocEvaluationOutput(const kinetra::ValueArrayConstant& values, bool rootMotion,
                                        kinetra::memory::Allocator& allocator, bool humanPose, bool bodyPose)
{
    return AllocEvaluationOutput(kinetra::ShapeOfValueArrayConstant(values), rootMotion, allocator, humanPose,
                                 bodyPose);
}

// Yields a complete output or null, so callers need not test each part they asked for. A body pose
// is made only together with a human pose; bodyPose alone has no effect.
EvaluationOutput* AllocEvaluationOutput(const kinetra::ValueArrayShape& values, bool rootMotion,
                                        kinetra::memory::Allocator& allocator, bool humanPose, bool bodyPose)
{
    void* memory = allocator.Allocate(sizeof(EvaluationOutput), alignof(EvaluationOutput));
    if (memory == nullptr)
        return nullptr;
    auto* output = new (memory) EvaluationOutput();
    output->values = kinetra::AllocValueArray(values, allocator);
    output->mask = kinetra::AllocValueArrayMask(values, allocator);
    if (rootMotion)
        if (void* motion = allocator.Allocate(sizeof(RootMotionRecord), 16))
            output->motion = new (motion) RootMotionRecord();
    // Set before the poses are allocated, so that the failure path below also frees the one that
    // was obtained.
    output->ownsHumanPose = humanPose;
    if (humanPose)
    {
        output->humanPose = NewHumanPose(allocator);
        if (bodyPose)
            output->bodyPose = NewHumanPose(allocator);
    }
    if (output->values == nullptr || output->mask == nullptr || (rootMotion && output->motion == nullptr) ||
        (humanPose && output->humanPose == nullptr) || (humanPose && bodyPose && output->bodyPose == nullptr))
    {
        FreeEvaluationOutput(output, allocator);
        return nullptr;
    }
    return output;
}

// The allocator must be the one the output was made with. Null is accepted; the output's own block
// goes last because the pointers to its parts are read from it.
void FreeEvaluationOutput(EvaluationOutput* output, kinetra::memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    kinetra::FreeValueArray(output->values, allocator);
    kinetra::FreeValueArrayMask(output->mask, allocator);
    allocator.Deallocate(output->motion);
    if (output->ownsHumanPose)
    {
        allocator.Deallocate(output->humanPose);
        allocator.Deallocate(output->bodyPose);
    }
    allocator.Deallocate(output);
}

const kinetra::HumanPoseMask& HumanoidMaskOf(const AnimationEvaluationInput* input)
{
    // One shared mask for all callers; being static, it outlives the returned reference.
    static const kinetra::HumanPoseMask full = kinetra::FullHumanPoseMask();
    return input != nullptr && input->humanoidMask != nullptr ? *input->humanoidMask : full;
}

// Copies the parts that both sides have and skips the others. The humanoid mask limits only the
// two poses; null copies them whole.
void CopyEvaluationOutput(const EvaluationOutput& source, EvaluationOutput& destination, bool rootMotion,
                          const kinetra::HumanPoseMask* humanoidMask)
{
    if (source.values != nullptr && destination.values != nullptr)
        kinetra::CopyValueArray(*source.values, *destination.values);
    // Takes the destination first, whereas CopyValueArray above takes the source first.
    if (source.mask != nullptr && destination.mask != nullptr)
        kinetra::CopyValueArrayMask(*destination.mask, *source.mask);
    if (rootMotion && source.motion != nullptr && destination.motion != nullptr)
        *destination.motion = *source.motion;
    const std::pair<kinetra::HumanPose*, kinetra::HumanPose*> poses[] = {{source.humanPose, destination.humanPose},
                                                                         {source.bodyPose, destination.bodyPose}};
    for (const auto& [from, to] : poses)
    {
        if (from == nullptr || to == nullptr)
            continue;
        if (humanoidMask != nullptr)
            kinetra::CopyHumanPoseMasked(*to, *from, *humanoidMask);
        else
            kinetra::CopyHumanPose(*to, *from);
    }
}

// Marks every value as not written but leaves the values themselves in place, so what they hold
// afterwards means something only where the mask is set.
void ClearEvaluationOutput(EvaluationOutput& output, bool rootMotion)
{
    if (output.mask != nullptr)
        kinetra::FillValueArrayMask(*output.mask, false);
    if (rootMotion && output.motion != nullptr)
        ResetRootMotion(*output.motion);
    for (kinetra::HumanPose* pose : {output.humanPose, output.bodyPose})
        if (pose != nullptr)
            kinetra::ResetHumanPoseValues(*pose);
}

AnimationPlayable::AnimationPlayable() = default;

// Null when the port holds no playable node. The tree walks below rely on this to pass over empty
// ports.
AnimationPlayable* AnimationPlayable::GetAnimationInput(int port) const
{
    Playable* node = GetInput(port).playable;
    return IsPlayableNode(node) ? static_cast<AnimationPlayable*>(node) : nullptr;
}

void AnimationPlayable::ReleaseGCHandle()
{
    m_Bound = false;
    Playable::ReleaseGCHandle();
}

bool AnimationPlayable::SetInputConnection(Playable* source, int port)
{
    const bool done = Playable::SetInputConnection(source, port);
    // Set whether or not the connection succeeded. ConnectAnimationPlayables clears it again, so
    // links made through that function are not reported as changes.
    m_Changed = true;
    return done;
}

void AnimationPlayable::BindEvaluationMemory(const AnimationBindingConstant&)
{
    m_Bound = true;
}

// The base writes nothing, so the output stays as the caller prepared it.
void AnimationPlayable::Evaluate(const AnimationBindingConstant*, const AnimationEvaluationInput*, EvaluationOutput*) {}

void AnimationPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectAnimationClips(clips);
}

void AnimationPlayable::PrepareEvaluation(const AnimationBindingConstant* constant, EvaluationOutput* layerOutput)
{
    // Preparing acknowledges the change; HasChanged reports only what happens after this point.
    m_Changed = false;
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->PrepareEvaluation(constant, layerOutput);
}

void AnimationPlayable::GatherClipInfos(dynamic_array<AnimationClipInfo>& infos, float weight)
{
    // Weights multiply on the way down: a clip at 0.4 under an input at 0.5 is reported at 0.2 of
    // the weight given here.
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->GatherClipInfos(infos, weight * GetInput(i).weight);
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& list)
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CollectControllerPlayables(list);
}

void AnimationPlayable::CreateBehaviours(void* argument)
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->CreateBehaviours(argument);
}

void AnimationPlayable::DestroyBehaviours()
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->DestroyBehaviours();
}

void AnimationPlayable::ReleaseEvaluationMemory()
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->ReleaseEvaluationMemory();
}

void AnimationPlayable::RegisterAssetUsers(void* userList)
{
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            input->RegisterAssetUsers(userList);
}

bool AnimationPlayable::HasChanged() const
{
    bool changed = m_Changed;
    for (int i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* input = GetAnimationInput(i))
            changed = input->HasChanged() || changed;
    return changed;
}

// Destroys the whole subtree and then this node, which must not be touched after the call. All its
// nodes must come from the given allocator.
void AnimationPlayable::Teardown(kinetra::memory::Allocator& allocator)
{
    for (int i = GetInputCount() - 1; i >= 0; --i)
        if (AnimationPlayable* input = GetAnimationInput(i))
        {
            // Unlinks first, so that neither side is left pointing at a destroyed node.
            DisconnectAnimationPlayable(this, i);
            input->Teardown(allocator);
        }
    DestroySelf(allocator);
}

void AnimationPlayable::DestroySelf(kinetra::memory::Allocator& allocator)
{
    // The destructor is virtual, so the derived class's part runs too. Memory goes back to the
    // allocator because the node was not created with plain new.
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

bool ConnectAnimationPlayables(Playable* source, Playable* target, int sourceOutputPort, int targetInputPort)
{
    const bool connected = Playable::Connect(source, target, sourceOutputPort, targetInputPort);
    // Both casts give null for a null pointer or another kind of playable, which is then left
    // alone.
    if (auto* node = dynamic_cast<AnimationPlayable*>(source))
        node->ClearChanged();
    if (auto* node = dynamic_cast<AnimationPlayable*>(target))
        node->ClearChanged();
    return connected;
}

void DisconnectAnimationPlayable(AnimationPlayable* node, int inputPort)
{
    Playable::DisconnectInput(node, inputPort);
    node->ClearChanged();
}

// Inputs are released before the node itself; a null node ends the recursion.
void ReleaseAnimationTree(AnimationPlayable* node)
{
    if (node == nullptr)
        return;
    for (int i = 0; i < node->GetInputCount(); ++i)
        ReleaseAnimationTree(node->GetAnimationInput(i));
    node->ReleaseGCHandle();
}

void BindAnimationTree(AnimationPlayable* node, const AnimationBindingConstant& constant)
{
    if (node == nullptr)
        return;
    // The node binds before its inputs, the reverse of the release order.
    node->BindEvaluationMemory(constant);
    for (int i = 0; i < node->GetInputCount(); ++i)
        BindAnimationTree(node->GetAnimationInput(i), constant);
}

// Blends the active inputs into a weighted result. The output is first zeroed to serve as the sum,
// each input is evaluated into scratch and added, and the finishing calls then normalise by the
// weights collected.
void AnimationMixerPlayable::Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                                      EvaluationOutput* output)
{
    // Ports with a node and a positive weight, in port order; a small
    // array on the stack serves the usual few inputs.
    ActiveInput stackInputs[16];
    dynamic_array<ActiveInput> heapInputs(MemLabel::TempAlloc);
    ActiveInput* active = stackInputs;
    const int ports = GetInputCount();
    // 16 ports still fit on the stack; 17 move to the heap. The size is the port count, an upper
    // bound for the active inputs, and only the first count entries are read.
    if (ports > 16)
    {
        heapInputs.resize_uninitialized(size_t(ports));
        active = heapInputs.data();
    }
    int count = 0;
    for (int i = 0; i < ports; ++i)
    {
        const PlayablePort& port = GetInput(i);
        if (IsPlayableNode(port.playable) && port.weight > 0)
            active[count++] = ActiveInput{static_cast<AnimationPlayable*>(port.playable), port.weight};
    }
    const bool rootMotion = constant->rootMotion || constant->humanoid;
    // A single input at exactly full weight needs no blending and writes directly into the output.
    // A lone input at 0.3 takes the long way, so that its missing weight is accounted for.
    if (count == 1 && active[0].weight == 1.0f)
    {
        active[0].node->Evaluate(constant, input, output);
        return;
    }
    ClearEvaluationOutput(*output, rootMotion);
    // With nothing to blend, the cleared output is the result: no value is marked as written.
    if (count == 0 || constant->values == nullptr)
        return;

    const bool human = constant->humanoid && output->humanPose != nullptr;
    if (rootMotion && output->motion != nullptr)
    {
        *output->motion = RootMotionRecord();
        // The identity of a fresh record would count as an extra input in the sum; FinishMotion
        // adds identity only for missing weight.
        output->motion->bodyRotation = Quaternionf(0, 0, 0, 0);
        if (human)
            kinetra::ZeroRootMotionFrame(output->motion->human);
    }
    const bool body = human && output->bodyPose != nullptr;
    // The weight sums and the inputs' output live only through this
    // evaluation, in the thread's temporary memory.
    EvaluationScratch& memory = EvaluationScratch::OfThisThread();
    // An input may itself be a mixer, which opens its own scope on the same thread's memory while
    // this one is still open.
    EvaluationScratch::Scope scope(memory);
    // Shaped as the output, which is made for the constant's values: its
    // counts are read without walking the layout.
    const kinetra::ValueArrayShape shape = output->values != nullptr
                                               ? kinetra::ShapeOfValueArray(*output->values)
                                               : kinetra::ShapeOfValueArrayConstant(*constant->values);
    // Weights are kept per value, since inputs may write different sets of values; total below
    // counts every active input.
    kinetra::ValueArrayWeight* weights = kinetra::AllocValueArrayWeight(shape, memory);
    EvaluationOutput* scratch = AllocEvaluationOutput(shape, rootMotion, memory, human, body);
    if (weights == nullptr || scratch == nullptr)
    {
        kinetra::FreeValueArrayWeight(weights, memory);
        FreeEvaluationOutput(scratch, memory);
        return;
    }
    // The clear above left the poses at their reset state, while the sums must start from zero.
    if (human)
        kinetra::ZeroHumanPose(*output->humanPose);
    if (body)
        kinetra::ZeroHumanPose(*output->bodyPose);
    const kinetra::HumanPoseMask& humanoidMask = HumanoidMaskOf(input);
    float total = 0;
    for (int k = 0; k < count; ++k)
    {
        const float w = active[k].weight;
        total += w;
        // The scratch is reused, so the flags and poses of the previous input must go before the
        // next one writes.
        ClearEvaluationOutput(*scratch, rootMotion);
        active[k].node->Evaluate(constant, input, scratch);
        kinetra::AccumulateValueArray(*output->values, *weights, *output->mask, *scratch->values, *scratch->mask, w);
        if (rootMotion && output->motion != nullptr && scratch->motion != nullptr)
            AccumulateMotion(*output->motion, *scratch->motion, w, human, humanoidMask);
        if (human)
            kinetra::AccumulateHumanPose(*output->humanPose, *scratch->humanPose, w);
        if (body)
            kinetra::AccumulateHumanPose(*output->bodyPose, *scratch->bodyPose, w);
    }
    if (human)
        kinetra::FinishHumanPoseBlend(*output->humanPose, total);
    if (body)
        kinetra::FinishHumanPoseBlend(*output->bodyPose, total);
    kinetra::FinishValueArrayBlend(*output->values, *output->mask, *weights, constant->defaultValues);
    // The gravity weight is an average wherever the root is evaluated: with
    // root motion, or when the humanoid mask has the root.
    if (rootMotion && output->motion != nullptr)
        FinishMotion(*output->motion, total, constant->rootMotion || humanoidMask.Test(kinetra::kMaskRoot), human,
                     humanoidMask);
    // Freed through the same scratch memory they came from, while the scope is still open.
    kinetra::FreeValueArrayWeight(weights, memory);
    FreeEvaluationOutput(scratch, memory);
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    FreeEvaluationOutput(m_Pose, m_Allocator);
}

void AnimationPosePlayable::BindEvaluationMemory(const AnimationBindingConstant& constant)
{
    // The m_Bound test keeps a second bind from overwriting the pointer, which would leak the pose
    // and lose what was captured.
    if (!m_Bound && constant.values != nullptr)
        m_Pose = AllocEvaluationOutput(*constant.values, constant.rootMotion || constant.humanoid, m_Allocator,
                                       constant.humanoid, NeedsBodyPose(constant));
    m_Bound = true;
}

void AnimationPosePlayable::Evaluate(const AnimationBindingConstant* constant, const AnimationEvaluationInput* input,
                                     EvaluationOutput* output)
{
    // Without a pose the output is left untouched. The input's mask restricts the human parts
    // only.
    if (m_Pose != nullptr)
        CopyEvaluationOutput(*m_Pose, *output, constant->rootMotion || constant->humanoid, &HumanoidMaskOf(input));
}

void AnimationPosePlayable::PrepareEvaluation(const AnimationBindingConstant* constant, EvaluationOutput* layerOutput)
{
    // A capture request is served once and dropped even if there was nothing to copy from or into.
    // The copy is unmasked, as the mask is applied on replay in Evaluate.
    if (m_Capture)
    {
        if (m_Pose != nullptr && layerOutput != nullptr)
            CopyEvaluationOutput(*layerOutput, *m_Pose, constant->rootMotion || constant->humanoid);
        m_Capture = false;
    }
    AnimationPlayable::PrepareEvaluation(constant, layerOutput);
}

void AnimationPosePlayable::ReleaseGCHandle()
{
    if (m_Bound)
    {
        FreeEvaluationOutput(m_Pose, m_Allocator);
        // The destructor frees m_Pose again, so the pointer must not be left dangling.
        m_Pose = nullptr;
    }
    AnimationPlayable::ReleaseGCHandle();
}

void AnimationPosePlayable::ReleaseEvaluationMemory()
{
    // Tested before the flag is cleared below; the base call then goes on to the inputs.
    if (m_Bound)
    {
        FreeEvaluationOutput(m_Pose, m_Allocator);
        m_Pose = nullptr;
    }
    m_Bound = false;
    AnimationPlayable::ReleaseEvaluationMemory();
}
