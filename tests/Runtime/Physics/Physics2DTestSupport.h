// The 2D physics tests' start-up: the object model with the 2D classes, a
// circle collider and a message recorder of the tests' own, the 2D module
// and a time manager in its global slot.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"

class b2Body;
class Rigidbody2D;

enum Physics2DTestClassIDs
{
    kClassTestCircleCollider2D = 260,
    kClassTestMessageRecorder2D = 261,
};

// A circle of the given radius at the collider's transform, on a dynamic
// body of its own or on the ground body. Its own body carries a rigidbody
// that no GameObject holds (the player registers no rigidbody class), so
// the pair's sleep state counts and messages go to the collider only.
class TestCircleCollider2D : public Collider2D
{
public:
    static constexpr int kClassID = kClassTestCircleCollider2D;
    explicit TestCircleCollider2D(MemLabel label) : Collider2D(label) {}
    ~TestCircleCollider2D() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestCircleCollider2D"; }

    float radius = 0.5f;
    // When not zero, a second circle this far along x from the first.
    float secondCircleOffset = 0.0f;
    bool isSensor = false;
    bool onGround = false;
    b2Body* ownBody = nullptr;
    Rigidbody2D* rigidbody = nullptr;

protected:
    void CreateShapes(int argument) override;
};

// Records "<GameObject name>:<message>:<other collider's GameObject name>".
class TestMessageRecorder2D : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestMessageRecorder2D;
    explicit TestMessageRecorder2D(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestMessageRecorder2D"; }

    std::function<void(const std::string& message)> onMessage;
};

std::vector<std::string>& MessageLog2D();

// An active GameObject at (x, y, z) with a circle collider and a recorder.
TestCircleCollider2D* MakeCircle2D(const char* name, float x, float y, float z = 0.0f, float radius = 0.5f,
                                   bool isSensor = false, bool onGround = false, int layer = 0);
void DestroyCircle2D(TestCircleCollider2D* collider);
// One fixed step of the 2D module.
void StepPhysics2D(float deltaTime = 0.02f);
