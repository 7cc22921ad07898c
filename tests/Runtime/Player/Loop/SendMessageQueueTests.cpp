// Queued script messages found by path and delivered once per frame, and
// the SHA-1 text.
#include <gtest/gtest.h>

#include "Runtime/Objects/Creation/ScriptedCreation.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/SendMessageQueue.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The target is only pointed to, not owned. The method name is copied, so the record does not
// depend on the text handed to the delivery.
struct Delivery
{
    Kovex::GameObject* target;
    std::string method;
};
std::vector<Delivery> g_Deliveries;

// Stands in for the scripts. The result tells whether the target has a receiver: "Missing" answers
// false, yet is recorded too, so a test can see that the attempt was made.
bool RecordDelivery(Kovex::GameObject& target, const char* method, const QueuedMessageValue&)
{
    g_Deliveries.push_back({&target, method});
    return std::string(method) != "Missing";
}

class SendMessageQueueTest : public BootedPlayerTest
{
protected:
    void SetUp() override
    {
        BootedPlayerTest::SetUp();
        g_Deliveries.clear();
        // Installed once the base class has booted the player, and taken out again in TearDown
        // before the player goes down.
        SetSendScriptMessageFunction(&RecordDelivery);
    }
    void TearDown() override
    {
        SetSendScriptMessageFunction(nullptr);
        BootedPlayerTest::TearDown();
    }
};

// Parenting goes through the transforms, so the parent must have one as well; objects from
// CreateGameObjectWithTransform do.
Kovex::GameObject* Child(const char* name, Kovex::GameObject& parent)
{
    Kovex::GameObject* child = CreateGameObjectWithTransform(name);
    static_cast<Transform*>(child->GetTransform())->SetParent(static_cast<Transform*>(parent.GetTransform()));
    return child;
}
}

TEST_F(SendMessageQueueTest, PathsFindTheFirstActiveMatchAndARootPathOnlyARoot)
{
    // Two objects are called Main, a root and a child of Holder, and only the nested one has a
    // child Deep. That lets a path show which of the two it went through.
    Kovex::GameObject* holder = CreateGameObjectWithTransform("Holder");
    Kovex::GameObject* nestedMain = Child("Main", *holder);
    Kovex::GameObject* rootMain = CreateGameObjectWithTransform("Main");
    Kovex::GameObject* deep = Child("Deep", *nestedMain);
    Kovex::GameObject* hidden = CreateGameObjectWithTransform("Hidden");
    hidden->Deactivate(0);

    struct Case
    {
        const char* path;
        Kovex::GameObject* found;
    };
    // A leading slash ties the first name to a root; without it the path may start at any depth,
    // so "Main/Deep" is found below Holder while "/Main/Deep" is not. Names must match whole,
    // which rules out "olde" for Holder. An empty name, as in "/" or after a trailing slash,
    // matches nothing, and neither does the inactive Hidden.
    const Case cases[] = {
        {"/Main", rootMain},
        {"/Holder/Main", nestedMain},
        {"Holder/Main", nestedMain},
        {"/Holder/Main/Deep", deep},
        {"Main/Deep", deep},
        {"/Main/Deep", nullptr},
        {"/Deep", nullptr},
        {"olde/Main", nullptr},
        {"", nullptr},
        {"/", nullptr},
        {"Holder/", nullptr},
        {"Hidden", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindGameObjectForMessage(c.path), c.found) << "'" << c.path << "'";
    // Without the slash either Main may be the first match.
    Kovex::GameObject* either = FindGameObjectForMessage("Main");
    EXPECT_TRUE(either == rootMain || either == nestedMain);
}

TEST_F(SendMessageQueueTest, TheFrameDeliversInOrderAndReportsMissingTargetsAndReceivers)
{
    CreateGameObjectWithTransform("Main");
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    SendMessageQueue& queue = GetSendMessageQueue();
    queue.Enqueue("/Main", "Play", QueuedMessageValue());
    queue.Enqueue("Nobody", "Play", QueuedMessageValue());
    queue.Enqueue("Main", "Missing", QueuedMessageValue());
    PlayerLoop(false, true, nullptr);
    // Three messages give two deliveries: the one for Nobody ends at the search, before the
    // delivery function is called.
    ASSERT_EQ(g_Deliveries.size(), 2u);
    EXPECT_EQ(g_Deliveries[0].method, "Play");
    EXPECT_EQ(g_Deliveries[1].method, "Missing");
    EXPECT_EQ(log.Count("SendMessage: object Nobody not found!"), 1u);
    EXPECT_EQ(log.Count("SendMessage: object Main does not have receiver for function Missing!"), 1u);
    // Messages that could not be delivered are dropped as well, not kept for the next frame.
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST_F(SendMessageQueueTest, AScriptThatQueuesDuringDeliveryGetsItsMessageNextFrame)
{
    CreateGameObjectWithTransform("Main");
    // Replaces the recorder from SetUp with one that queues from inside a delivery. Only Ping
    // queues a further message, so the chain ends with Pong.
    SetSendScriptMessageFunction(
        [](Kovex::GameObject& target, const char* method, const QueuedMessageValue&)
        {
            g_Deliveries.push_back({&target, method});
            if (std::string(method) == "Ping")
                GetSendMessageQueue().Enqueue("Main", "Pong", QueuedMessageValue());
            return true;
        });
    GetSendMessageQueue().Enqueue("Main", "Ping", QueuedMessageValue());
    PlayerLoop(false, true, nullptr);
    ASSERT_EQ(g_Deliveries.size(), 1u) << "the delivery returned instead of waiting on its own lock";
    // Pong waits in the queue: the frame delivers what was there when it began, not what arrives
    // meanwhile.
    EXPECT_EQ(GetSendMessageQueue().GetCount(), 1u);
    PlayerLoop(false, true, nullptr);
    ASSERT_EQ(g_Deliveries.size(), 2u);
    EXPECT_EQ(g_Deliveries[1].method, "Pong");
}

TEST(Sha1Hex, GivesTheDigestAsFortyLowerCaseHexDigits)
{
    struct Case
    {
        std::string input;
        const char* digest;
    };
    // The lengths matter: no bytes, a short block, 56 bytes, where the padding and length no
    // longer fit into the first 64-byte block, and a million bytes, exactly 15625 blocks with the
    // padding in one of its own.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases)
    {
        const std::string hex = Sha1Hex(c.input.data(), c.input.size());
        EXPECT_EQ(hex, c.digest) << c.input.size() << " bytes";
    }
}
