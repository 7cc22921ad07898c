// Shared by the Animator tests: the test doubles of the controller and the
// avatar (neither asset class has a loadable form in the player), clips
// compiled from piecewise linear curves, small hierarchies and the frame
// driver that runs the director's two animator stages.
#pragma once

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/ClipBindingSet.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "tests/support/Kinetra/KinetraRecords.h"

inline uint32_t Crc(const char* text)
{
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text), uInt(std::strlen(text))));
}

constexpr int kClassTestController = 264;

// A controller whose constant, clips and bindings the test gives.
class TestController final : public RuntimeAnimatorController
{
public:
    explicit TestController(MemLabel label) : RuntimeAnimatorController(label) {}
    ~TestController() override;
    int GetClassID() const override { return kClassTestController; }
    static const char* GetClassStringStatic() { return "TestController"; }

    const kinetra::ControllerConstant* GetControllerConstant() const override { return constant; }
    const ClipBindingSet* GetAnimationSetBindings() const override;
    const dynamic_array<int32_t>& GetAnimationClipIDs() const override { return clipIDs; }
    const dynamic_array<int32_t>& GetBehaviourIDs() const override { return behaviourIDs; }
    kinetra::BehaviourDescription GetStateBehaviours() const override { return stateBehaviours; }

    void SetClips(const std::vector<AnimationClip*>& clips);

    kinetra::ControllerConstant* constant = nullptr;
    dynamic_array<int32_t> clipIDs{MemLabel::DynamicArray};
    dynamic_array<int32_t> behaviourIDs{MemLabel::DynamicArray};
    // Positions in behaviourIDs per state and layer; the arrays are the test's.
    kinetra::BehaviourDescription stateBehaviours;
    // The parameters' layout, for the curves that drive them.
    kinetra::ValueDescription parameters;
    mutable ClipBindingSet* bindings = nullptr;
};

// An avatar whose constant the test gives.
class TestAvatar final : public Avatar
{
public:
    explicit TestAvatar(MemLabel label) : Avatar(label) {}
    void SetConstant(const kinetra::AvatarConstant* constant) { m_Constant = constant; }
};

constexpr int kClassTestIKUser = 265;

// A component that handles "OnAnimatorIK": it records the layer of every
// call and places its goal through the Animator.
class TestIKUser final : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestIKUser;
    explicit TestIKUser(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestIKUser"; }

    Animator* animator = nullptr;
    int goal = -1;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    float positionWeight = 1;
    float rotationWeight = 0;
    // A look-at (weights: clamp, body, head, eyes) and a hint, when asked.
    bool lookAt = false;
    Vector3f lookAtPosition = Vector3f(0, 0, 0);
    float lookAtWeights[4] = {0, 0, 0, 0};
    int hintGoal = -1;
    Vector3f hintPosition = Vector3f(0, 0, 0);
    float hintWeight = 0;
    std::vector<int> layers;
    std::vector<bool> accepted;
};

constexpr int kClassTestChangeRecorder = 266;

// A component that handles "OnTransformChanged": it adds its GameObject's
// name and the change mask to `log`, and may disable an Animator on the
// first change it hears.
class TestChangeRecorder final : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestChangeRecorder;
    explicit TestChangeRecorder(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestChangeRecorder"; }

    std::vector<std::string>* log = nullptr;
    Animator* disableOnChange = nullptr;
};

// The test doubles' classes, and the IK user's and recorder's messages (a program whose
// start-up runs the object model registers them once it has run).
void RegisterAnimatorTestClasses();
void RegisterAnimatorTestMessages();

// The names of the jump controller.
inline const uint32_t kJump = Crc("Jump");
inline const uint32_t kGrounded = Crc("Grounded");
inline const uint32_t kCount = Crc("Count");
inline const uint32_t kSpeed = Crc("Speed");
inline const uint32_t kIdleState = Crc("Idle");
inline const uint32_t kJumpState = Crc("Jumping");

// Layer 0 on machine 0: Idle (clip 0) -> Jumping (clip 1) on the trigger
// jump, at once. Optionally layer 1 on machine 1 with weight 0.5 playing
// clip 2. Parameters: trigger jump, the other triggers, bool Grounded, int
// Count, float Speed.
kinetra::ControllerConstant* MakeJumpController(kinetra_test::RecordArena& arena, bool secondLayer,
                                                uint32_t jump = kJump, const std::vector<uint32_t>& otherTriggers = {});
// A state playing one clip through a one-leaf blend tree, with its name
// and path hashes.
kinetra::StateConstant* MakeOneClipState(kinetra_test::RecordArena& arena, uint32_t name, uint32_t path, uint32_t clip);

// One curve per component of a binding (3 for positions, 4 for rotations),
// each a list of {time, value} keys joined by straight lines.
struct LinearKeys
{
    std::vector<std::pair<float, float>> keys;
};
struct BoundCurve
{
    GenericBinding binding;
    std::vector<LinearKeys> components;
};
GenericBinding PositionBinding(const char* path);
GenericBinding RotationBinding(const char* path);
// A position curve of constant y and z and x going linearly from x0 to x1.
BoundCurve PositionCurve(const char* path, Vector3f from, Vector3f to, float length);
float EvaluateLinear(const LinearKeys& keys, float t);

struct ClipDeleter
{
    void operator()(AnimationClip* clip) const;
};
typedef std::unique_ptr<AnimationClip, ClipDeleter> ClipPtr;

// A compiled clip of `length` seconds; `motion` (3 + 4 curves, may be
// empty) are the root-motion curves that follow the bound ones.
ClipPtr MakeLinearClip(const char* name, const std::vector<BoundCurve>& curves, float length, bool loop,
                       const std::vector<LinearKeys>& motion = {});
// The same with curves for any humanoid curve slots (kinetra's slot
// numbering: motion, root, goals, muscles, fingers, offsets).
struct SlotCurve
{
    int32_t slot;
    LinearKeys keys;
};
ClipPtr MakeSlotClip(const char* name, const std::vector<BoundCurve>& curves, float length, bool loop,
                     const std::vector<SlotCurve>& slots);

Transform* MakeNode(const char* name, Transform* parent);
void DestroyNodes(Transform* root);
// Adds an Animator to the root's GameObject, which wakes it.
Animator* AddAnimator(Transform* root, Avatar* avatar = nullptr, RuntimeAnimatorController* controller = nullptr,
                      AnimatorCullingMode culling = kCullNone);

// One frame of the director: clocks, the prepare stage and the process stage.
void StepFrame(float delta);
// Messages the test captures (the log's last errors and warnings).
std::vector<std::string>& CapturedLog();
