/*
 * Shared machinery for the object model tests: a call log, test classes and message handlers that
 * write to it, start-up of the object model, and helpers that run an object through the transfers.
 * A gtest environment, registered during static initialization, starts the object model before the
 * tests and passes in the test classes and their message callbacks as hooks. After that the
 * overrides and callbacks append text to one log, which tests compare with what they expect.
 * Because the log is shared, a test must clear it first to see just its own entries.
 */
#include "tests/Runtime/Objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Physics/Dynamics/PhysicsRegistration.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"

// The destructor adds to this atomically, so destructions on different threads are all counted.
// The count spans the whole run unless a test resets it.
std::atomic<int> TestTransformListener::destroyed{0};

// Built on the first call and returned by reference, so a caller can clear the log as well as read
// it.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

void TestComponent::AwakeAfterLoad(int mode)
{
    CallLog().push_back(label + ":awake" + std::to_string(mode));
}

// The entry is logged before the callback runs, so whatever the callback logs comes after it.
// Calling an empty std::function throws, hence the check.
void TestComponent::Deactivate(int mode)
{
    CallLog().push_back(label + ":deactivate" + std::to_string(mode));
    if (onDeactivate)
        onDeactivate(*this);
}

// executionOrder is read at the moment of adding. Setting the field later does not move a node
// that is already in the list.
void TestBehaviour::AddToManager()
{
    ++addCount;
    GetBehaviourManager().AddBehaviour(m_Node, executionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    ++removeCount;
    m_Node.Unlink();
}

void TestBehaviour::Update()
{
    CallLog().push_back(label + ":update");
    if (onUpdate)
        onUpdate(*this);
}

// The Transform goes in before any other component, which gives it entry 0, and before awakening
// and activation, so both already find it. With active false the object is awake but not
// activated. The caller must destroy the result.
Kovex::GameObject* MakeGameObject(const char* name, bool active)
{
    Kovex::GameObject* gameObject = MakeObject<Kovex::GameObject>();
    gameObject->Reset();
    gameObject->SetName(name);
    Transform* transform = MakeObject<Transform>();
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->AwakeAfterLoad(0);
    if (active)
        gameObject->Activate();
    return gameObject;
}

Transform* TransformOf(Kovex::GameObject& gameObject)
{
    return static_cast<Transform*>(gameObject.GetTransform());
}

namespace
{
// Logs first and then runs the test's callback, so a test can change the component in the middle
// of message delivery.
void RecordMessage(Object* receiver, int messageID, MessageData&)
{
    TestComponent* component = dynamic_cast<TestComponent*>(receiver);
    CallLog().push_back(component->label + ":" + GetMessageHandler().GetMessageName(messageID));
    if (component->onMessage)
        component->onMessage(*component, messageID);
}

// The ":derived:" part tells this callback's entries from those of RecordMessage, which is
// registered for the parent class.
void RecordDerivedMessage(Object* receiver, int messageID, MessageData&)
{
    TestComponent* component = dynamic_cast<TestComponent*>(receiver);
    CallLog().push_back(component->label + ":derived:" + GetMessageHandler().GetMessageName(messageID));
}

// The receiver is not consulted, so entries carry no label: "script:OnTransformChanged".
void RecordScriptMessage(Object*, int messageID, MessageData&)
{
    CallLog().push_back(std::string("script:") + GetMessageHandler().GetMessageName(messageID));
}

void RecordTransformMessage(Object* receiver, int messageID, MessageData& data)
{
    TestTransformListener* listener = dynamic_cast<TestTransformListener*>(receiver);
    std::string entry = listener->label + ":" + GetMessageHandler().GetMessageName(messageID);
    // The data is logged as a mask for this message alone: 10 gives
    // "label:OnTransformChanged:0xA". The longest text, ":0x" with eight digits and the
    // terminator, takes 12 of the 16 bytes.
    if (messageID == kOnTransformChanged.messageID)
    {
        char mask[16];
        std::snprintf(mask, sizeof(mask), ":0x%X", static_cast<unsigned>(data.data));
        entry += mask;
    }
    CallLog().push_back(entry);
}

// An empty list refuses every message. The IDs are compared as they stand when the message
// arrives, so a test may change the list between sends.
bool ScriptCanHandle(Object* receiver, int messageID, MessageData&)
{
    const std::vector<int>& handles = dynamic_cast<TestScriptComponent*>(receiver)->handles;
    return std::find(handles.begin(), handles.end(), messageID) != handles.end();
}

void RegisterTestClasses()
{
    Object::RegisterClass(kClassTestBehaviour, kClassBehaviour, "TestBehaviour", sizeof(TestBehaviour),
                          &ProduceTestObject<TestBehaviour>, false);
    Object::RegisterClass(kClassTestComponent, kClassComponent, "TestComponent", sizeof(TestComponent),
                          &ProduceTestObject<TestComponent>, false);
    // Names kClassTestComponent as its parent, so it is registered after that class.
    Object::RegisterClass(kClassTestDerivedComponent, kClassTestComponent, "TestDerivedComponent",
                          sizeof(TestDerivedComponent), &ProduceTestObject<TestDerivedComponent>, false);
    Object::RegisterClass(kClassTestScriptComponent, kClassComponent, "TestScriptComponent",
                          sizeof(TestScriptComponent), &ProduceTestObject<TestScriptComponent>, false);
    Object::RegisterClass(kClassTestTransformListener, kClassComponent, "TestTransformListener",
                          sizeof(TestTransformListener), &ProduceTestObject<TestTransformListener>, false);
    // This class has no C++ type of its own: its ID is registered with the size and factory of
    // TestComponent.
    Object::RegisterClass(kClassTestMismatchComponent, kClassComponent, "TestMismatchComponent", sizeof(TestComponent),
                          &ProduceTestObject<TestComponent>, false);
}

// Entered like an engine class's register function: it runs in class-ID
// order, after the engine classes the test classes derive from.
void EnterTestClassRegistration()
{
    RegisterMeshClasses();
    RegisterRendererClasses();
    RegisterLightingClasses();
    RegisterPhysicsClasses();
    // This one callback, entered under the lowest test ID, registers all six test classes.
    RegisterClassCallbacks(kClassTestBehaviour, &RegisterTestClasses, nullptr, nullptr, nullptr);
}

void RegisterTestMessages()
{
    // The last argument of each registration is the data type. kOnTransformChanged has 100000 for
    // three classes and 100002 for the mismatch class.
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(kClassTestComponent, kOnLayersChanged, &RecordMessage, 0);
    handler.RegisterMessageCallback(kClassTestComponent, kOnDidRemoveComponent, &RecordMessage, 2);
    handler.RegisterMessageCallback(kClassTestComponent, kOnTransformChanged, &RecordMessage, 100000);
    handler.RegisterMessageCallback(kClassTestDerivedComponent, kOnTransformChanged, &RecordDerivedMessage, 100000);
    handler.RegisterAllMessagesCallback(kClassTestScriptComponent, &RecordScriptMessage, &ScriptCanHandle);
    // The list holds pointers because an initializer list copies its elements; this way the
    // handler gets the global identifiers themselves.
    for (MessageIdentifier* message : {&kOnBeforeTransformParentChanged, &kOnTransformParentChanged,
                                       &kOnTransformChildrenChanged, &kOnRectTransformDimensionsChange})
        handler.RegisterMessageCallback(kClassTestTransformListener, *message, &RecordTransformMessage, 0);
    handler.RegisterMessageCallback(kClassTestTransformListener, kOnTransformChanged, &RecordTransformMessage, 100000);
    // The wrong data type: the class must never receive the message.
    handler.RegisterMessageCallback(kClassTestMismatchComponent, kOnTransformChanged, &RecordMessage, 100002);
}

// gtest owns the instance, runs SetUp once before the first test and TearDown after the last one.
class ObjectModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        // Must exist before InitializeObjectModel runs, or the messages logged during start-up
        // would be missed.
        LogCapture capture;
        ObjectModelStartupHooks hooks;
        hooks.registerClassList = &RegisterAllClasses;
        hooks.registerClasses = &EnterTestClassRegistration;
        hooks.registerMessages = &RegisterTestMessages;
        InitializeObjectModel(hooks);
        SetPersistentObjectProvider(&GetStoredObjects());
        startupMessages = capture.Messages();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the provider is withdrawn before the object model goes down.
        SetPersistentObjectProvider(nullptr);
        CleanupObjectModel();
    }

    static std::vector<std::string> startupMessages;
};

// Static so that StartupMessages can read it without the environment instance. It stays empty
// until SetUp has run.
std::vector<std::string> ObjectModelEnvironment::startupMessages;

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);
}

const std::vector<std::string>& StartupMessages()
{
    return ObjectModelEnvironment::startupMessages;
}

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

// CompleteWriting must come before the return, as it finishes the cached output into bytes. The
// object's own transfer function decides what is written, as in the readers below.
dynamic_array<uint8_t> WriteObject(Object& object, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(MemLabel::TempLabels);
    MemoryCacheWriter sink(bytes);
    StreamWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(sink);
    object.VirtualRedirectTransfer(transfer);
    EXPECT_TRUE(transfer.GetCachedWriter().CompleteWriting());
    return bytes;
}

// The end position must equal the size, so an object that reads fewer or more bytes than were
// written fails here, even if its fields look right.
void ReadObject(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    StreamReadTransfer transfer(flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
}

// The end position is not compared here, so the caller has to judge the result by the object's
// fields.
void ReadObjectSwapped(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    StreamReadSwappedTransfer transfer(flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().End();
}

// SetupRead gives the transfer the stored layout before any data is read, so the object can be
// matched against a layout that differs from its present one.
void SafeReadObject(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    SafeReadTransfer transfer;
    transfer.SetupRead(stored.Root(), 0, bytes.size(), flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedReader().End();
}

// The tree is reset first, so the caller can pass one that was used before.
void GenerateObjectTypeTree(Object& object, TypeTree& tree, uint32_t flags)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, flags);
    object.VirtualRedirectTransfer(transfer);
}
