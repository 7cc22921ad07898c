/*
 * Builds the parts an Animator test runs on: test doubles that the object model can produce by
 * class ID, clips compiled from straight-line keys, and controller constants laid out in a record
 * arena. A clip index in a controller constant counts into the list given to SetClips, so that
 * list's order has to match the states. AddAnimator puts a fully set up Animator on a hierarchy,
 * StepFrame moves it forward, and DestroyNodes takes the hierarchy down again. The classes have to
 * be registered before an object of theirs is produced, and the message callbacks before the
 * doubles can hear a message.
 */
#include "tests/Runtime/Animator/AnimatorTestSupport.h"

#include <algorithm>
#include <map>

#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Animation/Director.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Kinetra/Blob/BlobTransferViews.h"
#include "Runtime/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/support/Animation/ClipTestData.h"
#include "tests/support/Animation/SkeletonScene.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

// The controller owns its cached binding set; it is still null here if nobody asked for the
// bindings.
TestController::~TestController()
{
    DestroyClipBindingSet(bindings);
}

// Builds the set on the first call and returns the same one until SetClips drops it. The
// parameters' layout therefore has to be in place before that first call, since a later change to
// it does not rebuild the set.
const ClipBindingSet* TestController::GetAnimationSetBindings() const
{
    if (bindings == nullptr)
    {
        // Needed only while the set is built, hence the temporary label. It keeps the order of
        // clipIDs, and an object that is not an AnimationClip becomes a null entry rather than
        // shifting the clips after it.
        dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
        for (int32_t id : clipIDs)
            clips.push_back(dynamic_cast<AnimationClip*>(PPtrToObject(id)));
        bindings = BuildClipBindingSet(clips, 1, &parameters);
    }
    return bindings;
}

// Replaces the clips, which must not be null, and drops the set built from the old ones. A set
// fetched earlier must not be used after this; the next GetAnimationSetBindings builds a new one.
void TestController::SetClips(const std::vector<AnimationClip*>& clips)
{
    clipIDs.clear();
    for (AnimationClip* clip : clips)
        clipIDs.push_back(clip->GetInstanceID());
    DestroyClipBindingSet(bindings);
    bindings = nullptr;
}

namespace
{
Object* ProduceController(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(TestController, label)(label);
}
Object* ProduceAvatar(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(TestAvatar, label)(label);
}

Object* ProduceIKUser(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(TestIKUser, label)(label);
}

// Answers one IK message with whatever the test asked for: a negative goal or hintGoal, or a false
// lookAt, skips that part. One entry in accepted covers all the calls made for the message.
void PlaceIKGoal(Object* receiver, int, MessageData& data)
{
    auto& user = *static_cast<TestIKUser*>(receiver);
    // Recorded before the check for an Animator, so layers counts every message while accepted
    // grows only for those that had an Animator to act on.
    user.layers.push_back(int(data.data));
    if (user.animator == nullptr)
        return;
    bool accepted = true;
    // The setter stands left of the && so that it runs whatever the earlier result was. With the
    // operands swapped, one refused goal would keep the look-at and the hint from being tried at
    // all.
    if (user.goal >= 0)
        accepted = user.animator->SetIKGoal(user.goal, user.position, user.rotation, user.positionWeight,
                                            user.rotationWeight) &&
                   accepted;
    if (user.lookAt)
        accepted = user.animator->SetLookAt(user.lookAtPosition, user.lookAtWeights[0], user.lookAtWeights[1],
                                            user.lookAtWeights[2], user.lookAtWeights[3]) &&
                   accepted;
    if (user.hintGoal >= 0)
        accepted = user.animator->SetIKHint(user.hintGoal, user.hintPosition, user.hintWeight) && accepted;
    user.accepted.push_back(accepted);
}
Object* ProduceChangeRecorder(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(TestChangeRecorder, label)(label);
}

void RecordTransformChange(Object* receiver, int, MessageData& data)
{
    auto& recorder = *static_cast<TestChangeRecorder*>(receiver);
    if (recorder.log != nullptr)
        recorder.log->push_back(std::string(recorder.GetGameObject().GetName()) + " " + std::to_string(int(data.data)));
    if (recorder.disableOnChange != nullptr)
    {
        // The log entry is already written at this point. Clearing the pointer afterwards makes
        // this happen once, so an Animator the test enables again stays enabled through later
        // changes.
        recorder.disableOnChange->SetEnabled(false);
        recorder.disableOnChange = nullptr;
    }
}
} // namespace

void RegisterAnimatorTestMessages()
{
    GetMessageHandler().RegisterMessageCallback(kClassTestIKUser, kOnAnimatorIK, &PlaceIKGoal, 0);
    GetMessageHandler().RegisterMessageCallback(kClassTestChangeRecorder, kOnTransformChanged, &RecordTransformChange,
                                                kMessageDataInt);
}

void RegisterAnimatorTestClasses()
{
    Object::RegisterClass(kClassTestController, kClassRuntimeAnimatorController, "TestController",
                          sizeof(TestController), &ProduceController, false);
    // TestAvatar takes Avatar's own class ID, so producing that class gives the double, whose
    // constant a test can set.
    Object::RegisterClass(Avatar::kClassID, kClassNamedObject, "Avatar", sizeof(TestAvatar), &ProduceAvatar, false);
    Object::RegisterClass(kClassTestIKUser, kClassComponent, "TestIKUser", sizeof(TestIKUser), &ProduceIKUser, false);
    Object::RegisterClass(kClassTestChangeRecorder, kClassComponent, "TestChangeRecorder", sizeof(TestChangeRecorder),
                          &ProduceChangeRecorder, false);
}

GenericBinding PositionBinding(const char* path)
{
    GenericBinding binding;
    binding.path = Crc(path);
    binding.attribute = kBindTransformPosition;
    binding.classID = uint16_t(kClassTransform);
    return binding;
}

GenericBinding RotationBinding(const char* path)
{
    GenericBinding binding = PositionBinding(path);
    binding.attribute = kBindTransformRotation;
    return binding;
}

// Makes three components with two keys each, at 0 and at length, so length must be above zero.
// From (0, 1, 0) to (2, 1, 0) over 1 second, x gets the keys {0, 0} and {1, 2}, while y stays at 1
// and z at 0.
BoundCurve PositionCurve(const char* path, Vector3f from, Vector3f to, float length)
{
    BoundCurve curve{PositionBinding(path), {}};
    for (int i = 0; i < 3; ++i)
        curve.components.push_back(LinearKeys{{{0.0f, from[i]}, {length, to[i]}}});
    return curve;
}

// Holds the first value before the first key and the last value after the last one. Needs at least
// one key, in rising time order. For the keys {0, 0} and {2, 4}, t = 0.5 gives 0 + 4 * 0.5 / 2 =
// 1.
float EvaluateLinear(const LinearKeys& keys, float t)
{
    if (t <= keys.keys.front().first)
        return keys.keys.front().second;
    // The first key at or after t ends the piece. Every earlier key lies before t, so t1 - t0 is
    // above zero whenever the division is reached.
    for (size_t i = 1; i < keys.keys.size(); ++i)
        if (t <= keys.keys[i].first)
        {
            const auto [t0, v0] = keys.keys[i - 1];
            const auto [t1, v1] = keys.keys[i];
            return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
    return keys.keys.back().second;
}

void ClipDeleter::operator()(AnimationClip* clip) const
{
    DeleteClip(clip);
}

ClipPtr MakeLinearClip(const char* name, const std::vector<BoundCurve>& curves, float length, bool loop,
                       const std::vector<LinearKeys>& motion)
{
    std::vector<SlotCurve> slots;
    // A motion curve's position in the list is its slot number, so the caller's order decides what
    // each curve drives.
    for (size_t i = 0; i < motion.size(); ++i)
        slots.push_back(SlotCurve{int32_t(i), motion[i]});
    return MakeSlotClip(name, curves, length, loop, slots);
}

// Numbers the curves with the bound components first and the slot curves after them, then writes
// the same numbering into the stream, the index array and the deltas. Every curve needs at least
// one key, and its key times must rise strictly, because the slope divides by their difference.
ClipPtr MakeSlotClip(const char* name, const std::vector<BoundCurve>& curves, float length, bool loop,
                     const std::vector<SlotCurve>& slots)
{
    ClipPtr clip(NewClip());
    clip->SetName(name);
    clip->SetMuscleClipSize(1 << 16);
    kinetra::ClipMuscleConstant* muscle = clip->GetOrCreateMuscleClip();
    muscle->m_StartTime = 0;
    muscle->m_StopTime = length;
    muscle->m_LoopTime = loop;
    std::vector<const LinearKeys*> all;
    for (const BoundCurve& curve : curves)
    {
        // Bindings carry no curve index here, so their order has to follow the order in which
        // their components join the list.
        clip->GetBindingConstant().genericBindings.push_back(curve.binding);
        for (const LinearKeys& keys : curve.components)
            all.push_back(&keys);
    }
    for (const SlotCurve& curve : slots)
    {
        // The size before the push is the curve's index. With one position binding, the first slot
        // curve gets index 3.
        muscle->m_IndexArray[curve.slot] = int32_t(all.size());
        all.push_back(&curve.keys);
    }
    // Each key starts a straight piece to the next key of its curve.
    std::map<float, std::vector<kinetra_test::StreamedKey>> frames;
    for (size_t c = 0; c < all.size(); ++c)
    {
        const auto& keys = all[c]->keys;
        for (size_t k = 0; k < keys.size(); ++k)
        {
            // The keys {0, 0} and {2, 4} give a slope of 2. The last key has slope 0, which holds
            // its value from there on.
            const float slope = k + 1 < keys.size()
                                    ? (keys[k + 1].second - keys[k].second) / (keys[k + 1].first - keys[k].first)
                                    : 0.0f;
            // Keys of different curves at the same time share one frame, and the map hands the
            // frames out in rising time order.
            frames[keys[k].first].push_back(kinetra_test::StreamedKey{uint32_t(c), 0, 0, slope, keys[k].second});
        }
    }
    // As stored streams do, a first frame before any time sampled holds
    // each curve at its first value, so that a state entered with a
    // negative previous time samples the clip's start.
    std::vector<kinetra_test::StreamedFrame> list;
    std::vector<kinetra_test::StreamedKey> before;
    for (size_t c = 0; c < all.size(); ++c)
        before.push_back(kinetra_test::StreamedKey{uint32_t(c), 0, 0, 0, all[c]->keys.front().second});
    list.push_back(kinetra_test::StreamedFrame{-1e9f, before});
    for (auto& [time, keys] : frames)
        list.push_back(kinetra_test::StreamedFrame{time, keys});
    const std::vector<uint32_t> words = kinetra_test::StreamedWords(list);
    // Opened before the record and the arrays below are allocated, so that their memory comes from
    // the clip's own allocator.
    BlobAllocatorScope scope(&clip->GetClipAllocator());
    muscle->m_Clip.Set(NewBlobRecord<kinetra::Clip>());
    kinetra::Clip& compiled = *muscle->m_Clip.Get();
    compiled.m_StreamedClip.curveCount = uint32_t(all.size());
    BlobVectorView<uint32_t> data{compiled.m_StreamedClip.data};
    SerializeContainer<BlobVectorView<uint32_t>>::Resize(data, words.size(), MemLabel::Animation);
    for (size_t i = 0; i < words.size(); ++i)
        compiled.m_StreamedClip.data[i] = words[i];
    // Every curve's values at the clip's first and last frame, as a stored
    // clip carries them.
    BlobVectorView<kinetra::ValueDelta> deltas{muscle->m_ValueArrayDelta};
    SerializeContainer<BlobVectorView<kinetra::ValueDelta>>::Resize(deltas, all.size(), MemLabel::Animation);
    // A curve whose keys end before the clip does gives its last value as the stop value.
    for (size_t c = 0; c < all.size(); ++c)
        muscle->m_ValueArrayDelta[c] = kinetra::ValueDelta{EvaluateLinear(*all[c], muscle->m_StartTime),
                                                           EvaluateLinear(*all[c], muscle->m_StopTime)};
    // And the body's transform at the start, with the delta pose's root
    // taking the body at the end back to it, from the root curves.
    auto bodyAt = [&](float time)
    {
        // Starts as no translation and the identity rotation, so a clip without root curves still
        // has a valid quaternion to normalize. Motion curves in other slots leave it untouched.
        float root[7] = {0, 0, 0, 0, 0, 0, 1};
        for (const SlotCurve& curve : slots)
            if (curve.slot >= kinetra::kRootCurveSlot && curve.slot < kinetra::kRootCurveSlot + 7)
                root[curve.slot - kinetra::kRootCurveSlot] = EvaluateLinear(curve.keys, time);
        kinetra::xform x;
        x.t = kinetra::float4{root[0], root[1], root[2], 0};
        x.q = kinetra::QuatNormalize(kinetra::float4{root[3], root[4], root[5], root[6]});
        return x;
    };
    muscle->m_StartX = bodyAt(muscle->m_StartTime);
    // This is the inverse of the end times the start. A body going from x = 0 to x = 2 without
    // turning gives a translation of -2 in x.
    muscle->m_DeltaPose.m_RootX = kinetra::InverseMulX(bodyAt(muscle->m_StopTime), muscle->m_StartX);
    return clip;
}

// The state's one blend tree index, 0, selects the only tree, whose single leaf names the clip.
// The path hash also serves as the full path hash.
kinetra::StateConstant* MakeOneClipState(kinetra_test::RecordArena& arena, uint32_t name, uint32_t path, uint32_t clip)
{
    kinetra::BlendTreeNodeConstant* leaf = arena.New<kinetra::BlendTreeNodeConstant>();
    leaf->m_ClipIndex = clip;
    kinetra::BlendTreeConstant* tree = arena.New<kinetra::BlendTreeConstant>();
    arena.FillList(tree->m_Nodes, {leaf});
    kinetra::StateConstant* state = arena.New<kinetra::StateConstant>();
    state->m_NameID = name;
    state->m_PathID = path;
    state->m_FullPathID = path;
    arena.Fill(state->m_BlendTreeIndices, {0});
    arena.FillList(state->m_BlendTrees, {tree});
    return state;
}

// All records come from the arena, so the controller is usable only as long as the arena lives.
// The clip list needs two entries, or three with the second layer.
kinetra::ControllerConstant* MakeJumpController(kinetra_test::RecordArena& arena, bool secondLayer, uint32_t jump,
                                                const std::vector<uint32_t>& otherTriggers)
{
    kinetra::ControllerConstant* controller = arena.New<kinetra::ControllerConstant>();
    // Triggers and bools share the bool slots.
    std::vector<kinetra::ValueConstant> parameters = {{jump, 0, kinetra::kTriggerValue, 0}};
    // The last number is the slot within the value's type, taken as the size before the push. With
    // two other triggers, jump has slot 0, they have 1 and 2, and Grounded has 3; Count and Speed
    // each start again at 0.
    for (uint32_t trigger : otherTriggers)
        parameters.push_back({trigger, 0, kinetra::kTriggerValue, uint32_t(parameters.size())});
    parameters.push_back({kGrounded, 0, kinetra::kBoolValue, uint32_t(parameters.size())});
    parameters.push_back({kCount, 0, kinetra::kIntValue, 0});
    parameters.push_back({kSpeed, 0, kinetra::kFloatValue, 0});
    controller->m_Values.Set(kinetra_test::MakeLayout(arena, parameters));
    kinetra::ValueArray* defaults = arena.New<kinetra::ValueArray>();
    // One default for the one float parameter, so Speed starts at 1.
    BlobArray<float> floats;
    arena.Fill(floats, {1.0f});
    defaults->m_FloatCount = 1;
    defaults->m_FloatValues.Set(floats.begin());
    controller->m_DefaultValues.Set(defaults);
    auto state = [&](uint32_t name, uint32_t clip) { return MakeOneClipState(arena, name, name, clip); };
    kinetra::StateConstant* idle = state(kIdleState, 0);
    kinetra::StateConstant* jumping = state(kJumpState, 1);
    kinetra::ConditionConstant* onJump = arena.New<kinetra::ConditionConstant>();
    *onJump = kinetra::ConditionConstant{kinetra::kConditionIf, jump, 0};
    kinetra::TransitionConstant* toJump = arena.New<kinetra::TransitionConstant>();
    // An index into the machine's states, so it depends on idle and jumping being listed in that
    // order below. Jumping gets no transition of its own, so the machine stays there.
    toJump->m_Destination = 1;
    arena.FillList(toJump->m_Conditions, {onJump});
    arena.FillList(idle->m_Transitions, {toJump});
    kinetra::StateMachineConstant* machine = arena.New<kinetra::StateMachineConstant>();
    arena.FillList(machine->m_States, {idle, jumping});
    kinetra::LayerConstant* base = arena.New<kinetra::LayerConstant>();
    base->m_DefaultWeight = 1;
    if (!secondLayer)
    {
        arena.FillList(controller->m_StateMachineArray, {machine});
        arena.FillList(controller->m_LayerArray, {base});
        return controller;
    }
    kinetra::StateMachineConstant* upper = arena.New<kinetra::StateMachineConstant>();
    arena.FillList(upper->m_States, {state(Crc("Wave"), 2)});
    arena.FillList(controller->m_StateMachineArray, {machine, upper});
    kinetra::LayerConstant* layer = arena.New<kinetra::LayerConstant>();
    layer->m_StateMachineIndex = 1;
    layer->m_DefaultWeight = 0.5f;
    arena.FillList(controller->m_LayerArray, {base, layer});
    return controller;
}

Transform* MakeNode(const char* name, Transform* parent)
{
    return skeleton_scene::MakeNode(name, parent);
}

// The graph removals are processed after the hierarchy is gone, so that those caused by its
// Animators are done now and do not wait for another frame. There may be no director, in which
// case only the objects are destroyed.
void DestroyNodes(Transform* root)
{
    DestroyGameObjectHierarchy(root->GetGameObject());
    if (DirectorManager* director = GetDirectorManager())
        director->ProcessGraphRemovals();
}

Animator* AddAnimator(Transform* root, Avatar* avatar, RuntimeAnimatorController* controller,
                      AnimatorCullingMode culling)
{
    auto* animator =
        dynamic_cast<Animator*>(Object::Produce(kClassAnimator, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The reset comes before the setters, so that it cannot undo them, and the component is added
    // last, so that the Animator already has its avatar, controller and culling mode when it
    // wakes.
    animator->Reset();
    animator->SetAvatar(avatar);
    animator->SetController(controller);
    animator->SetCullingMode(culling);
    root->GetGameObject().AddComponentInternal(animator);
    return animator;
}

// Needs a director to exist. The clock moves first, so both stages work with the new time, and the
// pre-animation stage has to run before the post-animation one.
void StepFrame(float delta)
{
    DirectorManager* director = GetDirectorManager();
    director->AdvanceFrameTime(delta, delta, 1.0f);
    director->RunStage(kStagePreAnimation);
    director->RunStage(kStagePostAnimation);
}
