// The animation tests' start-up: the object model with the engine's class
// list and the animation classes, and a component that records the motion
// messages it hears.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

// Animation curves find a field by the hash of its serialized name, so renaming a field here also
// means changing the names the binding tests hash.
template <class TransferFunction>
void TestAnimatedComponent::Transfer(TransferFunction& transfer)
{
    Kovex::Component::Transfer(transfer);
    TRANSFER(m_Intensity);
    TRANSFER(m_Visible);
    // Passed by a direct call, not the macro, because this field carries flags, as m_Hidden does
    // below.
    transfer.Transfer(m_Flag, "m_Flag", 0x100);
    TRANSFER(m_Count);
    // Three one-byte fields come just before, so the stream is padded here to put the 32-bit
    // number on a boundary. Reading and writing share this function and so stay in step.
    transfer.Align();
    TRANSFER(m_Number);
    TRANSFER(m_Color);
    transfer.Transfer(m_Hidden, "m_Hidden", 0x800000);
    TRANSFER(m_Weights);
}

// Has to stay in this file, below the template, since the body of Transfer is defined nowhere
// else.
IMPLEMENT_OBJECT_SERIALIZE(TestAnimatedComponent)

void TestAnimatedComponent::AwakeAfterLoad(int mode)
{
    // Name "A" and mode 2 give "A:2". The base class is not called, so the log entry is the only
    // effect.
    AnimatedNotifications().push_back(std::string(GetName()) + ":" + std::to_string(mode));
}

std::vector<std::string>& AnimatedNotifications()
{
    // Built on first use and shared by the whole process. Nothing here empties it, so entries from
    // an earlier test remain until a caller clears them through the returned reference.
    static std::vector<std::string> log;
    return log;
}

// Builds the object fully before activating it. The caller gets a plain pointer and frees the
// whole tree by passing its root to DestroyHierarchy.
Transform* MakeTransform(const char* name, Transform* parent, bool withComponent, bool rect)
{
    auto* gameObject = dynamic_cast<Kovex::GameObject*>(
        Object::Produce(kClassGameObject, 0, MemLabel::BaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    auto* transform = dynamic_cast<Transform*>(
        Object::Produce(rect ? kClassRectTransform : kClassTransform, 0, MemLabel::BaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    // The test component is not reset; its fields keep their member initializers, such as 0 for
    // m_Intensity and false for m_Visible.
    if (withComponent)
        gameObject->AddComponentInternal(dynamic_cast<Kovex::Component*>(
            Object::Produce(kClassTestAnimatedComponent, 0, MemLabel::BaseObject, kCreateObjectDefault)));
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    // Activation comes last, so the object goes live with its components and parent already in
    // place.
    gameObject->Activate();
    return transform;
}

// Matches the exact class only. Ask it of transforms made with withComponent, because callers use
// the result without a null check.
TestAnimatedComponent* ComponentOf(Transform* transform)
{
    return dynamic_cast<TestAnimatedComponent*>(
        transform->GetGameObject().QueryComponentExactClassID(kClassTestAnimatedComponent));
}

// Takes the children along, so pointers to transforms below root are dead afterwards too.
void DestroyHierarchy(Transform* root)
{
    DestroyGameObjectHierarchy(root->GetGameObject());
}

std::vector<std::string>& MotionMessageLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace
{
Object* ProduceMotionUser(MemLabel label, ObjectCreationMode)
{
    // The label is used twice: for the allocation itself and, through the constructor, by the
    // component base. The creation mode is ignored.
    return KOVEX_NEW(TestMotionUser, label)(label);
}

void RecordMotionMessage(Object* receiver, int messageID, MessageData&)
{
    // The unchecked cast holds because this callback is registered for kClassTestMotionUser alone.
    // An entry is the receiver's tag, a colon and the message's name.
    MotionMessageLog().push_back(std::string(static_cast<TestMotionUser*>(receiver)->tag) + ":" +
                                 GetMessageHandler().GetMessageName(messageID));
}

Object* ProduceAnimatedComponent(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(TestAnimatedComponent, label)(label);
}

void RegisterAnimationTestClasses()
{
    Object::RegisterClass(kClassTestAnimatedComponent, kClassComponent, "TestAnimatedComponent",
                          sizeof(TestAnimatedComponent), &ProduceAnimatedComponent, false);
    Object::RegisterClass(kClassTestMotionUser, kClassComponent, "TestMotionUser", sizeof(TestMotionUser),
                          &ProduceMotionUser, false);
}

void EnterAnimationTestClasses()
{
    // Renderers and their materials, for material curves.
    RegisterShaderRuntimeClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
    RegisterAnimationClasses();
    // This one callback registers both test classes, so the animated component needs no entry of
    // its own.
    RegisterClassCallbacks(kClassTestMotionUser, &RegisterAnimationTestClasses, nullptr, nullptr, nullptr);
}

void RegisterAnimationTestMessages()
{
    // Both messages share one recorder; the name written to the log tells them apart.
    GetMessageHandler().RegisterMessageCallback(kClassTestMotionUser, kOnDidModifyMotion, &RecordMotionMessage, 0);
    GetMessageHandler().RegisterMessageCallback(kClassTestMotionUser, kOnDidDeleteMotion, &RecordMotionMessage, 0);
}

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    kEngineModules | kShaderKeywordMap, &EnterAnimationTestClasses, &RegisterAnimationTestMessages));
}
