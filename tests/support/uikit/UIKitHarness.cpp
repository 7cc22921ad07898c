// UIKitHarness: set-up and tear-down, finding views and the user's actions.
#include "tests/support/uikit/UIKitHarness.h"

#include "platform/foundation/Sandbox.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/DeviceServicesImagePicker.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{

// The finger moves this far between two touch events of a drag.
constexpr CGFloat kDragStep = 20;
// Up to 4000 points a drag keeps steps of at most 20; a longer one takes 200 larger steps.
constexpr int kMaxDragSteps = 200;

// Parents come before their subviews, and siblings in subview order. The searches below return the
// first match, so they depend on this order.
void collect(const std::shared_ptr<UIView>& view, std::vector<std::shared_ptr<UIView>>& out)
{
    out.push_back(view);
    for (const auto& subview : view->subviews())
        collect(subview, out);
}

// The UTF-8 text cut into its characters (code points), as keys type them.
std::vector<std::string> characters(const std::string& text)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();)
    {
        auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0xC3 shifted by 5 is 6, so "é" takes two
        // bytes. A stray continuation byte falls through to 1, which keeps the loop moving.
        std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text gives what is left of it.
        n = std::min(n, text.size() - i);
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Takes null as well, since a hit test may find no view to name in a failure message.
std::string describe(const std::shared_ptr<UIView>& view)
{
    return view ? view->description() : std::string("nothing");
}

} // namespace

UIKitHarness::UIKitHarness(UIScreenKind screen)
{
    // Comes first, so that records and settings left by an earlier test in the same process do not
    // show up in this one.
    resetSharedState();
    if (!sandbox_.path().empty())
    {
        Sandbox::setRootPath(sandbox_.path());
    }
    else
    {
        // Records the failure without ending the constructor, so the window still exists for the
        // test's later calls.
        ADD_FAILURE() << "no temporary sandbox could be made";
    }
    // Must come before the window is made, because the window takes its size from the main screen.
    UIScreen::setMainScreenKind(screen);
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window_->setBackgroundColor(UIColor::whiteColor());
    window_->makeKeyAndVisible();
    settle();
}

UIKitHarness::~UIKitHarness()
{
    // Running transitions are finished while the window and its controllers still exist; after
    // that the controller is let go, then the window, and the shared state is reset last.
    UIViewController::finishRunningTransitions();
    if (window_)
    {
        window_->setRootViewController(nullptr);
        window_->setHidden(true);
    }
    window_.reset();
    resetSharedState();
    UIApplication::resetSharedApplication();
    // The screen kind is shared by the whole process, so a test on another screen must not hand
    // its size on to the next.
    UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
    // The folder itself goes with sandbox_.
    if (!sandbox_.path().empty())
        Sandbox::setRootPath("");
}

// Runs at both ends of a harness's life. State kept outside the harness object belongs here if a
// test can change it, or one test's denied access or switched-off animations would reach the next.
void UIKitHarness::resetSharedState()
{
    UIAlertView::resetAlertRecords();
    UIActionSheet::resetActionSheetRecords();
    ProgressHUD::resetRecords();
    AVCaptureDevice::resetAuthorization();
    UIImagePickerController::resetSourceTypes();
    PhotoAlbum::setAccessDenied(false);
    UITextInputMode::setCurrentInputModePrimaryLanguage("en-US");
    UIView::setAnimationsEnabled(true);
    // A text field that kept first responder status would otherwise go on receiving the keyboard
    // after its test.
    if (auto first = UIResponder::currentFirstResponder())
        first->resignFirstResponder();
}

void UIKitHarness::setRootViewController(const std::shared_ptr<UIViewController>& controller)
{
    window_->setRootViewController(controller);
    settle();
}

void UIKitHarness::addToWindow(const std::shared_ptr<UIView>& view)
{
    window_->addSubview(view);
    settle();
}

// Moves the test clock on, then settles, so what came due has also been laid out when this
// returns.
void UIKitHarness::advance(NSTimeInterval seconds)
{
    clock_.advance(seconds);
    settle();
}

// Brings the interface to rest without asking the clock to advance by a given time. The actions in
// this file end with it, so a test can check the result straight after the call.
void UIKitHarness::settle()
{
    clock_.settle();
    for (const auto& window : UIApplication::sharedApplication()->windows())
        window->layoutIfNeeded();
    // The harness's own window is laid out whether or not the application's list holds it.
    if (window_)
        window_->layoutIfNeeded();
    // Layout can itself queue work, so the clock is settled a second time.
    clock_.settle();
}

// ---- Finding ----

std::vector<std::shared_ptr<UIView>> UIKitHarness::allViews() const
{
    std::vector<std::shared_ptr<UIView>> views;
    if (window_)
        collect(window_, views);
    return views;
}

std::shared_ptr<UIView> UIKitHarness::viewWithTag(long tag) const
{
    for (const auto& view : allViews())
    {
        // The window is passed over, so a search for tag 0, the default in UIKit, does not simply
        // return it. A hidden view can be returned too.
        if (view != window_ && view->tag() == tag)
            return view;
    }
    return nullptr;
}

// A visible match wins over a hidden one that comes earlier in the tree; the first hidden match is
// returned just when no visible one exists, which lets tapText report "not visible" rather than
// "nothing shows the text". A button comes before a label inside it, so the button is the one
// found.
std::shared_ptr<UIView> UIKitHarness::viewWithText(const std::string& text) const
{
    std::shared_ptr<UIView> hidden;
    for (const auto& view : allViews())
    {
        bool matches = false;
        if (auto button = std::dynamic_pointer_cast<UIButton>(view))
        {
            matches = button->currentTitle() == text;
        }
        else if (auto field = std::dynamic_pointer_cast<UITextField>(view))
        {
            // The placeholder counts while the field is empty, as that is when it shows.
            matches = field->text() == text || (field->text().empty() && field->placeholder() == text);
        }
        else if (auto label = std::dynamic_pointer_cast<UILabel>(view))
        {
            matches = label->text() == text;
        }
        else if (auto textView = std::dynamic_pointer_cast<UITextView>(view))
        {
            matches = textView->text() == text;
        }
        if (!matches)
            continue;
        if (isVisible(view))
            return view;
        if (!hidden)
            hidden = view;
    }
    return hidden;
}

// Visible means in this window, with no hidden or nearly transparent view from here up to the top,
// and some area inside the window's bounds. Clipping by a superview and views lying in front are
// not looked at; tap and drag find a covering view by their hit test.
bool UIKitHarness::isVisible(const std::shared_ptr<UIView>& view) const
{
    if (!view || !window_ || view->window() != window_)
        return false;
    for (auto v = view; v; v = v->superview())
    {
        // Each view's alpha is tested by itself, not multiplied along the chain: two nested views
        // at 0.05 still count as visible.
        if (v->isHidden() || v->alpha() < 0.01)
            return false;
    }
    CGRect inWindow = view->convertRectToView(view->bounds(), nullptr);
    CGRect shown = CGRectIntersection(inWindow, window_->bounds());
    return !CGRectIsNull(shown) && !CGRectIsEmpty(shown);
}

// ---- Touches ----

::testing::AssertionResult UIKitHarness::tapAt(CGPoint p)
{
    // Sends the touch to whatever lies at the point, without the checks that tap makes.
    if (!window_)
        return ::testing::AssertionFailure() << "no window";
    window_->tap(p);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::tap(const std::shared_ptr<UIView>& view)
{
    if (!view)
        return ::testing::AssertionFailure() << "tap: no view";
    if (!isVisible(view))
        return ::testing::AssertionFailure() << "tap: not visible: " << describe(view);
    // Aims at the middle of the part on screen. A view from y = 600 to 800 in a window 667 high is
    // tapped at 633.5; its own middle, 700, would miss the window.
    CGRect shown = CGRectIntersection(view->convertRectToView(view->bounds(), nullptr), window_->bounds());
    CGPoint p = {CGRectGetMidX(shown), CGRectGetMidY(shown)};
    auto hit = window_->hitTestWithEvent(p, nullptr);
    // The view itself, a view inside it, or (for a view that takes no
    // touches) the view around it takes the tap; anything else covers it.
    if (!hit || !(hit->isDescendantOfView(view) || view->isDescendantOfView(hit)))
    {
        return ::testing::AssertionFailure() << "tap: " << describe(view) << " is covered by " << describe(hit);
    }
    return tapAt(p);
}

::testing::AssertionResult UIKitHarness::tapText(const std::string& text)
{
    auto view = viewWithText(text);
    if (!view)
        return ::testing::AssertionFailure() << "tap: nothing shows the text '" << text << "'";
    return tap(view);
}

::testing::AssertionResult UIKitHarness::tapRow(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath)
{
    if (!table)
        return ::testing::AssertionFailure() << "tapRow: no table";
    if (!isVisible(table))
        return ::testing::AssertionFailure() << "tapRow: not visible: " << describe(table);
    // The section is checked before the row, so the table is not asked for the row count of a
    // section it does not have.
    if (indexPath.section() < 0 || indexPath.section() >= table->numberOfSections() || indexPath.row() < 0 ||
        indexPath.row() >= table->numberOfRowsInSection(indexPath.section()))
    {
        return ::testing::AssertionFailure() << "tapRow: no row " << indexPath.description();
    }
    // Scrolls without animation, so the row is in place when it is tapped on the next line. The
    // tap goes through the table itself, with no hit test, so a view covering the row goes
    // unnoticed here.
    table->scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, UITableViewScrollPositionNone, false);
    table->tapRowAtIndexPath(indexPath);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::tapItem(const std::shared_ptr<UICollectionView>& collection,
                                                 NSIndexPath indexPath)
{
    if (!collection)
        return ::testing::AssertionFailure() << "tapItem: no collection view";
    if (!isVisible(collection))
    {
        return ::testing::AssertionFailure() << "tapItem: not visible: " << describe(collection);
    }
    // Layout attributes exist for an item whether or not it is on screen, which makes them the
    // test for a valid index path before scrolling to it.
    if (!collection->layoutAttributesForItemAtIndexPath(indexPath))
    {
        return ::testing::AssertionFailure() << "tapItem: no item " << indexPath.description();
    }
    collection->scrollToItemAtIndexPathAtScrollPositionAnimated(indexPath, UICollectionViewScrollPositionNone, false);
    collection->tapItemAtIndexPath(indexPath);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::swipeToDelete(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath)
{
    if (!table)
        return ::testing::AssertionFailure() << "swipeToDelete: no table";
    if (!table->swipeToDeleteRowAtIndexPath(indexPath))
    {
        return ::testing::AssertionFailure()
               << "swipeToDelete: the row " << indexPath.description() << " cannot be deleted";
    }
    // The swipe's effect has to be laid out before the cell is searched for its button.
    settle();
    auto cell = table->cellForRowAtIndexPath(indexPath);
    std::shared_ptr<UIButton> button;
    if (cell)
    {
        // Looks at the cell's direct subviews only and keeps the last button, the one in front if
        // there are several. A button of the cell's own would be taken if no later one followed
        // it.
        for (const auto& subview : cell->subviews())
        {
            if (auto b = std::dynamic_pointer_cast<UIButton>(subview))
                button = b;
        }
    }
    if (!button)
        return ::testing::AssertionFailure() << "swipeToDelete: no delete button shows";
    return tap(button);
}

::testing::AssertionResult UIKitHarness::drag(const std::shared_ptr<UIView>& scrollView, CGVector translation)
{
    if (!scrollView)
        return ::testing::AssertionFailure() << "drag: no view";
    if (!isVisible(scrollView))
    {
        return ::testing::AssertionFailure() << "drag: not visible: " << describe(scrollView);
    }
    CGRect shown = CGRectIntersection(scrollView->convertRectToView(scrollView->bounds(), nullptr), window_->bounds());
    CGPoint start = {CGRectGetMidX(shown), CGRectGetMidY(shown)};
    auto hit = window_->hitTestWithEvent(start, nullptr);
    // Stricter than tap: a touch that lands on a view around the scroll view would not scroll it,
    // so just the view itself or one inside it will do.
    if (!hit || !hit->isDescendantOfView(scrollView))
    {
        return ::testing::AssertionFailure() << "drag: " << describe(scrollView) << " is covered by " << describe(hit);
    }
    CGFloat length = std::max(std::fabs(translation.dx), std::fabs(translation.dy));
    // At least two moves, even for a short drag. A length of 150 gives 8 steps of 18.75, a length
    // of 10 gives 2 steps of 5, and 10000 gives 200 steps of 50. The length is the larger of the
    // two components, not the diagonal.
    int steps = std::clamp(static_cast<int>(std::ceil(length / kDragStep)), 2, kMaxDragSteps);
    auto touch = window_->touchDown(start);
    for (int i = 1; i <= steps; ++i)
    {
        // Each point is computed from the start, so rounding does not add up and the last move,
        // with f = 1, ends at the full translation.
        CGFloat f = static_cast<CGFloat>(i) / steps;
        window_->touchMove(touch, CGPointMake(start.x + translation.dx * f, start.y + translation.dy * f));
    }
    window_->touchUp(touch);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::scrollBy(const std::shared_ptr<UIScrollView>& scrollView, CGPoint delta)
{
    // Content moves with the finger, so the offset grows when the finger goes the other way: a
    // delta of (0, 100) drags 100 points up.
    return drag(scrollView, CGVectorMake(-delta.x, -delta.y));
}

::testing::AssertionResult UIKitHarness::scrollToBottom(const std::shared_ptr<UIScrollView>& scrollView)
{
    if (!scrollView)
        return ::testing::AssertionFailure() << "scrollToBottom: no scroll view";
    CGFloat distance = scrollView->maximumContentOffset().y - scrollView->contentOffset().y;
    // Already at the end: the finger still moves 40 points up, so the scroll view gets a drag in
    // this case too.
    if (distance <= 0)
        return drag(scrollView, CGVectorMake(0, -kDragStep * 2));
    return scrollBy(scrollView, CGPointMake(0, distance));
}

::testing::AssertionResult UIKitHarness::pullDown(const std::shared_ptr<UIScrollView>& scrollView, CGFloat distance)
{
    if (!scrollView)
        return ::testing::AssertionFailure() << "pullDown: no scroll view";
    // From the content's top: the finger first brings it there.
    CGFloat toTop = scrollView->contentOffset().y - scrollView->minimumContentOffset().y;
    // With the offset at 300 and a minimum of -64, the finger needs 364 points to reach the top; a
    // distance of 80 makes the drag 444 points.
    return drag(scrollView, CGVectorMake(0, toTop + distance));
}

// ---- The keyboard ----

::testing::AssertionResult UIKitHarness::ensureEditing(const std::shared_ptr<UIView>& field, bool editing)
{
    // A field being edited is not tapped again. The caller passes the state in because text fields
    // and text views share this helper as plain views.
    if (editing)
        return ::testing::AssertionSuccess();
    auto tapped = tap(field);
    if (!tapped)
        return tapped;
    // A tap can land and still not give the field the keyboard, for example when the field refuses
    // to begin editing. Typing on regardless would change text that a user could not change.
    if (!field->isFirstResponder())
    {
        return ::testing::AssertionFailure()
               << "the keyboard does not type into " << describe(field) << ": it did not become the first responder";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::typeText(const std::shared_ptr<UITextField>& field, const std::string& text)
{
    if (!field)
        return ::testing::AssertionFailure() << "typeText: no text field";
    auto ready = ensureEditing(field, field->isEditing());
    if (!ready)
        return ready;
    // One insertion for each character, as from a keyboard, so code that checks or limits input
    // sees them one by one. The interface settles once, after the last.
    for (const auto& character : characters(text))
        field->insertText(character);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::typeText(const std::shared_ptr<UITextView>& textView, const std::string& text)
{
    if (!textView)
        return ::testing::AssertionFailure() << "typeText: no text view";
    auto ready = ensureEditing(textView, textView->isEditing());
    if (!ready)
        return ready;
    // Goes by code point as well: a two-byte "é" arrives as one insertion, not as two broken
    // halves.
    for (const auto& character : characters(text))
        textView->insertText(character);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::deleteBackward(const std::shared_ptr<UITextField>& field, int times)
{
    if (!field)
        return ::testing::AssertionFailure() << "deleteBackward: no text field";
    auto ready = ensureEditing(field, field->isEditing());
    if (!ready)
        return ready;
    // With times at 0 or below nothing is deleted, but the field has still been given the
    // keyboard.
    for (int i = 0; i < times; ++i)
        field->deleteBackward();
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::composeText(const std::shared_ptr<UITextField>& field,
                                                     const std::string& marked)
{
    if (!field)
        return ::testing::AssertionFailure() << "composeText: no text field";
    auto ready = ensureEditing(field, field->isEditing());
    if (!ready)
        return ready;
    // Marked text is provisional, as with an input method for Chinese or Japanese;
    // commitComposition then ends it with the final text.
    field->setMarkedText(marked);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::commitComposition(const std::shared_ptr<UITextField>& field,
                                                           const std::string& final)
{
    if (!field)
        return ::testing::AssertionFailure() << "commitComposition: no text field";
    // Without marked text the insertion below would be ordinary typing, and the test would pass
    // without having tested a composition.
    if (!field->markedTextRange())
        return ::testing::AssertionFailure() << "commitComposition: nothing composed";
    field->insertText(final);
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UIKitHarness::pressReturn(const std::shared_ptr<UITextField>& field)
{
    if (!field)
        return ::testing::AssertionFailure() << "pressReturn: no text field";
    // Does not tap the field to start editing, unlike typing: a return key needs a keyboard that
    // already shows.
    if (!field->isEditing())
        return ::testing::AssertionFailure() << "pressReturn: no keyboard shows";
    field->pressReturnKey();
    settle();
    return ::testing::AssertionSuccess();
}

// ---- Alerts and sheets ----

std::shared_ptr<UIAlertView> UIKitHarness::frontAlert() const
{
    return UIAlertView::frontmostAlert();
}

::testing::AssertionResult UIKitHarness::answerAlert(long buttonIndex)
{
    auto alert = frontAlert();
    if (!alert)
        return ::testing::AssertionFailure() << "answerAlert: no alert shows";
    // Buttons count from 0, so an alert with two accepts 0 and 1. The check turns a wrong index
    // into a readable failure before the click is sent.
    if (buttonIndex < 0 || buttonIndex >= alert->numberOfButtons())
    {
        return ::testing::AssertionFailure()
               << "answerAlert: " << alert->description() << " has no button " << buttonIndex;
    }
    alert->clickButtonAtIndex(buttonIndex);
    settle();
    return ::testing::AssertionSuccess();
}

std::shared_ptr<UIActionSheet> UIKitHarness::frontActionSheet() const
{
    return UIActionSheet::frontmostActionSheet();
}

::testing::AssertionResult UIKitHarness::answerActionSheet(long buttonIndex)
{
    auto sheet = frontActionSheet();
    if (!sheet)
        return ::testing::AssertionFailure() << "answerActionSheet: no action sheet shows";
    // Same index rule as for alerts.
    if (buttonIndex < 0 || buttonIndex >= sheet->numberOfButtons())
    {
        return ::testing::AssertionFailure()
               << "answerActionSheet: " << sheet->description() << " has no button " << buttonIndex;
    }
    sheet->clickButtonAtIndex(buttonIndex);
    settle();
    return ::testing::AssertionSuccess();
}

// ---- Pictures ----

::testing::AssertionResult UIKitHarness::snapshot(const std::string& path)
{
    // An absolute path is used as it stands; any other is put inside the temporary folder and
    // disappears with it, so a picture meant to outlast the test needs an absolute path.
    std::string full = !path.empty() && path[0] == '/' ? path : sandbox_.path() + "/" + path;
    // Pending work and layout are finished first, so the picture does not show a half-updated
    // window.
    settle();
    std::string error;
    if (!snapshotWindowToPNG(window_, full, &error))
    {
        return ::testing::AssertionFailure() << "snapshot to " << full << " failed: " << error;
    }
    return ::testing::AssertionSuccess();
}

std::shared_ptr<UIImage> UIKitHarness::snapshotImage() const
{
    // Does not settle first, unlike snapshot: after changing a view directly, call settle before
    // taking this picture.
    return snapshotViewToImage(window_);
}

std::shared_ptr<UIImage> UIKitHarness::testImage(CGSize size)
{
    // One flat colour, so the expected pixel is the same wherever a test looks in the image.
    return UIImage::imageWithColor(UIColor::colorWithRedGreenBlueAlpha(0.2, 0.6, 0.9, 1), size);
}
