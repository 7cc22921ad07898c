/*
 * Sends state and sub-machine messages through a BehaviourSender to a scripted controller that
 * records each call it receives as text, then compares that record with the expected order. The
 * same Controller object supplies the behaviour tables and runs the methods, so a method can
 * change the tables or the controller's validity while a dispatch is still going on. The tests
 * cover filtering and order, logging of failures, a controller that goes away during a call, range
 * lookup and a list that shrinks between two calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Kinetra/StateMachine/BehaviourSender.h"
#include "tests/support/Log/LogCapture.h"

using namespace kinetra;

namespace
{
// Behaviours 10..13 on state 500 of layer 0 (indices 0..3), behaviour 14 on
// sub-machine 600; 11 is disabled, 12 has no "OnStateExit", 13 takes the
// controller as a fourth argument.
struct Controller final : IStateMachineBehaviourSender, BehaviourScripts
{
    bool valid = true;
    int32_t releaseOn = -1;
    // The behaviour whose method shortens the list to its first `keep`.
    int32_t shortenOn = -1;
    // GetBehaviours hands out this count on every request, so lowering it inside Invoke shows up
    // as soon as the sender asks for the list again.
    uint32_t listCount = 5;
    std::vector<std::string> calls;
    const int32_t ids[5] = {10, 11, 12, 13, 14};
    const BehaviourRange ranges[2] = {{500, 0, 0, 4}, {600, 0, 4, 1}};
    const uint32_t indices[5] = {0, 1, 2, 3, 4};

    bool IsControllerValid() override { return valid; }
    bool HasBehaviours() override { return true; }
    BehaviourList GetBehaviours() override { return {ids, listCount}; }
    BehaviourDescription GetBehaviourDescription() override { return {ranges, 2, indices, 5}; }

    bool IsReady(int32_t id) override { return id != 11; }
    int32_t GetMethodParameterCount(int32_t id, int32_t slot) override
    {
        // A count of -1 reports a missing method, which is why an exit message (slot 22) skips 12
        // while an enter message (21) reaches it.
        if (id == 12 && slot == 22)
            return -1;
        // Sub-machine slots, from 26 up, take one argument fewer than state slots. In both groups
        // 13 reports one more than the others, and that extra one is the controller.
        if (id == 13)
            return slot >= 26 ? 3 : 4;
        return slot >= 26 ? 2 : 3;
    }
    bool Invoke(int32_t id, const BehaviourCall& call, std::string& exception) override
    {
        // The call is recorded before any failure below, so a method that throws still counts as
        // called. "13:21+c" means behaviour 13, slot 21, with a controller passed.
        calls.push_back(std::to_string(id) + ":" + std::to_string(call.slot) + (call.controller ? "+c" : ""));
        if (id == releaseOn)
            valid = false;
        if (id == shortenOn)
            listCount = 1;
        if (id == 12 && call.slot == 23)
        {
            exception = "NullReferenceException: boom";
            return false;
        }
        return true;
    }
};

struct Sender
{
    Controller controller;
    BehaviourSender sender;
    // Nothing reads these ints. Their addresses are what counts, and the controller's shows up as
    // "+c" in the recorded calls.
    int animatorObject = 0, controllerObject = 0;
    Sender()
    {
        InitBehaviourSender(sender, &controller);
        sender.scripts = &controller;
        sender.animator = &animatorObject;
        sender.controller = &controllerObject;
        sender.animatorInstanceID = 77;
    }
};
}

TEST(KinetraBehaviourSender, StateMessagesReachEnabledBehavioursInOrder)
{
    Sender s;
    StateMessageInfo state;
    state.fullPathID = 500;
    EXPECT_TRUE(SendStateMessage(s.sender, state, 0, kOnStateEnter));
    EXPECT_TRUE(SendStateMessage(s.sender, state, 0, kOnStateExit));
    EXPECT_EQ(s.controller.calls, (std::vector<std::string>{"10:21", "12:21", "13:21+c", "10:22", "13:22+c"}));
    // Another layer has no behaviours there.
    EXPECT_FALSE(SendStateMessage(s.sender, state, 1, kOnStateEnter));
}

TEST(KinetraBehaviourSender, ExceptionsAndUnknownMessagesAreLogged)
{
    Sender s;
    StateMessageInfo state;
    state.fullPathID = 500;
    LogCapture log;
    EXPECT_TRUE(SendStateMessage(s.sender, state, 0, kOnStateUpdate));
    EXPECT_EQ(log.Count("NullReferenceException: boom"), 1u);
    // 10, 12 and 13 were all called: the exception from 12 is logged and does not keep 13 from its
    // turn.
    EXPECT_EQ(s.controller.calls.size(), 3u);
    log.Clear();
    EXPECT_FALSE(SendStateMessage(s.sender, state, 0, 3));
    // Once per enabled behaviour with a script in the range.
    EXPECT_EQ(log.CountExactly("Unknow Message ID: 3"), 3u);
}

TEST(KinetraBehaviourSender, ReleasingTheControllerEndsTheDispatch)
{
    Sender s;
    StateMessageInfo state;
    state.fullPathID = 500;
    s.controller.releaseOn = 10;
    SendStateMessage(s.sender, state, 0, kOnStateEnter);
    EXPECT_EQ(s.controller.calls, std::vector<std::string>{"10:21"});
    Sender m;
    m.controller.releaseOn = 14;
    // The only behaviour in the range releases the controller, yet the message was delivered, so
    // the result is true although the sender is invalid afterwards.
    EXPECT_TRUE(SendStateMachineMessage(m.sender, 600, 0, kOnStateMachineEnter));
    EXPECT_FALSE(IsBehaviourSenderValid(m.sender));
    EXPECT_EQ(m.controller.calls, std::vector<std::string>{"14:26"});
}

TEST(KinetraBehaviourSender, RangesAreFoundByKeyThenLayer)
{
    // Each entry is key, layer, first index and count, sorted with keys as unsigned numbers.
    // Compared as signed, 0x80000000 would sort before 5 and the search would miss it.
    const BehaviourRange ranges[] = {{5, 0, 0, 1}, {5, 2, 1, 2}, {0x80000000u, 0, 3, 1}, {0xFFFFFFFFu, 1, 4, 1}};
    const BehaviourDescription description{ranges, 4, nullptr, 0};
    EXPECT_EQ(FindBehaviourRange(description, 5, 2).first, 1u);
    EXPECT_EQ(FindBehaviourRange(description, 0x80000000u, 0).first, 3u);
    EXPECT_EQ(FindBehaviourRange(description, 0xFFFFFFFFu, 1).first, 4u);
    // Key 5 exists on layers 0 and 2 only, so layer 1 falls between two entries and must give an
    // empty range, not a neighbour.
    EXPECT_EQ(FindBehaviourRange(description, 5, 1).count, 0u);
}

TEST(KinetraBehaviourSender, AListShortenedByAMethodIsReadAgainForTheNextBehaviour)
{
    Sender s;
    StateMessageInfo state;
    state.fullPathID = 500;
    // 10's method leaves only itself listed: 12 and 13 are past the list.
    s.controller.shortenOn = 10;
    EXPECT_TRUE(SendStateMessage(s.sender, state, 0, kOnStateEnter));
    EXPECT_EQ(s.controller.calls, std::vector<std::string>{"10:21"});
}
