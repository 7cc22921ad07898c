// Feeds arbitrary bytes to the reader of the core's relocatable blobs, then
// uses whatever it accepts: a clip is sampled forward, backward and curve by
// curve; a controller gets its memory and workspace and steps every state
// machine for a few frames with all parameters set; a saved controller
// memory is restored into a small sample controller and stepped the same
// way; a value layout is read as it is; an avatar constant gets the
// records of an Animator evaluating it and two frames of its evaluation. Offsets, counts and
// indices come from the data: they must end as reported errors, never as a
// read outside the block, a crash, a hang or a huge allocation.
//
// Input: byte 0 picks the record (bits 0-1: clip, controller, controller
// memory, value layout; bit 0 of byte 1 set: an avatar constant instead)
// and the byte order (bit 2: the other one), bytes 2-3 a 16-bit offset at
// which the blob starts inside the rest.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Kinetra/Avatar/AvatarEvaluation.h"
#include "Runtime/Kinetra/Avatar/AvatarRecords.h"
#include "Runtime/Kinetra/Blob/BlobReader.h"
#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Kinetra/StateMachine/StateMachine.h"
#include "fuzz/support/StoredObjectFuzz.h"
#include "Runtime/Kinetra/Blob/BlobBuilder.h"
#include "tests/support/Kinetra/KinetraRecords.h"
#include "tests/support/Kinetra/SampleController.h"

using namespace kinetra;

namespace
{
void SampleClip(const Clip& clip, memory::Allocator& allocator)
{
    ClipCache* cache = AllocClipCache(clip, GetClipCurveCount(clip), allocator);
    ClipSampleBuffer* buffer = AllocClipSampleBuffer(clip, allocator);
    if (cache != nullptr && buffer != nullptr)
    {
        for (float t : {0.0f, 0.5f, 1.0f, 1e9f, 0.25f, -1.0f})
            SampleClipCurves(clip, t, *cache, *buffer);
        const uint32_t curves = std::min<uint32_t>(GetClipCurveCount(clip), 64);
        for (uint32_t i = 0; i < curves; ++i)
            SampleClipCurve(clip, 0.75f, *cache, i);
    }
    FreeClipCache(cache, allocator);
    FreeClipSampleBuffer(buffer, allocator);
}

// Steps every machine of the controller for a few frames with `memory`,
// its parameters set to ones and small steps.
void StepMachines(const ControllerConstant& controller, ControllerMemory& memory, memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = AllocControllerWorkspace(controller, allocator);
    if (workspace != nullptr && memory.m_Values.Get() != nullptr)
    {
        ValueArray& values = *memory.m_Values.Get();
        for (uint32_t i = 0; i < values.m_BoolCount; ++i)
            values.m_BoolValues.Get()[i] = 1;
        for (uint32_t i = 0; i < values.m_FloatCount; ++i)
            values.m_FloatValues.Get()[i] = float(i) * 0.37f - 0.5f;
        kinetra_test::RecordingGraph graph;
        std::vector<float> weights(workspace->motionSetWeightCount, 1.0f);
        const StateClip clips[2] = {{&clips, 1, 1.0f, true}, {&clips, 2, 0.5f, false}};
        LayerJumpRequest request;
        for (uint32_t m = 0; m < workspace->stateMachineCount; ++m)
        {
            StateMachineOutput& output = *workspace->outputs[m];
            for (uint32_t s = 0; s < output.motionSetCount; ++s)
                output.machinePlayables[s] = graph.CreateMachinePlayable();
        }
        const uint32_t machines = std::min(workspace->stateMachineCount, memory.m_StateMachineMemory.count);
        for (int frame = 0; frame < 8; ++frame)
            for (uint32_t m = 0; m < machines; ++m)
            {
                StateMachineInput input;
                input.deltaTime = 0.3f;
                input.clips = clips;
                input.clipCount = 2;
                input.values = &values;
                input.motionSetWeights = weights.data();
                input.jumpRequest = &request;
                input.firstEval = frame == 0 ? 1 : 2;
                input.graph = &graph;
                StepLayerStateMachine(*controller.m_StateMachineArray[m].Get(), input, *workspace->outputs[m],
                                      *memory.m_StateMachineMemory[m].Get(), *workspace->workspaces[m]);
                ClearConsumedTriggers(*workspace, values);
            }
    }
    FreeControllerWorkspace(workspace, allocator);
}

void StepController(const ControllerConstant& controller, memory::Allocator& allocator)
{
    if (ControllerMemory* memory = AllocControllerMemory(controller, allocator))
    {
        StepMachines(controller, *memory, allocator);
        FreeControllerMemory(memory, allocator);
    }
}

// The controller a restored memory is stepped with, built once.
const ControllerConstant* SampleController()
{
    static dynamic_array<uint8_t> blob;
    static const ControllerConstant* controller = []
    {
        kinetra_test::RecordArena arena;
        BuildBlob(*kinetra_test::MakeSampleController(arena), NativeByteOrder(), true, blob);
        return reinterpret_cast<const ControllerConstant*>(blob.data());
    }();
    return controller;
}

// The records an Animator makes for the avatar, both output forms, and two
// frames of the evaluation steps with every goal, hint and look-at weight
// set and the feet stabilised.
void UseAvatar(const AvatarConstant& avatar, memory::Allocator& allocator)
{
    for (bool hierarchy : {false, true})
        if (AvatarOutput* output = CreateAvatarOutput(avatar, hierarchy, true, allocator))
        {
            if (output->m_AvatarPose != nullptr && !avatar.m_AvatarSkeletonPose.IsNull())
                for (uint32_t i = 0; i < output->m_AvatarPose->m_Count; ++i)
                    output->m_AvatarPose->m_Transforms.Get()[i] = avatar.m_AvatarSkeletonPose->m_Transforms.Get()[i];
            AvatarInput* input = CreateAvatarInput(allocator);
            AvatarMemory* memory = CreateAvatarMemory(allocator);
            AvatarWorkspace* workspace = CreateAvatarWorkspace(avatar, allocator);
            if (input != nullptr && memory != nullptr && workspace != nullptr && output->m_Motion != nullptr)
            {
                input->m_DeltaTime = 0.02f;
                input->m_FootIKActive = true;
                input->m_FootStabilization = true;
                workspace->m_PostProcess = true;
                output->m_Motion->deltaTime = 0.02f;
                output->m_Motion->velocity = {0.5f, 0, 1, 0};
                for (int frame = 0; frame < 2; ++frame)
                {
                    if (HumanPose* pose = output->m_Pose)
                    {
                        for (int i = 0; i < kBodyDoFCount; ++i)
                            pose->m_DoFArray[i] = 0.9f * float((i % 5) - 2) * 0.5f;
                        pose->m_LookAtPosition = {0.3f, 1.5f, 2, 0};
                        pose->m_LookAtWeight = {0.5f, 1, 1, 1};
                        for (HumanGoal& goal : pose->m_GoalArray)
                        {
                            goal.m_X.t = {0.2f, 0.5f, 0.3f, 0};
                            goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1;
                        }
                    }
                    ComputeAvatarX(avatar, *input, *memory, *workspace, *output);
                    ApplyAvatarMotion(avatar, *input, *output, *memory, *workspace);
                    RetargetAvatar(avatar, *input, *output, *memory, *workspace, frame == 0);
                    if (HumanPose* pose = output->m_Pose)
                        for (HumanGoal& goal : pose->m_GoalArray)
                            goal.m_WeightT = goal.m_HintWeightT = 1;
                    AvatarGoalPass(avatar, *input, *output, *memory, *workspace, true);
                    WriteAvatarSkeleton(avatar, *input, *output, *memory, *workspace);
                    memory->m_FirstEval = false;
                }
            }
            DestroyAvatarWorkspace(workspace, allocator);
            DestroyAvatarMemory(memory, allocator);
            DestroyAvatarInput(input, allocator);
            DestroyAvatarOutput(output, allocator);
        }
}

template <class R>
R* Load(const uint8_t* bytes, size_t size, ByteOrder order, memory::Allocator& allocator)
{
    std::string error;
    return LoadBlob<R>(bytes, size, order, allocator, &error);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(stored_object_fuzz::Silence);
    SampleController();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t kind = data[0] & 3;
    const ByteOrder native = NativeByteOrder();
    const ByteOrder other = native == ByteOrder::kLittleEndian ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
    const ByteOrder order = (data[0] & 4) != 0 ? other : native;
    const size_t payloadSize = size - 4;
    const size_t requested = size_t(data[2]) | size_t(data[3]) << 8;
    const size_t start = payloadSize == 0 ? 0 : requested % (payloadSize + 1);
    const uint8_t* blob = data + 4 + start;
    const size_t blobSize = payloadSize - start;
    memory::KinetraAllocator allocator;
    if ((data[1] & 1) != 0)
    {
        if (AvatarConstant* avatar = Load<AvatarConstant>(blob, blobSize, order, allocator))
        {
            UseAvatar(*avatar, allocator);
            allocator.Deallocate(avatar);
        }
        return 0;
    }
    switch (kind)
    {
    case 0:
        if (Clip* clip = Load<Clip>(blob, blobSize, order, allocator))
        {
            SampleClip(*clip, allocator);
            allocator.Deallocate(clip);
        }
        break;
    case 1:
        if (ControllerConstant* controller = Load<ControllerConstant>(blob, blobSize, order, allocator))
        {
            StepController(*controller, allocator);
            allocator.Deallocate(controller);
        }
        break;
    case 2:
        if (ControllerMemory* restored = Load<ControllerMemory>(blob, blobSize, order, allocator))
        {
            StepMachines(*SampleController(), *restored, allocator);
            allocator.Deallocate(restored);
        }
        break;
    default:
        allocator.Deallocate(Load<ValueArrayConstant>(blob, blobSize, order, allocator));
        break;
    }
    return 0;
}
