#include "app/frame/KovexLeadView.h"

#include "app/service/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWindow.h"

namespace {

std::string pictureForHeight(CGFloat height, const char* small, const char* large) {
    if (height == 568) return small;
    if (height == 667 || height == 736) return large;
    return {};
}

}  // namespace

KovexLeadView::KovexLeadView(CGRect frame) : UIImageView(frame) {}

void KovexLeadView::setUp() {
    setUserInteractionEnabled(true);
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    setFrame(bounds);
    const std::string name = pictureForHeight(bounds.size.height, "imge_lead_iphone5", "imge_lead_iphone6P");
    if (!name.empty()) setImage(UIImage::imageNamed(name));
    addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(sharedAs<KovexLeadView>(), &KovexLeadView::hidenKovexLeadView));
}

void KovexLeadView::hidenKovexLeadView() {
    resignFirstResponder();
    removeFromSuperview();
}

openKovexLeadView::openKovexLeadView(CGRect frame) : UIImageView(frame) {}

void openKovexLeadView::setUp() {
    setAlpha(1);
    setUserInteractionEnabled(true);
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    setFrame(bounds);
    const std::string name = pictureForHeight(bounds.size.height, "kovex_leadimg640", "kovex_leadimg750");
    if (!name.empty()) setImage(UIImage::imageNamed(name));
    std::weak_ptr<openKovexLeadView> weak = sharedAs<openKovexLeadView>();
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 1500000000), dispatch_get_main_queue(), [weak] {
        if (auto self = weak.lock()) self->getinKovexWithLeadHiden();
    });
}

void openKovexLeadView::getinKovexWithLeadHiden() { removeFromSuperview(); }

void GuideVC::loadView() {
    UIViewController::loadView();
    scroll_view_ = std::make_shared<UIScrollView>(view()->bounds());
    scroll_view_->setPagingEnabled(true);
    scroll_view_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view()->addSubview(scroll_view_);
}

void GuideVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const char* pages[] = {"guide1", "guide2", "guide3"};
    scroll_view_->setContentSize(CGSizeMake(3 * screen.width, screen.height));
    for (int i = 0; i < 3; ++i) {
        auto page = std::make_shared<UIImageView>(CGRectMake(i * screen.width, 0, screen.width, screen.height));
        page->setBackgroundColor(UIColor::orangeColor());
        page->setImage(UIImage::imageNamed(pages[i]));
        page->setContentMode(UIViewContentModeScaleAspectFill);
        scroll_view_->addSubview(page);
        if (i == 2) {
            auto button = UIButton::buttonWithType(UIButtonTypeCustom);
            auto image = UIImage::imageNamed("getin");
            button->setImageForState(image, UIControlStateNormal);
            const CGSize size = image ? image->size() : CGSizeMake(0, 0);
            button->setFrame(CGRectMake(0, screen.height - 80, size.width, size.height));
            button->setCenter(CGPointMake(screen.width / 2, button->center().y));
            page->setUserInteractionEnabled(true);
            page->addSubview(button);
            button->addTargetActionForControlEvents(sharedAs<GuideVC>(), &GuideVC::getIn, UIControlEventTouchUpInside);
        }
    }
    Utils::saveDataTo(Value("guide"), kGuideArchive);
}

void GuideVC::getIn() {
    dismissViewControllerAnimatedCompletion(false);
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (!defaults->objectForKey(kIsOpenAppFirstKey).isNull()) return;
    leadView_ = std::make_shared<KovexLeadView>(CGRectZero);
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(leadView_);
    leadView_->setUp();
    defaults->setObjectForKey(Value("first"), kIsOpenAppFirstKey);
}
