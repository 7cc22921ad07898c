/*
 * Checks the GUI event record and the queue that holds it. Small helpers build an event from a
 * type, a display and an x coordinate, and read the queue back as a list of x values, so the tests
 * can tell events apart by x alone. The queue tests work on a local GUIEventManager, so nothing
 * carries over between them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Input/GUIEventManager.h"

namespace
{
InputEvent EventOf(int64_t type, int display, float x = 0.0f)
{
    InputEvent event(display);
    event.type = type;
    event.mousePosition = Vector2f(x, 0.0f);
    return event;
}

std::vector<float> QueuedXs(GUIEventManager& queue)
{
    std::vector<float> xs;
    for (int i = 0; i < GetGUIEventCount(queue); ++i)
        xs.push_back(GetGUIEventAt(queue, i).mousePosition.x);
    return xs;
}

TEST(InputEventRecord, CopiesOwnTheirCommandName)
{
    InputEvent fresh(3);
    EXPECT_EQ(fresh.type, InputEvent::kIgnore);
    EXPECT_EQ(fresh.displayIndex, 3);
    EXPECT_EQ(fresh.commandName, nullptr);

    auto* source = new InputEvent(0);
    source->SetCommandName("Copy");
    InputEvent copied(*source);
    InputEvent assigned(1);
    assigned.SetCommandName("Old");
    assigned = *source;
    EXPECT_NE(copied.commandName, source->commandName);
    // The source goes away before the strings are compared, so a copy that only shared its pointer
    // could not pass for one that owns its name.
    delete source;
    EXPECT_STREQ(copied.commandName, "Copy");
    EXPECT_STREQ(assigned.commandName, "Copy");

    assigned = fresh;
    EXPECT_EQ(assigned.commandName, nullptr);
    InputEvent self(0);
    self.SetCommandName("Self");
    InputEvent& alias = self;
    // Self-assignment has to keep the name; freeing the old string before copying it would lose
    // "Self".
    self = alias;
    EXPECT_STREQ(self.commandName, "Self");
}

TEST(GUIEventQueue, DropsUnqueueableTypesAndPopsOldestFirst)
{
    GUIEventManager queue;
    QueueGUIEvent(queue, InputEvent(0));
    QueueGUIEvent(queue, EventOf(16, 0));
    EXPECT_EQ(GetGUIEventCount(queue), 0);

    // The target is filled beforehand to show that a pop from an empty queue returns false and
    // also leaves the caller's event untouched.
    InputEvent target = EventOf(InputEvent::kKeyDown, 5, 99.0f);
    EXPECT_FALSE(PopGUIEvent(queue, target));
    EXPECT_EQ(target.mousePosition.x, 99.0f);
    EXPECT_EQ(target.displayIndex, 5);

    for (float x : {1.0f, 2.0f, 3.0f})
        QueueGUIEvent(queue, EventOf(InputEvent::kMouseDown, 0, x));
    ASSERT_TRUE(PopGUIEvent(queue, target));
    EXPECT_EQ(target.mousePosition.x, 1.0f);
    EXPECT_EQ(QueuedXs(queue), (std::vector<float>{2.0f, 3.0f}));
    ClearGUIEvents(queue);
    EXPECT_EQ(GetGUIEventCount(queue), 0);
}

TEST(GUIEventQueue, FindsTheNewestPerDisplayAndRemovesByPosition)
{
    GUIEventManager queue;
    QueueGUIEvent(queue, EventOf(InputEvent::kMouseDown, 0, 1.0f));
    QueueGUIEvent(queue, EventOf(InputEvent::kMouseDown, 1, 2.0f));
    QueueGUIEvent(queue, EventOf(InputEvent::kMouseUp, 0, 3.0f));
    ASSERT_NE(FindLastGUIEventForDisplay(queue, 0), nullptr);
    // The search runs per display: the newest event for display 0 is the mouse up with x 3,
    // although display 1 has an event in between.
    EXPECT_EQ(FindLastGUIEventForDisplay(queue, 0)->mousePosition.x, 3.0f);
    EXPECT_EQ(FindLastGUIEventForDisplay(queue, 1)->mousePosition.x, 2.0f);
    EXPECT_EQ(FindLastGUIEventForDisplay(queue, 2), nullptr);

    ClearGUIEvents(queue);
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f})
        QueueGUIEvent(queue, EventOf(InputEvent::kMouseMove, 0, x));
    // The higher position goes first. After removing position 1 the list would be 0, 2, 3, 4, and
    // position 3 would then name the event with x 4.
    RemoveGUIEventAt(queue, 3);
    RemoveGUIEventAt(queue, 1);
    EXPECT_EQ(QueuedXs(queue), (std::vector<float>{0.0f, 2.0f, 4.0f}));
}
}
