// The 3D physics tests' start-up: the object model with the physics classes
// and a message recorder of the tests' own, the manager in its global slot
// and a time manager in its own.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/GameObject.h"

class BoxCollider;
class Rigidbody;
class Transform;

constexpr int kClassTestMessageRecorder3D = 262;

// Records "<GameObject name>:<message>:<argument's GameObject name>" for
// the collision and trigger messages; its mask says which it handles.
class TestMessageRecorder3D : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestMessageRecorder3D;
    explicit TestMessageRecorder3D(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestMessageRecorder3D"; }
    uint32_t GetSupportedMessages() override { return supported; }

    uint32_t supported = 0;
    bool handlesControllerHits = false; // "OnControllerColliderHit"
};

std::vector<std::string>& MessageLog3D();

struct PhysicsBox
{
    Kovex::GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    BoxCollider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    TestMessageRecorder3D* recorder = nullptr;
};

// An active GameObject at `position` with a box collider of `size`, a
// Rigidbody when `dynamic`, and a recorder handling `messages`.
PhysicsBox MakeBox(const char* name, const Vector3f& position, const Vector3f& size, bool dynamic,
                   uint32_t messages = 0, bool trigger = false, int layer = 0, Transform* parent = nullptr);
void DestroyBody(PhysicsBox& body);
// One fixed step through the player loop's hooks.
void StepPhysics(int steps = 1, float fixedDeltaTime = 0.02f);
