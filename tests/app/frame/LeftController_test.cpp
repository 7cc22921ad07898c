// The side menu: its three section headers, the channel rows under
// "频道" from the service or from "titles.plist", and what a tap on a
// header or a row does; and the tab bar it drives: switching tabs, and
// hiding and showing the bar on the screens' notifications.
#include "app/frame/CustomTabBarController.h"
#include "app/frame/LeftController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "tests/app/frame/FrameBootFixture.h"
#include "tests/support/frame/TestTabRoots.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Boots the application and works the side menu and the tab bar through their data source, control
// events and setters. Channels come from the Channel request, or from titles.plist in Documents
// when no list arrives, and end up both in the menu's rows and in the channel screen's titleArr(),
// so the tests compare those places with each other. Most menu tests start with openMenu(), after
// setting any fault, because the menu asks for its channels as it loads. Slides and the delayed
// scroll run on the virtual clock and need advance() to finish.
class LeftControllerTest : public frametest::FrameBootTest {
protected:
    // Boots, opens the menu (which loads it) and lets the channels come.
    std::shared_ptr<LeftController> openMenu() {
        delegate_ = boot();
        auto left = std::dynamic_pointer_cast<LeftController>(delegate_->sideViewController()->leftViewController());
        delegate_->sideViewController()->showLeftViewControllerAnimated(false);
        waitForReplies();
        // Waiting for replies settles the queue without moving the clock; this second lets timed
        // work finish.
        clock_->advance(1);
        return left;
    }
    // Null when the section's header is missing or is not a control.
    std::shared_ptr<UIControl> header(const std::shared_ptr<LeftController>& left, long section) {
        return std::dynamic_pointer_cast<UIControl>(left->table_view()->headerViewForSection(section));
    }
    // Finds the cell a header control wraps, which holds its title and icon; null if there is
    // none.
    static std::shared_ptr<LeftTableCell> cellOf(const std::shared_ptr<UIControl>& control) {
        for (const auto& subview : control->subviews())
            if (auto cell = std::dynamic_pointer_cast<LeftTableCell>(subview)) return cell;
        return nullptr;
    }
    // Asks the data source rather than the table for the rows of section 1, so rows scrolled out
    // of sight are counted too, and a folded section gives an empty list.
    std::vector<std::string> rowNames(const std::shared_ptr<LeftController>& left) {
        std::vector<std::string> names;
        auto& table = *left->table_view();
        for (long r = 0; r < left->tableViewNumberOfRowsInSection(table, 1); ++r) {
            auto cell = std::dynamic_pointer_cast<LeftTableCell>(
                left->tableViewCellForRowAtIndexPath(table, NSIndexPath::indexPathForRowInSection(r, 1)));
            // A row of another cell type becomes "?", so the comparison fails with a readable list
            // instead of a null access.
            names.push_back(cell ? cell->nameLabel->text() : "?");
        }
        return names;
    }
    std::string titlesPlist() const { return documents() + "/titles.plist"; }

    std::shared_ptr<AppDelegate> delegate_;
};

TEST_F(LeftControllerTest, HeadersAndChannelRowsFromTheService) {
    auto left = openMenu();
    ASSERT_TRUE(left && left->isViewLoaded());
    auto& table = *left->table_view();
    EXPECT_EQ(left->numberOfSectionsInTableView(table), 3);
    // Sections 0 and 2 consist of a header alone; the channel section between them is the one with
    // rows.
    EXPECT_EQ(left->tableViewNumberOfRowsInSection(table, 0), 0);
    EXPECT_EQ(left->tableViewNumberOfRowsInSection(table, 2), 0);
    EXPECT_DOUBLE_EQ(left->tableViewHeightForHeaderInSection(table, 1), 65);
    EXPECT_DOUBLE_EQ(left->tableViewHeightForRowAtIndexPath(table, NSIndexPath::indexPathForRowInSection(0, 1)), 56);

    const char* titles[] = {"推荐", "频道", "我的"};
    const char* icons[] = {"icon_recomment_selected_03", "icon_channel_nomal_03", "icon_mine_nomal_03"};
    for (long s = 0; s < 3; ++s) {
        auto control = header(left, s);
        ASSERT_TRUE(control) << s;
        // The tag carries the section number, which ties a header control to its section.
        EXPECT_EQ(control->tag(), s);
        auto cell = cellOf(control);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->nameLabel->text(), titles[s]);
        EXPECT_EQ(cell->iconImgView->image(), UIImage::imageNamed(icons[s]));
        // With touches off, the cell is skipped in hit testing and a tap goes to the control
        // around it.
        EXPECT_FALSE(cell->isUserInteractionEnabled());
    }
    // The first section is highlighted from the start, in the colour of tab 0.
    EXPECT_TRUE(cellOf(header(left, 0))->nameLabel->textColor()->isEqual(*CustomTabBarController::tabColor(0)));

    // The reply fills the channel screen's list and the rows, and is kept.
    const Value& channels = delegate_->chanelVC()->titleArr();
    // An empty list would make the comparisons below pass without checking anything, and
    // channels[0] needs an entry.
    ASSERT_GT(channels.count(), 0u);
    const auto names = rowNames(left);
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(names.size(), channels.count());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], channels[i]["channelname"].stringValue());
    // The file keeps the list under "data", with the same channelname field as the reply, so the
    // fallback can read it in the same form.
    const Value stored = dictionaryWithContentsOfFile(titlesPlist());
    EXPECT_EQ(stored["data"].count(), channels.count());
    EXPECT_EQ(stored["data"][0]["channelname"].stringValue(), channels[0]["channelname"].stringValue());
}

TEST_F(LeftControllerTest, FailedChannelRequestFallsBackToTheStoredList) {
    setFault("Channel", "status-500");
    auto left = openMenu();
    // The first start copied the bundle's "titles.plist" into Documents.
    EXPECT_EQ(rowNames(left), (std::vector<std::string>{"热门", "舞台", "综艺", "花絮"}));
    // The channel screen falls back together with the menu; both hold the same four channels.
    EXPECT_EQ(delegate_->chanelVC()->titleArr().count(), 4u);
}

TEST_F(LeftControllerTest, AReplyWithoutAChannelListKeepsTheStoredOne) {
    // The action still answers with code 200, but with an object in place of the list, so success
    // alone must not lead to storing it.
    reshapeReply("Channel", "channellist", R"({"channelid": 1})");
    auto left = openMenu();
    EXPECT_EQ(rowNames(left), (std::vector<std::string>{"热门", "舞台", "综艺", "花絮"}));
    const Value stored = dictionaryWithContentsOfFile(titlesPlist());
    // Storing the reply as it came would have put a dictionary under "data" here.
    ASSERT_TRUE(stored["data"].isArray()) << "the next offline start still has its channels";
    EXPECT_EQ(stored["data"].count(), 4u);
}

// Each load without a list takes the stored channels again: the menu and
// the channel screen hold them once, however often it happens.
TEST_F(LeftControllerTest, LoadsWithoutAListReplaceTheChannelsNeverAppend) {
    reshapeReply("Channel", "channellist", R"("oops")");
    auto left = openMenu();
    // The first pass checks the load made by openMenu(), and each later pass the load made at the
    // end of the pass before. If loads appended, the second pass would find 8 channels instead of
    // 4.
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        EXPECT_EQ(rowNames(left), (std::vector<std::string>{"热门", "舞台", "综艺", "花絮"}));
        EXPECT_EQ(delegate_->chanelVC()->titleArr().count(), 4u);
        left->loadTitlesArray();
        waitForReplies();
    }
    // Now the request itself fails, where before it was answered without a list; this path has to
    // replace the channels as well.
    setFault("Channel", "status-500");
    left->loadTitlesArray();
    waitForReplies();
    EXPECT_EQ(rowNames(left).size(), 4u);
    EXPECT_EQ(delegate_->chanelVC()->titleArr().count(), 4u);
}

TEST_F(LeftControllerTest, NoReplyAndNoStoredListLeavesTheSectionEmptyButSelectable) {
    setFault("Channel", "status-500");
    // openMenu() cannot be used: the file has to be removed after the boot, which copies it into
    // Documents, and before the menu loads and reads it.
    delegate_ = boot();
    std::filesystem::remove(titlesPlist());
    auto left = std::dynamic_pointer_cast<LeftController>(delegate_->sideViewController()->leftViewController());
    delegate_->sideViewController()->showLeftViewControllerAnimated(false);
    waitForReplies();
    EXPECT_TRUE(rowNames(left).empty());
    // With no rows to unfold, the header still takes the selection and its colour.
    header(left, 1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(left->selectIndex(), 1);
    EXPECT_TRUE(cellOf(header(left, 1))->nameLabel->textColor()->isEqual(*CustomTabBarController::tabColor(1)));
}

TEST_F(LeftControllerTest, ChannelHeaderFoldsAndUnfoldsWithoutChangingTheTab) {
    auto left = openMenu();
    const std::size_t count = rowNames(left).size();
    ASSERT_GT(count, 0u);
    // Kept to show at the end that two taps on this header left the tab as it was.
    const auto tabBefore = delegate_->tabbarVC()->selectedIndex();

    // The event goes straight to the control, without a touch on screen. This first tap folds the
    // rows away but still selects the section.
    header(left, 1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(rowNames(left).empty());
    EXPECT_FALSE(left->showLevel2());
    EXPECT_EQ(left->selectIndex(), 1);
    // Both headers are fetched after the tap, so the checks read the views the table has now.
    auto cell0 = cellOf(header(left, 0)), cell1 = cellOf(header(left, 1));
    EXPECT_TRUE(cell0->nameLabel->textColor()->isEqual(*UIColor::blackColor()));
    EXPECT_EQ(cell0->iconImgView->image(), UIImage::imageNamed("icon_recomment_nomal_03"));
    EXPECT_TRUE(cell1->nameLabel->textColor()->isEqual(*CustomTabBarController::tabColor(1)));
    EXPECT_EQ(cell1->iconImgView->image(), UIImage::imageNamed("icon_channel_selected_03"));

    // The second tap restores as many rows as there were before folding; the selection stays on
    // the section.
    header(left, 1)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(rowNames(left).size(), count);
    EXPECT_TRUE(left->showLevel2());
    EXPECT_EQ(delegate_->tabbarVC()->selectedIndex(), tabBefore);
    EXPECT_TRUE(delegate_->sideViewController()->isLeftViewShown());
}

TEST_F(LeftControllerTest, OtherHeadersCloseTheMenuOnTheirTab) {
    auto left = openMenu();
    header(left, 2)->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The menu slides shut, so the clock has to move before it counts as hidden.
    clock_->advance(1);
    EXPECT_FALSE(delegate_->sideViewController()->isLeftViewShown());
    // Section and tab numbers match: header 2 selects tab 2.
    EXPECT_EQ(delegate_->tabbarVC()->selectedIndex(), 2u);
    EXPECT_EQ(left->selectIndex(), 2);
    // A tab chosen on the bar leaves the menu's own highlight alone.
    delegate_->tabbarVC()->setSelectedIndex(0);
    // The link runs one way: the menu sets the tab, while a change of tab does not write back into
    // selectIndex().
    EXPECT_EQ(left->selectIndex(), 2);
}

TEST_F(LeftControllerTest, RowTapOpensTheChannelTabThenScrollsToItASecondLater) {
    auto left = openMenu();
    // Row 2 is tapped below, so at least three rows are needed.
    ASSERT_GT(rowNames(left).size(), 2u);
    ASSERT_TRUE(delegate_->sideViewController()->isLeftViewShown());
    left->tableViewDidSelectRowAtIndexPath(*left->table_view(), NSIndexPath::indexPathForRowInSection(2, 1));
    // The tab changes at once, before the clock moves; only the scroll is delayed.
    EXPECT_EQ(delegate_->tabbarVC()->selectedIndex(), 1u);
    clock_->advance(0.9);
    // -1 means no scroll has been recorded. The checks at 0.9 s and 1.1 s enclose the delay of one
    // second.
    EXPECT_EQ(std::dynamic_pointer_cast<RecordingChanelRoot>(delegate_->chanelVC())->scrolledTo(), -1);
    clock_->advance(0.2);
    // The row number is passed on unchanged: row 2 scrolls to channel 2.
    EXPECT_EQ(std::dynamic_pointer_cast<RecordingChanelRoot>(delegate_->chanelVC())->scrolledTo(), 2);
    EXPECT_FALSE(delegate_->sideViewController()->isLeftViewShown());
}

using TabBarTest = frametest::FrameBootTest;

TEST_F(TabBarTest, SwitchingMovesTheLineAndColoursTheTabWhenTheSlideEnds) {
    auto delegate = boot();
    auto tabs = delegate->tabbarVC();
    // Lets any slide from the launch end, so that the timings below belong to this test's own
    // switches.
    clock_->advance(0.3);
    const CGRect bounds = tabs->view()->bounds();
    auto first = tabs->viewControllers()[0], second = tabs->viewControllers()[1];
    tabs->setSelectedIndex(1);
    EXPECT_EQ(tabs->selectedViewController(), second);
    EXPECT_EQ(second->view()->superview(), tabs->view());
    // The tab's screen stops 49 points short of the bottom to leave room for the bar: a view 667
    // high gives 618.
    EXPECT_EQ(second->view()->frame(), CGRectMake(0, 0, bounds.size.width, bounds.size.height - 49));
    // The old tab's view is taken out of the hierarchy, not just covered.
    EXPECT_FALSE(first->view()->superview());
    // The line stands on the bar's top edge, half inside the bar; the tab's
    // screen lies on top of the bar, so the line's upper half is under it.
    EXPECT_EQ(tabs->selectLine()->center(), CGPointMake(tabs->buttonW() * 1.5, 0));
    // With three tabs on 375 points a button is 125 wide, and the line is half that, 62.5. Centred
    // at 187.5, it starts at 156.25, which is 1.25 buttons. Its height of 5 is centred on the
    // bar's top edge, so in a view 667 high it starts at 615.5.
    EXPECT_EQ(tabs->selectLine()->convertRectToView(tabs->selectLine()->bounds(), tabs->view()),
              CGRectMake(tabs->buttonW() * 1.25, second->view()->frame().size.height - 2.5, 62.5, 5));
    const auto& layers = tabs->view()->subviews();
    // A larger index means further to the front, so the tab's screen is drawn over the bar.
    EXPECT_GT(std::find(layers.begin(), layers.end(), second->view()) - layers.begin(),
              std::find(layers.begin(), layers.end(), tabs->tabBarr()) - layers.begin());
    // The old tab greys at once; the new one takes its colour after the slide.
    const auto grey = UIColor::colorWithRedGreenBlueAlpha(119 / 255.0, 119 / 255.0, 119 / 255.0, 1);
    EXPECT_TRUE(tabs->tabBarLabelViews()[0]->textColor()->isEqual(*grey));
    EXPECT_EQ(tabs->tabBarImageViews()[0]->image(), UIImage::imageNamed("icon_recomment_nomal_03"));
    // Tab 1 is already selected here, but its title must not have its colour until the slide ends.
    EXPECT_FALSE(tabs->tabBarLabelViews()[1]->textColor()->isEqual(*CustomTabBarController::tabColor(1)));
    clock_->advance(0.3);
    EXPECT_TRUE(tabs->tabBarLabelViews()[1]->textColor()->isEqual(*CustomTabBarController::tabColor(1)));
    EXPECT_TRUE(tabs->selectLine()->backgroundColor()->isEqual(*CustomTabBarController::tabColor(1)));
    EXPECT_EQ(tabs->tabBarImageViews()[1]->image(), UIImage::imageNamed("icon_channel_selected_03"));

    // A switch overtaken by another before its slide ends leaves the colours
    // to the later one: the line and titles show the tab that is selected.
    tabs->setSelectedIndex(2);
    tabs->setSelectedIndex(0);
    // Enough time for both slides to end, so a late finish of the overtaken switch to tab 2 would
    // show in the next two checks.
    clock_->advance(0.3);
    EXPECT_TRUE(tabs->selectLine()->backgroundColor()->isEqual(*CustomTabBarController::tabColor(0)));
    EXPECT_FALSE(tabs->tabBarLabelViews()[2]->textColor()->isEqual(*CustomTabBarController::tabColor(2)));
    // Back to tab 1, so that the ignored index below has a known selection to leave untouched.
    tabs->setSelectedIndex(1);
    clock_->advance(0.3);

    // Valid indexes are 0 to 2; one past the end is ignored rather than clamped.
    tabs->setSelectedIndex(3);  // no such tab
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    // Selecting by controller has to update the index too: the first controller gives 0.
    tabs->setSelectedViewController(first);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(TabBarTest, HideAndShowNotificationsMoveTheBarAndTheTabsView) {
    auto delegate = boot();
    auto tabs = delegate->tabbarVC();
    const CGRect bounds = tabs->view()->bounds();
    auto shown = tabs->selectedViewController()->view();
    // The clock does not move between the post and the checks, so the bar has to react while the
    // notification is being delivered.
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification, nullptr);
    EXPECT_TRUE(tabs->tabBarr()->isHidden());
    // With the bar hidden the tab's view takes the whole height; showing it again gives back the
    // 49 points, from 667 to 618 for example.
    EXPECT_EQ(shown->frame(), bounds);
    NSNotificationCenter::defaultCenter()->postNotificationName(kShowTabbarNotification, nullptr);
    EXPECT_FALSE(tabs->tabBarr()->isHidden());
    EXPECT_EQ(shown->frame(), CGRectMake(0, 0, bounds.size.width, bounds.size.height - 49));
}

}  // namespace
