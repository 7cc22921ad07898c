/*
 * Builds and steps small 3D physics scenes for tests and records the messages their objects
 * receive. A global test environment registers the classes and messages and puts a physics manager
 * in place before the first test runs. Tests then make boxes, each carrying a recorder component,
 * and step the simulation; messages the recorder accepts are turned into text and appended to one
 * shared log. That log is not emptied here, so entries from earlier steps remain until a caller
 * clears them.
 */
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsRegistration.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "tests/support/Objects/SceneObjects.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

// Being a local static, the log is constructed on first use, whatever the order in which other
// globals are set up.
std::vector<std::string>& MessageLog3D()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{
// Names the other party of a message. A contact record is shared by both sides: normally the other
// collider is number 1, and when the record is reversed it is number 0. Arguments of other types
// leave the pointer null.
const char* NameOfArgument3D(MessageData& data)
{
    Kovex::Component* other = nullptr;
    if (data.type == Collider::kClassID)
        other = reinterpret_cast<Collider*>(data.data);
    else if (data.type == kMessageDataCollision)
    {
        const auto* record = reinterpret_cast<const ContactRecord*>(data.data);
        other = record->collider[record->reversed ? 0 : 1];
    }
    return GameObjectNameOf(other);
}

// A vector is written with two decimals, so (1, 2.5, -3) becomes "(1.00, 2.50, -3.00)"; everything
// else goes by the other object's name.
std::string ArgumentText3D(MessageData& data)
{
    if (data.type != kMessageDataVector3)
        return NameOfArgument3D(data);
    const Vector3f& v = *reinterpret_cast<const Vector3f*>(data.data);
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

// Appends "receiver:message:argument", for example "a:OnTriggerEnter:b". The static cast relies on
// this callback being registered for the recorder class alone.
void RecordMessage3D(Object* receiver, int messageID, MessageData& data)
{
    auto* recorder = static_cast<TestMessageRecorder3D*>(receiver);
    MessageLog3D().push_back(std::string(recorder->GetGameObject().GetName()) + ":" +
                             GetMessageHandler().GetMessageName(messageID) + ":" + ArgumentText3D(data));
}

// Takes OnCollisionEnter but refuses OnCollisionEnter2D. The suffix test runs only after a prefix
// has matched, so the name is long enough for size() - 2. Controller hits are chosen per recorder
// through its flag.
bool HandlesPhysicsMessages3D(Object* receiver, int messageID, MessageData&)
{
    const std::string name = GetMessageHandler().GetMessageName(messageID);
    if (name == "OnControllerColliderHit")
        return static_cast<TestMessageRecorder3D*>(receiver)->handlesControllerHits;
    return (name.rfind("OnCollision", 0) == 0 || name.rfind("OnTrigger", 0) == 0) &&
           name.compare(name.size() - 2, 2, "2D") != 0;
}

void RegisterPhysicsTestClasses3D()
{
    Object::RegisterClass(kClassTestMessageRecorder3D, kClassComponent, "TestMessageRecorder3D",
                          sizeof(TestMessageRecorder3D), &ProduceTestObject<TestMessageRecorder3D>, false);
}

// Handed to the base environment as a callback, as is the message registration below; the recorder
// class is entered beside the engine classes it is used with.
void EnterPhysicsTestClasses3D()
{
    RegisterMeshClasses();
    RegisterRendererClasses(); // a box collider fits its renderer's bounds
    RegisterPhysicsClasses();
    RegisterClassCallbacks(kClassTestMessageRecorder3D, &RegisterPhysicsTestClasses3D, nullptr, nullptr, nullptr);
}

void RegisterPhysicsTestMessages3D()
{
    RegisterPhysicsMessages();
    GetMessageHandler().RegisterAllMessagesCallback(kClassTestMessageRecorder3D, &RecordMessage3D,
                                                    &HandlesPhysicsMessages3D);
    // Not a script message: it needs a handler of its own.
    GetMessageHandler().RegisterMessageCallback(kClassTestMessageRecorder3D, kOnDidVelocityChange, &RecordMessage3D,
                                                kMessageDataVector3);
}

// The physics manager on top of the shared start-up, awake before the tests.
class PhysicsEnvironment : public EngineTestEnvironment
{
public:
    PhysicsEnvironment()
        : EngineTestEnvironment(kEngineModules | kTestTimeManager, &EnterPhysicsTestClasses3D,
                                &RegisterPhysicsTestMessages3D)
    {
    }

protected:
    void SetUpLast() override
    {
        m_Manager = dynamic_cast<PhysicsManager*>(
            Object::Produce(kClassPhysicsManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        // Entered in the manager table before it wakes, so that code reached from AwakeAfterLoad
        // can already find it there.
        GetGlobalManagerContext().managers[kPhysicsManager] = m_Manager;
        m_Manager->AwakeAfterLoad(0);
    }
    void TearDownFirst() override
    {
        // The table entry is cleared first, so nothing can look up a manager that is being
        // destroyed.
        GetGlobalManagerContext().managers[kPhysicsManager] = nullptr;
        DestroySingleObject(m_Manager);
    }

private:
    PhysicsManager* m_Manager = nullptr;
};

::testing::Environment* const g_PhysicsEnvironment = ::testing::AddGlobalTestEnvironment(new PhysicsEnvironment);

// Gives null when the class ID produces an object of another type, since the cast is checked at
// run time.
template <class T>
T* Produce3D(int classID)
{
    return dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}
} // namespace

// Puts the whole object together first and wakes and activates it last, so the components come
// alive with their final settings. The rigidbody is added ahead of the collider, and without
// dynamic that field keeps its default.
PhysicsBox MakeBox(const char* name, const Vector3f& position, const Vector3f& size, bool dynamic, uint32_t messages,
                   bool trigger, int layer, Transform* parent)
{
    PhysicsBox body;
    body.gameObject = Produce3D<Kovex::GameObject>(kClassGameObject);
    body.gameObject->Reset();
    body.gameObject->SetName(name);
    body.gameObject->SetLayer(static_cast<uint32_t>(layer));
    body.transform = Produce3D<Transform>(kClassTransform);
    body.transform->Reset();
    body.gameObject->AddComponentInternal(body.transform);
    // Parenting comes before placement, so the position set next is the final one and is not
    // altered by the parent.
    if (parent != nullptr)
        body.transform->SetParent(parent, kWorldPositionStays);
    body.transform->SetPositionAndRotation(position, Quaternionf::identity());
    body.recorder = Produce3D<TestMessageRecorder3D>(kClassTestMessageRecorder3D);
    body.recorder->supported = messages;
    body.gameObject->AddComponentInternal(body.recorder);
    if (dynamic)
    {
        body.rigidbody = Produce3D<Rigidbody>(kClassRigidbody);
        body.rigidbody->Reset();
        body.gameObject->AddComponentInternal(body.rigidbody);
    }
    body.collider = Produce3D<BoxCollider>(kClassBoxCollider);
    body.collider->Reset();
    // Size and trigger flag follow Reset, so its defaults cannot overwrite them.
    body.collider->SetSize(size);
    body.collider->SetIsTrigger(trigger);
    body.gameObject->AddComponentInternal(body.collider);
    body.gameObject->AwakeAfterLoad(0);
    body.gameObject->Activate();
    return body;
}

// Deactivates the components before destroying the object, then blanks the struct so that no
// pointer to freed components stays behind and a second call does nothing.
void DestroyBody(PhysicsBox& body)
{
    if (body.gameObject == nullptr)
        return;
    DeactivateComponents(*body.gameObject);
    DestroyGameObject(body.gameObject);
    body = PhysicsBox();
}

// Calls only the simulation hook, not the rest of the player loop. Three steps of 0.02 simulate
// 0.06 seconds; zero steps just set the step length, which stays in the time manager afterwards.
void StepPhysics(int steps, float fixedDeltaTime)
{
    GetTimeManager()->SetFixedDeltaTime(fixedDeltaTime);
    for (int i = 0; i < steps; ++i)
        CallPlayerLoopHook(kPhysicsSimulateHook);
}
