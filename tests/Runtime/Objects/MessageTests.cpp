/*
 * Checks the global message table and the delivery of messages to components. The registry tests
 * compare message records, IDs and handler entries with each other and with literal values. The
 * dispatch tests build game objects from test components, send messages and compare the shared
 * call log with the exact order expected. That log outlives a single test, so it is cleared just
 * before the sends that are to be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
TEST(MessageRegistry, IDsFollowNameOrderAndSkipOutsideTable)
{
    const MessageHandler& handler = GetMessageHandler();
    EXPECT_EQ(handler.GetMessageCount(), 70);
    EXPECT_EQ(kOnDestroyedComponent.messageID, -1);
    EXPECT_EQ(kForceRecreateCollider.messageID, 0);
    // One more than the handler's count, because the message with ID -1 is registered but has no
    // place in the table.
    EXPECT_EQ(GetRegisteredMessages().size(), 71u);

    std::vector<std::string> names;
    for (const MessageIdentifier* message : GetRegisteredMessages())
        if (message->messageID != -1)
            names.push_back(message->messageName);
    // An ID is the rank of the name in sorted order, so adding or renaming a message shifts the
    // IDs of those sorted after it. Code should take an ID from the message record and not store
    // the number.
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(handler.GetMessageName(static_cast<int>(i)), names[i]);
        EXPECT_EQ(handler.MessageNameToID(names[i]), static_cast<int>(i));
    }
}

TEST(MessageRegistry, RecordsCarryTheirTypesAndOptions)
{
    // Holds a reference to the global record, so the test reads the ID and types that the registry
    // uses.
    struct Case
    {
        const MessageIdentifier& message;
        int parameterType;
        int options;
        const char* scriptType;
    };
    const Case cases[] = {
        {kOnTriggerEnter, 56, 1, nullptr},
        {kOnCollisionStay, 100004, 1, nullptr},
        {kOnTriggerExit2D, 53, 1, nullptr},
        {kOnJointBreak2D, 230, 1, nullptr},
        {kOnJointBreak, 100002, 1, nullptr},
        {kOnTransformChanged, 100000, 0, nullptr},
        {kOnParticleCollision, 1, 1, nullptr},
        {kOnDidModifyMeshDelete, 43, 0, nullptr},
        {kOnDidRemoveComponent, 2, 0, nullptr},
        {kOnPreRender, 0, 5, nullptr},
        {kOnControllerColliderHit, 100003, 1, nullptr},
        {kOnAnimatorMoveBuiltin, 100006, 0, nullptr},
        {kOnPlayerConnected, 100000, 1, "NetworkPlayer"},
        {kOnFailedToConnectToMasterServer, 100000, 1, "NetworkConnectionError"},
        {kOnTerrainChanged, 100000, 1, "TerrainChangedFlags"},
        {kOnApplicationFocus, 100001, 1, nullptr},
        {kOnDidVelocityChange, 100005, 4, nullptr},
        {kOnChangeAudioMixerBypassSingleEffect, 100009, 0, nullptr},
        {kOnDidModifyBillboardBounds, 226, 0, nullptr},
        {kOnUpdateCollider2D, 100010, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Puts the message name into each failure below, which would otherwise show only two
        // numbers.
        SCOPED_TRACE(c.message.messageName);
        EXPECT_EQ(c.message.parameterType, c.parameterType);
        EXPECT_EQ(c.message.options, c.options);
        if (c.scriptType == nullptr)
            EXPECT_EQ(c.message.scriptParameterTypeName, nullptr);
        else
            EXPECT_STREQ(c.message.scriptParameterTypeName, c.scriptType);
        // Looks the message up again by ID, so the record and the handler's table must agree.
        EXPECT_EQ(GetMessageHandler().GetMessageParameterType(c.message.messageID), c.parameterType);
        EXPECT_EQ(GetMessageHandler().GetMessageIdentifier(c.message.messageID).messageID, c.message.messageID);
    }
}

TEST(MessageRegistry, HandlersInheritAndGeneralHandlerTakesScriptMessagesOnly)
{
    const MessageHandler& handler = GetMessageHandler();
    EXPECT_TRUE(handler.HasMessageCallback(kClassTestComponent, kOnLayersChanged.messageID));
    // The derived class gets this handler from its base class.
    EXPECT_TRUE(handler.HasMessageCallback(kClassTestDerivedComponent, kOnLayersChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(kClassTestComponent, kOnDidModifyMesh.messageID));
    // General handler: option-1 messages yes, option-0 messages no.
    EXPECT_TRUE(handler.HasMessageCallback(kClassTestScriptComponent, kOnBecameVisible.messageID));
    // The options of this message are 5, that is 1 + 4, so the general handler goes by the bit 1
    // and not by the value being equal to 1.
    EXPECT_TRUE(handler.HasMessageCallback(kClassTestScriptComponent, kOnPreRender.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(kClassTestScriptComponent, kOnLayersChanged.messageID));

    Kovex::GameObject* gameObject = MakeGameObject("Inherit");
    TestComponent* base = MakeObject<TestComponent>();
    base->label = "base";
    TestDerivedComponent* derived = MakeObject<TestDerivedComponent>();
    derived->label = "child";
    gameObject->AddComponentInternal(base);
    gameObject->AddComponentInternal(derived);
    // Drops whatever was logged while the components were added, so only the two sends below are
    // compared.
    CallLog().clear();
    MessageData data;
    data.SetData(1);
    gameObject->SendMessage(kOnTransformChanged, data);
    gameObject->SendMessage(kOnLayersChanged);
    // Components are told in the order they were added. The derived class has its own handler for
    // the first message, hence the extra "derived:", and uses the inherited one for the second.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"base:OnTransformChanged", "child:derived:OnTransformChanged",
                                                   "base:OnLayersChanged", "child:OnLayersChanged"}));
    DestroyGameObject(gameObject);
}

TEST(MessageRegistry, MismatchedParameterTypeIsReportedAndNeverDelivered)
{
    const std::string expected =
        "The message: OnTransformChanged in the class with classID: 254 uses a parameter type that is different "
        "from the message's parameter type: 100002 != 100000.";
    // Exactly one report: the handler was declared with type 100002 while the message record says
    // 100000.
    EXPECT_EQ(std::count(StartupMessages().begin(), StartupMessages().end(), expected), 1);
    // The rejected handler leaves no entry behind, so dispatch cannot call it with data of the
    // wrong type.
    EXPECT_FALSE(GetMessageHandler().HasMessageCallback(kClassTestMismatchComponent, kOnTransformChanged.messageID));
}

TEST(MessageDispatch, SendMessageSurvivesComponentRemovedDuringWalk)
{
    Kovex::GameObject* gameObject = MakeGameObject("Walk");
    TestComponent* first = MakeObject<TestComponent>();
    TestComponent* second = MakeObject<TestComponent>();
    TestComponent* third = MakeObject<TestComponent>();
    first->label = "first";
    second->label = "second";
    third->label = "third";
    for (TestComponent* component : {first, second, third})
        gameObject->AddComponentInternal(component);
    // The first handler removes itself and the next component.
    first->onMessage = [&](TestComponent& self, int messageID)
    {
        // The removals below send OnDidRemoveComponent, which comes back into this same handler.
        // Without this check the nested call would start removing components again.
        if (messageID != kOnLayersChanged.messageID)
            return;
        Kovex::GameObject& owner = self.GetGameObject();
        // Each index is looked up right before its use, because a removal shifts the entries
        // behind it. The component itself goes last, while owner was fetched when it still
        // belonged to the game object.
        owner.RemoveComponentEntry(owner.FindComponentIndex(second));
        owner.RemoveComponentEntry(owner.FindComponentIndex(&self));
    };
    CallLog().clear();
    gameObject->SendMessage(kOnLayersChanged);
    // Removing `second` tells first and third; removing first tells third;
    // third then stands where the walk has already been.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"first:OnLayersChanged", "first:OnDidRemoveComponent",
                                                   "third:OnDidRemoveComponent", "third:OnDidRemoveComponent"}));
    // What remains is third and the one component that the game object had from the start.
    EXPECT_EQ(gameObject->GetComponentCount(), 2);
    // first and second were taken out of the game object, so they have to be destroyed on their
    // own.
    DestroySingleObject(first);
    DestroySingleObject(second);
    DestroyGameObject(gameObject);
}

TEST(MessageDispatch, WillHandleMessageAsksTheScriptCheck)
{
    Kovex::GameObject* gameObject = MakeGameObject("Script");
    TestScriptComponent* script = MakeObject<TestScriptComponent>();
    gameObject->AddComponentInternal(script);
    // Two conditions must hold: the class has a callback for the message, and the script itself
    // says that it handles it.
    EXPECT_FALSE(gameObject->WillHandleMessage(kOnBecameVisible)) << "bit set, but the script lacks the method";
    script->handles.push_back(kOnBecameVisible.messageID);
    EXPECT_TRUE(gameObject->WillHandleMessage(kOnBecameVisible));
    // This message has option 0, so the general handler does not take it, whatever the script
    // lists.
    EXPECT_FALSE(gameObject->WillHandleMessage(kOnLayersChanged));

    CallLog().clear();
    MessageData data;
    // Neither message sent below is in the script's handles list, yet both are logged: the list
    // decides the answer of WillHandleMessage, not the delivery.
    SendMessageToObject(*script, kOnApplicationQuit, data);
    data.SetData(true);
    SendMessageToEveryActiveGameObject(kOnApplicationFocus, data);
    gameObject->Deactivate(0);
    // Sent a second time to show that an inactive game object is passed over; the log holds
    // OnApplicationFocus only once.
    SendMessageToEveryActiveGameObject(kOnApplicationFocus, data);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"script:OnApplicationQuit", "script:OnApplicationFocus"}));
    DestroyGameObject(gameObject);
}
}
