/*
 * Supplies 2D physics tests with circles that collide and a log of the messages they receive.
 * MakeCircle2D assembles a GameObject from a Transform, a test collider and a recorder; the
 * collider builds its Box2D fixtures in CreateShapes, and the recorder appends each 2D message to
 * one shared log. A global test environment, added during static initialisation, registers the
 * test classes and the message callback before the tests run. StepPhysics2D then advances the
 * simulation, and DestroyCircle2D takes the whole GameObject down.
 */
#include "tests/Runtime/Physics/Physics2DTestSupport.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DRegistration.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/support/Objects/SceneObjects.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

TestCircleCollider2D::~TestCircleCollider2D()
{
    // The fixtures go first, while their body still exists, because Box2D frees a body's remaining
    // fixtures along with it. If the world is already gone, its bodies went with it and ownBody
    // must not be touched. The Rigidbody2D goes last, as the body's user data points to it.
    DestroyShapes(false);
    if (ownBody != nullptr && GetWorld2D() != nullptr)
        GetWorld2D()->DestroyBody(ownBody);
    KOVEX_DELETE(rigidbody, MemLabel::BaseObject);
}

// A circle on the ground shares the ground body and is placed by its fixture's centre. Any other
// circle gets a dynamic body at the Transform's position, so its fixture sits at the local origin.
// With the Transform at (3, 2), the centre is (3, 2) in the first case and (0, 0) in the second.
// The Transform's z is not used.
void TestCircleCollider2D::CreateShapes(int)
{
    Transform* transform = dynamic_cast<Transform*>(GetGameObject().GetTransform());
    const Vector3f position = transform->GetPosition();
    b2Body* body = GetGroundBody2D();
    b2Vec2 center(position.x, position.y);
    if (!onGround)
    {
        // The body is made once and kept when shapes are created again, so a later call neither
        // moves it nor resets its velocity.
        if (ownBody == nullptr)
        {
            b2BodyDef definition;
            definition.type = b2_dynamicBody;
            definition.position = center;
            ownBody = GetWorld2D()->CreateBody(&definition);
            rigidbody = KOVEX_NEW(Rigidbody2D, MemLabel::BaseObject)(MemLabel::BaseObject);
            rigidbody->m_Body = ownBody;
            // Links both ways: m_Body leads from the component to the body, and the user data
            // leads from the body back to the component.
            ownBody->GetUserData().pointer = reinterpret_cast<uintptr_t>(rigidbody);
        }
        body = ownBody;
        center.SetZero();
    }
    b2CircleShape circle;
    circle.m_p = center;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    fixture.isSensor = isSensor;
    // CreateFixture copies the shape, so the local circle can be moved and used again for the
    // second fixture.
    AddFixture(body->CreateFixture(&fixture));
    if (secondCircleOffset != 0.0f)
    {
        circle.m_p = center + b2Vec2(secondCircleOffset, 0.0f);
        AddFixture(body->CreateFixture(&fixture));
    }
}

// The log is built on first use and shared by all tests in the program. Entries pile up until a
// caller clears them.
std::vector<std::string>& MessageLog2D()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{
// A message carries either a Collider2D directly or a collision report. From a report, colliderB
// is named when it is reversed and colliderA otherwise. Any other argument type leaves the pointer
// null for GameObjectNameOf.
const char* NameOfArgument2D(MessageData& data)
{
    Kovex::Component* other = nullptr;
    if (data.type == Collider2D::kClassID)
        other = reinterpret_cast<Collider2D*>(data.data);
    else if (data.type == kMessageDataCollision2D)
    {
        const auto* report = reinterpret_cast<const Collision2DReport*>(data.data);
        other = report->reversed ? report->colliderB : report->colliderA;
    }
    return GameObjectNameOf(other);
}

void RecordMessage2D(Object* receiver, int messageID, MessageData& data)
{
    // The cast holds because this callback is registered for the recorder's class alone.
    auto* recorder = static_cast<TestMessageRecorder2D*>(receiver);
    const std::string entry = std::string(recorder->GetGameObject().GetName()) + ":" +
                              GetMessageHandler().GetMessageName(messageID) + ":" + NameOfArgument2D(data);
    // The entry is logged before onMessage runs, so the hook finds it in the log. The hook gets
    // the local string and may therefore clear the log itself.
    MessageLog2D().push_back(entry);
    if (recorder->onMessage)
        recorder->onMessage(entry);
}

bool HandlesOnly2DMessages(Object*, int messageID, MessageData&)
{
    const std::string name = GetMessageHandler().GetMessageName(messageID);
    // The length check comes first because size() - 2 would wrap around for a shorter name.
    // "OnDidVelocityChange" is refused for lacking the "2D" ending.
    return name.size() > 2 && name.compare(name.size() - 2, 2, "2D") == 0;
}

void RegisterPhysicsTestClasses2D()
{
    Object::RegisterClass(kClassTestCircleCollider2D, kClassCollider2D, "TestCircleCollider2D",
                          sizeof(TestCircleCollider2D), &ProduceTestObject<TestCircleCollider2D>, false);
    Object::RegisterClass(kClassTestMessageRecorder2D, kClassComponent, "TestMessageRecorder2D",
                          sizeof(TestMessageRecorder2D), &ProduceTestObject<TestMessageRecorder2D>, false);
}

void EnterPhysicsTestClasses2D()
{
    // The engine's 2D classes are entered before the test collider, which names Collider2D as its
    // base. The one callback below registers both test classes, so the recorder has no entry of
    // its own.
    RegisterPhysics2DClasses();
    RegisterClassCallbacks(kClassTestCircleCollider2D, &RegisterPhysicsTestClasses2D, nullptr, nullptr, nullptr);
}

void RegisterPhysicsTestMessages2D()
{
    RegisterPhysics2DMessages();
    GetMessageHandler().RegisterAllMessagesCallback(kClassTestMessageRecorder2D, &RecordMessage2D,
                                                    &HandlesOnly2DMessages);
}

::testing::Environment* const g_Physics2DEnvironment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    kEngineModules | kTestTimeManager, &EnterPhysicsTestClasses2D, &RegisterPhysicsTestMessages2D));
}

// The layer is cast to unsigned, so it must not be negative. The GameObject holds the returned
// collider, which is valid until DestroyCircle2D.
TestCircleCollider2D* MakeCircle2D(const char* name, float x, float y, float z, float radius, bool isSensor,
                                   bool onGround, int layer)
{
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->SetLayer(static_cast<uint32_t>(layer));
    auto* transform =
        dynamic_cast<Transform*>(Object::Produce(kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    // The position is set before activation because CreateShapes reads it from the Transform when
    // it places the body or the fixture.
    transform->SetPositionAndRotation(Vector3f(x, y, z), Quaternionf::identity());
    auto* collider = dynamic_cast<TestCircleCollider2D*>(
        Object::Produce(kClassTestCircleCollider2D, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // These fields are also read by CreateShapes, so they are filled in before the collider joins
    // the GameObject and is activated.
    collider->radius = radius;
    collider->isSensor = isSensor;
    collider->onGround = onGround;
    gameObject->AddComponentInternal(collider);
    gameObject->AddComponentInternal(dynamic_cast<Kovex::Component*>(
        Object::Produce(kClassTestMessageRecorder2D, 0, MemLabel::BaseObject, kCreateObjectDefault)));
    gameObject->AwakeAfterLoad(0);
    gameObject->Activate();
    return collider;
}

void DestroyCircle2D(TestCircleCollider2D* collider)
{
    // Destroying the GameObject rather than the collider alone also removes the Transform and the
    // recorder made with it.
    DestroyGameObject(collider->GetGameObjectPtr());
}

void StepPhysics2D(float deltaTime)
{
    // Runs a single fixed update. The step length stays set in the time manager after the call.
    GetTimeManager()->SetFixedDeltaTime(deltaTime);
    GetIPhysics2D()->FixedUpdate();
}
