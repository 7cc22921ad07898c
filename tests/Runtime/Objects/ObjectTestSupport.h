// Test classes, log capture and helpers shared by the object model tests.
// The environment runs the object model's start-up once for the whole
// executable, with the test classes registered beside the engine's own.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "tests/support/Objects/SceneObjects.h"
#include "tests/support/Log/LogCapture.h"

// Class IDs no engine class uses.
enum TestClassIDs
{
    kClassTestBehaviour = 250,
    kClassTestComponent = 251,
    kClassTestDerivedComponent = 252,
    kClassTestScriptComponent = 253,
    kClassTestMismatchComponent = 254,
    kClassTestTransformListener = 255,
};

// Every call the test classes receive, in order: "<name>:<what>".
std::vector<std::string>& CallLog();

class TestComponent : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestComponent;
    explicit TestComponent(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestComponent"; }

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    std::string label;
    std::function<void(TestComponent&)> onDeactivate;
    std::function<void(TestComponent&, int messageID)> onMessage;
};

class TestDerivedComponent : public TestComponent
{
public:
    static constexpr int kClassID = kClassTestDerivedComponent;
    explicit TestDerivedComponent(MemLabel label) : TestComponent(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestDerivedComponent"; }
};

// Plays a script behaviour: a general handler and a can-handle check that
// accepts only the messages listed in `handles`.
class TestScriptComponent : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestScriptComponent;
    explicit TestScriptComponent(MemLabel label) : Kovex::Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestScriptComponent"; }

    std::vector<int> handles;
};

class TestBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = kClassTestBehaviour;
    explicit TestBehaviour(MemLabel label) : Behaviour(label), m_Node(this) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestBehaviour"; }

    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;

    std::string label;
    int executionOrder = 0;
    int addCount = 0;
    int removeCount = 0;
    std::function<void(TestBehaviour&)> onUpdate;

private:
    BehaviourListNode m_Node;
};

// Records the hierarchy and placement messages its GameObject receives:
// "<label>:<message>", and for "OnTransformChanged" also ":0x<mask>".
class TestTransformListener : public Kovex::Component
{
public:
    static constexpr int kClassID = kClassTestTransformListener;
    explicit TestTransformListener(MemLabel label) : Kovex::Component(label) {}
    ~TestTransformListener() override { destroyed.fetch_add(1); }
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "TestTransformListener"; }

    std::string label;
    static std::atomic<int> destroyed;
};

template <class T>
T* MakeObject(int classID = T::kClassID)
{
    return dynamic_cast<T*>(Object::Produce(classID, 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// A GameObject with a Transform in entry 0, awake, named.
Kovex::GameObject* MakeGameObject(const char* name, bool active = true);
Transform* TransformOf(Kovex::GameObject& gameObject);
// DestroyGameObject (tests/support/Objects) frees one with its components.

const std::vector<std::string>& StartupMessages();

class TypeTree;
// The object's stream-written bytes.
dynamic_array<uint8_t> WriteObject(Object& object, uint32_t flags = 0);
void ReadObject(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0);
void ReadObjectSwapped(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0);
// Reads bytes laid out as `stored` describes through the safe reader.
void SafeReadObject(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes, uint32_t flags = 0);
void GenerateObjectTypeTree(Object& object, TypeTree& tree, uint32_t flags = 0);
