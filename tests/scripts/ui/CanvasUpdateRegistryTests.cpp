/*
 * Checks the order in which the canvas update registry rebuilds queued elements, and what it does
 * with requests, removals and exceptions that arrive during a pass. Fake elements and the
 * registry's hooks append to one shared trace, a pass is run by calling
 * Canvas_SendWillRenderCanvases, and the trace is then compared with the expected sequence. A full
 * pass goes through layout stages 0 to 2, the layout-complete calls, clipping, graphic stages 3
 * and 4, and the graphic-complete calls. The registry is a singleton, so the fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scripts/engine/Canvas.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
// Written by the elements and hooks alike, so it shows how their calls interleave. Tests clear it
// between passes to look at one pass alone.
std::vector<std::string> g_Trace;

// Rebuilds are traced as name and stage number, so "child:1" is the element child in stage 1. The
// depth is a fixed number given by the test, with no real hierarchy behind it.
class Element : public ICanvasElement
{
public:
    Element(std::string name, int depth) : m_Name(std::move(name)), m_Depth(depth) {}
    void Rebuild(CanvasUpdate stage) override
    {
        // Recorded before onRebuild runs, so a rebuild that throws still leaves its entry.
        g_Trace.push_back(m_Name + ":" + std::to_string(static_cast<int>(stage)));
        if (onRebuild)
            onRebuild(stage);
    }
    int TransformDepth() const override { return m_Depth; }
    void LayoutComplete() override { g_Trace.push_back(m_Name + ":layout-complete"); }
    void GraphicUpdateComplete() override { g_Trace.push_back(m_Name + ":graphic-complete"); }
    bool IsDestroyed() const override { return destroyed; }
    bool IsAliveEngineObject() const override { return !destroyed; }
    std::string Describe() const override { return m_Name; }

    std::function<void(CanvasUpdate)> onRebuild;
    // Only a flag: the C++ object stays alive, so the registry can still call its completion
    // methods.
    bool destroyed = false;

private:
    std::string m_Name;
    int m_Depth;
};

class CanvasUpdateRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CanvasUpdateRegistry::instance().Reset();
        // Installed for each test, which is why "clip" appears in the trace of a pass even when a
        // test does not mention clipping.
        CanvasUpdateRegistry::instance().clipSourcesUpdateAll = [] { g_Trace.push_back("clip"); };
        g_Trace.clear();
    }
    void TearDown() override
    {
        CanvasUpdateRegistry::instance().Reset();
        CanvasUpdateRegistry::instance().clipSourcesUpdateAll = nullptr;
        // The hooks a test installs capture its locals by reference, so they must not stay in the
        // singleton once the test body has returned.
        CanvasUpdateRegistry::instance().layoutStagesBegin = nullptr;
        CanvasUpdateRegistry::instance().layoutStagesEnd = nullptr;
    }
    UITestLog m_Log;
};

TEST_F(CanvasUpdateRegistryTest, ParentsRebuildBeforeChildrenInEveryLayoutStage)
{
    // Registered deepest first, so the expected order can only come from sorting by depth, not
    // from the order of registration.
    Element grandchild("grandchild", 2), child("child", 1), parent("parent", 0);
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&grandchild));
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&child));
    EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&parent));
    // A second request for a queued element returns false and logs no error; the trace below has
    // child once per stage.
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&child));
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Trace,
              (std::vector<std::string>{"parent:0", "child:0", "grandchild:0", "parent:1", "child:1", "grandchild:1",
                                        "parent:2", "child:2", "grandchild:2", "parent:layout-complete",
                                        "child:layout-complete", "grandchild:layout-complete", "clip"}));
    EXPECT_TRUE(m_Log.errors.empty());
}

TEST_F(CanvasUpdateRegistryTest, AnExceptionInLayoutIsLoggedAndThePassGoesOn)
{
    Element thrower("thrower", 0), other("other", 1);
    // Throws in stage 1 only. The failure costs neither the other element its stage 1 nor the
    // thrower its stage 2, and both still get layout-complete.
    thrower.onRebuild = [](CanvasUpdate stage)
    {
        if (stage == CanvasUpdate::Layout)
            throw std::runtime_error("layout failed");
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&thrower);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&other);
    // The same element may wait in both queues: other runs stages 0 to 2 from the layout queue,
    // then 3 and 4 from the graphic queue after clipping.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&other);
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(m_Log.exceptions, (std::vector<std::string>{"thrower"}));
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"thrower:0", "other:0", "thrower:1", "other:1", "thrower:2", "other:2",
                                                 "thrower:layout-complete", "other:layout-complete", "clip", "other:3",
                                                 "other:4", "other:graphic-complete"}));
}

TEST_F(CanvasUpdateRegistryTest, RequestsDuringThePassFollowTheFlags)
{
    Element selfLayout("selfLayout", 0), toGraphics("toGraphics", 0), toLayout("toLayout", 0);
    selfLayout.onRebuild = [&](CanvasUpdate stage)
    {
        if (stage == CanvasUpdate::Layout)
        {
            // The layout queue is closed while its own stages run, so this request is refused with
            // an error and toLayout gets no rebuild in this pass.
            EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&toLayout));
        }
    };
    toGraphics.onRebuild = [&](CanvasUpdate stage)
    {
        if (stage == CanvasUpdate::Prelayout)
        {
            // The graphic queue is still open during layout, so a request made in stage 0 is
            // served by stage 3 of the same pass.
            EXPECT_TRUE(CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&toGraphics));
        }
        if (stage == CanvasUpdate::PreRender)
        {
            EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingGraphics());
            EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
            // Accepted because only graphics are being rebuilt now, but this pass's layout stages
            // are over, so the element waits for the next one.
            EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&toLayout));
        }
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&selfLayout);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&toGraphics);
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(m_Log.errors.size(), 1u) << "the layout request inside the layout stages is refused";
    // All three elements have depth 0, so the test looks for single entries instead of relying on
    // the order among equals.
    EXPECT_NE(std::find(g_Trace.begin(), g_Trace.end(), "toGraphics:3"), g_Trace.end());
    EXPECT_EQ(std::find(g_Trace.begin(), g_Trace.end(), "toLayout:0"), g_Trace.end());

    g_Trace.clear();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Trace.front(), "toLayout:0") << "the request from the graphic stage runs in the next pass";
}

TEST_F(CanvasUpdateRegistryTest, DestroyedElementsAreDroppedAndNotified)
{
    Element gone("gone", 0), kept("kept", 0);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(&gone);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&gone);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&kept);
    // Set after registration, so the element is already in both queues when the pass finds it
    // destroyed. It gets one completion call for each queue, before clipping, and no rebuild.
    gone.destroyed = true;
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"gone:layout-complete", "gone:graphic-complete", "clip", "kept:3",
                                                 "kept:4", "kept:graphic-complete"}));
}

TEST_F(CanvasUpdateRegistryTest, UnregisteringNotifiesAndClippingRunsOnEmptyQueues)
{
    Element never("never", 0);
    // Unregistering an element that was never queued still makes both completion calls, at once
    // and without a pass.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(&never);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"never:layout-complete", "never:graphic-complete"}));
    g_Trace.clear();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"clip"}));

    Element queued("queued", 0);
    queued.onRebuild = [&](CanvasUpdate stage)
    {
        if (stage == CanvasUpdate::PreRender)
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(&queued);
    };
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&queued);
    g_Trace.clear();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    ASSERT_EQ(m_Log.errors.size(), 1u) << "removal inside the graphic loop is refused for that queue";
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"clip", "queued:3", "queued:layout-complete", "queued:4",
                                                 "queued:graphic-complete"}));
}
// The hooks around the layout stages run only when something is queued
// for them: the first before the stages and outside them, so that what it
// queues is rebuilt in the same pass; the second after the stages, still
// inside them, before the elements are told their layout is complete.
TEST_F(CanvasUpdateRegistryTest, TheLayoutStageHooksRunAroundTheStagesWhenAnythingIsQueued)
{
    Element first("first", 0), asked("asked", 1);
    CanvasUpdateRegistry& registry = CanvasUpdateRegistry::instance();
    registry.layoutStagesBegin = [&]
    {
        g_Trace.push_back("begin");
        EXPECT_FALSE(CanvasUpdateRegistry::IsRebuildingLayout());
        // The layout flag is not yet set here, so the request is accepted, and asked, at depth 1,
        // runs after first in each of the three stages.
        EXPECT_TRUE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&asked));
    };
    registry.layoutStagesEnd = [&]
    {
        g_Trace.push_back("end");
        EXPECT_TRUE(CanvasUpdateRegistry::IsRebuildingLayout());
    };
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"clip"})) << "nothing queued: no hook";

    g_Trace.clear();
    // One queued element is enough to make both hooks run.
    CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(&first);
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(g_Trace,
              (std::vector<std::string>{"begin", "first:0", "asked:0", "first:1", "asked:1", "first:2", "asked:2",
                                        "end", "first:layout-complete", "asked:layout-complete", "clip"}));
    EXPECT_TRUE(m_Log.errors.empty());
}
}
}
