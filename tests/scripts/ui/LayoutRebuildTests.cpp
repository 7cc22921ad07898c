// The layout queries' choice among size sources, and the rebuilder: which
// root a request queues, that one root is queued once per pass, the order
// of the four passes, where a plain rect cuts them off, and the refusal of
// requests made inside the layout stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/Fitters.h"
#include "scripts/ui/GridLayoutGroup.h"
#include "scripts/ui/LayoutElement.h"
#include "scripts/ui/LayoutGroup.h"
#include "scripts/ui/LayoutQueries.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "tests/scripts/ui/LayoutTestSupport.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
// A group driver that writes down when it is driven.
class RecordingDriver : public UIComponent, public ILayoutGroupDriver, public ILayoutSizeSource
{
public:
    // The log is held by reference so that several drivers write into one sequence. It has to
    // outlive them, which is why the tests declare it first.
    RecordingDriver(std::vector<std::string>& log, std::string name) : m_Log(log), m_Name(std::move(name)) {}
    // Places nothing and only leaves a line, so the log shows the order of calls and no size
    // influences it.
    void SetHorizontalLayout() override { m_Log.push_back(m_Name + " set horizontal"); }
    void SetVerticalLayout() override { m_Log.push_back(m_Name + " set vertical"); }
    void CalculateHorizontalInput() override { m_Log.push_back(m_Name + " calculate horizontal"); }
    void CalculateVerticalInput() override { m_Log.push_back(m_Name + " calculate vertical"); }
    // As a size source it reports zero throughout. It has to be one for the calculate passes to
    // call it as well as the set passes.
    float minWidth() const override { return 0; }
    float preferredWidth() const override { return 0; }
    float flexibleWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override { return 0; }
    float flexibleHeight() const override { return 0; }
    int layoutPriority() const override { return 0; }

private:
    std::vector<std::string>& m_Log;
    std::string m_Name;
};

class LayoutRebuildTest : public ::testing::Test
{
protected:
    void SetUp() override { CanvasUpdateRegistry::instance().Reset(); }
    void TearDown() override { CanvasUpdateRegistry::instance().Reset(); }
};
}

TEST_F(LayoutRebuildTest, QueriesPickTheHighestPriorityThenTheLargestValue)
{
    // The sources all share one priority; the layout element, when present, ranks above them.
    struct Case
    {
        const char* what;
        std::vector<FixedSizeSource> sources;
        float elementPreferredWidth; // -2: no layout element
        bool elementEnabled;
        float preferredWidth;
    };
    // The preferred width is the larger of two separate answers, the minimum and the preferred
    // size. With {70, 40} that is max(70, 40) = 70; in the last case the element answers 50 for
    // preferred, the text 90 for minimum, and 90 wins. An element set to -1 states nothing, so the
    // text's 120 comes through despite its lower priority.
    const Case cases[] = {
        {"no sources", {}, -2, true, 0},
        {"an element overrides the text", {{0, 120, 0, 0, 0, 0}}, 50, true, 50},
        {"an unset element leaves the text's value", {{0, 120, 0, 0, 0, 0}}, -1, true, 120},
        {"a disabled element is ignored", {{0, 120, 0, 0, 0, 0}}, 50, false, 120},
        {"equal priorities give the largest", {{0, 30, 0, 0, 0, 0}, {0, 80, 0, 0, 0, 0}}, -2, true, 80},
        {"a preferred size below the minimum gives the minimum", {{70, 40, 0, 0, 0, 0}}, -2, true, 70},
        {"negative values are skipped", {{-1, -1, -1, -1, -1, -1}}, -2, true, 0},
        // The two resolutions pick their sources independently: the element
        // wins the preferred width (priority 1), the text the minimum.
        {"minimum and preferred from different sources", {{90, 120, 0, 0, 0, 0}}, 50, true, 90},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RectNode rect;
        // The table is const and the node needs sources it can refer to, so each case works on its
        // own copy. The vector must not grow after this, or the node would refer to moved
        // elements.
        std::vector<FixedSizeSource> sources = c.sources;
        for (FixedSizeSource& s : sources)
            rect.AddComponent(s);
        // Declared outside the condition so that it is still alive when the queries run.
        LayoutElement element;
        if (c.elementPreferredWidth != -2)
        {
            element.set_preferredWidth(c.elementPreferredWidth);
            element.enabled = c.elementEnabled;
            rect.AddComponent(element);
        }
        EXPECT_FLOAT_EQ(LayoutQueries::PreferredWidthOf(&rect), c.preferredWidth);
        // Axis 0 is the width, so both ways of asking must agree.
        EXPECT_FLOAT_EQ(LayoutQueries::PreferredSizeOf(&rect, 0), c.preferredWidth);
    }
    EXPECT_FLOAT_EQ(LayoutQueries::PreferredWidthOf(nullptr), 0);
}

TEST_F(LayoutRebuildTest, ResolveNamesTheWinningSource)
{
    RectNode rect;
    // Equal priorities again: 20 against 35 in preferred height, so the larger one has to be named
    // as the source.
    FixedSizeSource text(0, 120, 0, 0, 20, 0), other(0, 90, 0, 0, 35, 0);
    rect.AddComponent(text);
    rect.AddComponent(other);
    ILayoutSizeSource* source = nullptr;
    EXPECT_FLOAT_EQ(LayoutQueries::ResolveLayoutValue(
                        &rect, [](const ILayoutSizeSource& s) { return s.preferredHeight(); }, 0, source),
                    35);
    EXPECT_EQ(source, &other);
    // The flexible width of 0 less 1 is negative for both sources, so neither counts. The default
    // of 7 comes back and the source is cleared, instead of keeping the winner of the call above.
    EXPECT_FLOAT_EQ(LayoutQueries::ResolveLayoutValue(
                        &rect, [](const ILayoutSizeSource& s) { return s.flexibleWidth() - 1; }, 7, source),
                    7);
    EXPECT_EQ(source, nullptr);
}

TEST_F(LayoutRebuildTest, RequestQueuesTheOutermostGroupOnce)
{
    // Three nested groups, a leaf below the innermost.
    RectNode outer("outer"), middle("middle", &outer), inner("inner", &middle), leaf("leaf", &inner);
    VerticalLayoutGroup g1, g2, g3;
    outer.AddComponent(g1);
    middle.AddComponent(g2);
    inner.AddComponent(g3);
    FixedSizeSource leafSize(0, 40, 0, 0, 25, 0);
    leaf.AddComponent(leafSize);
    outer.sizeDelta = {100, 100};

    // The count is shared by the whole program, so the tests compare it with its value beforehand
    // and not with zero.
    const int before = LayoutRootRebuilder::CountInUse();
    // The requests alternate between two nodes at different depths, and both climb to the same
    // outermost group.
    for (int i = 0; i < 10; ++i)
        LayoutRootRebuilder::RequestLayoutRebuild(i % 2 == 0 ? &leaf : &inner);
    // Ten requests leave one rebuilder in use: a request for a root that is already queued gives
    // its rebuilder back.
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);
    // One calculation per axis shows that the inner groups did not start rebuilds of their own.
    EXPECT_EQ(leafSize.horizontalCalculations, 1);
    EXPECT_EQ(leafSize.verticalCalculations, 1);
    // The leaf's height has travelled up through all three groups in a single update.
    EXPECT_FLOAT_EQ(g1.preferredHeight(), 25);
}

TEST_F(LayoutRebuildTest, RequestWithoutAnyDriverQueuesNothing)
{
    RectNode parent("parent"), child("child", &parent);
    FixedSizeSource size(0, 40, 0, 0, 25, 0);
    // A size source alone is not enough. Without a driver on the rect or above it, nobody would
    // use the size.
    child.AddComponent(size);
    const int before = LayoutRootRebuilder::CountInUse();
    LayoutRootRebuilder::RequestLayoutRebuild(&child);
    LayoutRootRebuilder::RequestLayoutRebuild(nullptr);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);

    // A disabled group above does not count either.
    HorizontalLayoutGroup group;
    // Written straight to the field, so the group is already off when it joins the parent.
    group.enabled = false;
    parent.AddComponent(group);
    LayoutRootRebuilder::RequestLayoutRebuild(&child);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);
}

TEST_F(LayoutRebuildTest, PassesRunHorizontalFirstAndStopAtAPlainRect)
{
    std::vector<std::string> log;
    // The plain rect carries no layout component, so the passes do not go below it and the
    // grandchild's driver is never called. It comes before its sibling, which shows that the walk
    // goes on after the cut.
    RectNode root("root"), plain("plain", &root), grandchild("grandchild", &plain), sized("sized", &root);
    RecordingDriver rootDriver(log, "root"), grandchildDriver(log, "grandchild"), sizedDriver(log, "sized");
    root.AddComponent(rootDriver);
    grandchild.AddComponent(grandchildDriver);
    sized.AddComponent(sizedDriver);
    LayoutRootRebuilder::RebuildLayoutNow(&root);
    // Calculating goes from children to parent, since a parent adds up its children's sizes;
    // setting goes from parent to children, since a child's place depends on its parent's. Both
    // horizontal passes finish before the vertical ones start, so a height can be worked out from
    // a final width.
    const std::vector<std::string> expected = {
        "sized calculate horizontal", "root calculate horizontal", "root set horizontal", "sized set horizontal",
        "sized calculate vertical",   "root calculate vertical",   "root set vertical",   "sized set vertical",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(LayoutRebuildTest, SelfDriverRunsBeforeTheGroupOnTheSameRect)
{
    // A fitter sizing the row to its preferred width (2 x 50) and the row
    // placing its expanding children: placed after the fitter, each child
    // gets 50; placed before, each would get half of the old 300.
    RectNode root("row"), a("a", &root), b("b", &root);
    root.sizeDelta = {300, 40};
    HorizontalLayoutGroup group;
    ContentSizeFitter fitter;
    // The group is added before the fitter, so the fitter cannot run first merely because of the
    // order of the components.
    root.AddComponent(group);
    root.AddComponent(fitter);
    fitter.set_horizontalFit(ContentSizeFitter::FitMode::Preferred);
    FixedSizeSource sa(0, 50, 0, 0, 0, 0), sb(0, 50, 0, 0, 0, 0);
    a.AddComponent(sa);
    b.AddComponent(sb);
    LayoutRootRebuilder::RebuildLayoutNow(&root);
    EXPECT_FLOAT_EQ(root.size().x, 100);
    EXPECT_FLOAT_EQ(PlaceInParent(a).width, 50);
    // Had the row been placed at its old width, the second child would start at 300 / 2 = 150.
    EXPECT_FLOAT_EQ(PlaceInParent(b).x, 50);
}

TEST_F(LayoutRebuildTest, RequestInsideTheLayoutStageIsRefusedAndLogged)
{
    UITestLog log;
    std::vector<std::string> calls;
    RectNode root("root"), other("other");
    RecordingDriver driver(calls, "root"), otherDriver(calls, "other");
    root.AddComponent(driver);
    other.AddComponent(otherDriver);
    // Starts at a value that no correct run leaves behind, so a driver that was never called
    // cannot pass for a refused request.
    int inUseDuringRequest = -1;
    // The driver asks for another root's rebuild while the registry runs
    // its layout stage.
    struct Asking : RecordingDriver
    {
        using RecordingDriver::RecordingDriver;
        // Both pointers have to be set before the update, because the override below writes
        // through inUse without checking it.
        RectNode* target = nullptr;
        int* inUse = nullptr;
        void SetHorizontalLayout() override
        {
            // Counted inside the call, since the rebuilder of the running root is itself in use at
            // this moment.
            const int before = LayoutRootRebuilder::CountInUse();
            LayoutRootRebuilder::RequestLayoutRebuild(target);
            *inUse = LayoutRootRebuilder::CountInUse() - before;
        }
    } asking(calls, "asking");
    asking.target = &other;
    asking.inUse = &inUseDuringRequest;
    root.AddComponent(asking);

    const int before = LayoutRootRebuilder::CountInUse();
    // Goes through the registry and not through RebuildLayoutNow, because the refusal depends on
    // the registry being in its layout stage.
    LayoutRootRebuilder::RequestLayoutRebuild(&root);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_EQ(inUseDuringRequest, 0); // the refused rebuilder went back at once
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);
    // Exactly one error, as the asking driver is called once. The check is fatal because the next
    // line reads the first entry.
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("other"), std::string::npos) << log.errors[0];
    // The other root was not rebuilt.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "other set horizontal"), 0);
}

TEST_F(LayoutRebuildTest, PropertyChangesRequestARebuildOnlyWhenTheValueChanges)
{
    RectNode root("row"), child("child", &root);
    HorizontalLayoutGroup group;
    root.AddComponent(group);
    LayoutElement element;
    child.AddComponent(element);
    const int before = LayoutRootRebuilder::CountInUse();
    // Zero spacing and a minimum of -1 are the values both objects start with, so these two calls
    // store nothing new.
    group.set_spacing(0); // unchanged
    element.set_minWidth(-1);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);
    // The element sits on the child, but the request climbs to the row, which is the root that
    // gets queued.
    element.set_minWidth(10);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    group.set_spacing(4); // the same root: refused as an equal element
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    CanvasUpdateRegistry::instance().PerformUpdate();
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);
    // Disabling the element still asks, so the row can close the gap.
    element.SetEnabled(false);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    // Empties the queue while the nodes it refers to are still alive.
    CanvasUpdateRegistry::instance().PerformUpdate();
}

// The groups compare as the value types do: a NaN spacing stored again, or
// -0 onto 0, is no change (the stored fields are set again before every
// layout pass, so a NaN that counted as new would ask for layout each time).
TEST_F(LayoutRebuildTest, GroupPropertiesCompareFloatsAsValues)
{
    // Two separate roots, so a wrong request from either group would raise the count by itself.
    RectNode row("row"), grid("grid");
    HorizontalLayoutGroup linear;
    row.AddComponent(linear);
    GridLayoutGroup cells;
    grid.AddComponent(cells);
    linear.set_spacing(std::nanf(""));
    cells.set_spacing({std::nanf(""), 0});
    // Storing the first NaN is a real change and asks for layout. Running that now lets the count
    // below start from an empty queue.
    CanvasUpdateRegistry::instance().PerformUpdate();
    const int before = LayoutRootRebuilder::CountInUse();
    // NaN is not equal to itself under ==, so a plain comparison would take this for a new value.
    linear.set_spacing(std::nanf(""));
    cells.set_spacing({std::nanf(""), -0.0f});
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before) << "NaN onto NaN and -0 onto 0 ask for nothing";
    // The counterpart: leaving NaN for a real number is a change and must still ask.
    linear.set_spacing(2);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    CanvasUpdateRegistry::instance().PerformUpdate();
}
}

namespace KovexEngine::UI
{
TEST_F(LayoutRebuildTest, OnlyTheOutermostGroupAsksWhenItsOwnSizeChanges)
{
    RectNode outer("outer"), inner("inner", &outer);
    HorizontalLayoutGroup outerGroup, innerGroup;
    outer.AddComponent(outerGroup);
    inner.AddComponent(innerGroup);
    EXPECT_TRUE(outerGroup.isOutermostGroup());
    EXPECT_FALSE(innerGroup.isOutermostGroup());
    const int before = LayoutRootRebuilder::CountInUse();
    // The inner rect's size is set by the group above it, so a change there is a result of layout
    // and not a reason for another one.
    inner.SetSizeWithCurrentAnchors(0, 77);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before);
    outer.SetSizeWithCurrentAnchors(0, 300);
    EXPECT_EQ(LayoutRootRebuilder::CountInUse(), before + 1);
    CanvasUpdateRegistry::instance().PerformUpdate();
    // A disabled group above still makes the inner one not outermost.
    outerGroup.enabled = false;
    // This differs from a request, which passes over a disabled group when it looks for the root
    // to queue.
    EXPECT_FALSE(innerGroup.isOutermostGroup());
}

TEST_F(LayoutRebuildTest, SteadyRebuildsReuseTheirListsAndRebuilders)
{
    RectNode root("column");
    root.sizeDelta = {100, 300};
    VerticalLayoutGroup column;
    root.AddComponent(column);
    // With expansion on, the spare 300 - 5 * 49 = 55 would add 11 to each row, and the last one
    // would end up at 4 * 60 = 240 instead of 196.
    column.set_childForceExpandHeight(false);
    std::vector<std::unique_ptr<RectNode>> rows;
    std::vector<std::unique_ptr<LayoutElement>> sizes;
    for (int i = 0; i < 5; ++i)
    {
        rows.push_back(std::make_unique<RectNode>("row", &root));
        sizes.push_back(std::make_unique<LayoutElement>());
        rows.back()->AddComponent(*sizes.back());
    }
    // One frame changes all five heights and then updates once. The five requests share the column
    // as their root, so they lead to a single rebuild.
    auto frame = [&](float height)
    {
        for (auto& size : sizes)
            size->set_preferredHeight(height);
        CanvasUpdateRegistry::instance().PerformUpdate();
    };
    // Two warm-up frames let the pools create the lists that a rebuild needs before they are
    // counted.
    frame(10);
    frame(20);
    const int nodeLists = ListPool<RectNode*>::CountAll();
    const int sourceLists = ListPool<ILayoutSizeSource*>::CountAll();
    const int driverLists = ListPool<ILayoutDriver*>::CountAll();
    // The heights run from 30 to 49 and differ from frame to frame, so each round really rebuilds;
    // a repeated height would ask for nothing.
    for (int i = 0; i < 20; ++i)
        frame(float(30 + i));
    EXPECT_EQ(ListPool<RectNode*>::CountAll(), nodeLists);
    EXPECT_EQ(ListPool<ILayoutSizeSource*>::CountAll(), sourceLists);
    EXPECT_EQ(ListPool<ILayoutDriver*>::CountAll(), driverLists);
    // The last frame used 49, and 5 * 49 = 245 fits in 300, so the rows keep their preferred
    // height. This also shows that the reused lists still give correct places.
    EXPECT_FLOAT_EQ(PlaceInParent(*rows[4]).y, 4 * 49.0f);
}
}
