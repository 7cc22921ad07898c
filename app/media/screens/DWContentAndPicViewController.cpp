/*
 * Builds a paged picture viewer from one network reply. viewDidLoad starts the request; takeReply
 * stores captions and picture addresses in parallel vectors, then builds the views and fills the
 * caption panel on the main queue. From then on index_ is the shared state: paging and caption
 * swipes both change it and call handleTheScrVText, which lays the panel out again and moves the
 * drag recogniser to the current picture. zoomed_ tells apart two modes, paging with the panel in
 * sight and dragging with the panel slid out, which disableMove and enableMove switch.
 */
#include "app/media/screens/DWContentAndPicViewController.h"

#include "app/models/ColumnModel.h"
#include "app/models/RecommendModel.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/VornString.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

namespace {

constexpr double kZoomSeconds = 0.4;
constexpr CGFloat kBarAndStatusHeight = 64;

}  // namespace

// The point and the container's frame are both in the scroll view's content coordinates, so the
// comparison holds at any scroll offset. The container itself is returned rather than a label in
// it, because the swipe recognisers are attached to it.
std::shared_ptr<UIView> ScrollerNoUserInterface::hitTestWithEvent(CGPoint point, UIEvent*) {
    if (!container || isHidden() || !isUserInteractionEnabled()) return nullptr;
    return point.y >= container->frame().origin.y ? container : nullptr;
}

// A caption shorter than kLabelHeader gets a fixed panel of 130 points that has nothing to scroll.
// A longer one gets a panel as high as the whole caption, with the container pushed down by h - L
// so that the title row and the first 100 points show at offset 0. At h = 100 both branches give
// the same rectangles, so the panel does not jump at the limit.
CaptionPanelGeometry captionPanelGeometry(CGFloat h, CGFloat W, CGFloat A) {
    const CGFloat L = DWContentAndPicViewController::kLabelHeader, row = DWContentAndPicViewController::kTitleRow;
    if (h < L) return {CGRectMake(0, A - L - row, W, L + row), CGSizeMake(W, L + row), CGRectMake(0, 0, W, L + row)};
    // With h = 160 and A = 600 the panel is at y 410 and 190 high, the content is 250 high and the
    // container starts at 60. Scrolling by those 60 points brings the container to the top of the
    // panel and shows the whole caption.
    return {CGRectMake(0, A - h - row, W, h + row), CGSizeMake(W, 2 * h - L + row), CGRectMake(0, h - L, W, h + row)};
}

void DWContentAndPicViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
    // The bar buttons need a model to act on; a screen opened with just an infoId goes without
    // them.
    if (recommendModel || columnModel) {
        bar_ = makeContentBarButtons(infoId, &recommendModel, &columnModel, &delegate, weak_from_this());
        navigationItem().setRightBarButtonItems(bar_.items);
    }
    loadPictures();
}

void DWContentAndPicViewController::loadPictures() {
    Value parameters = Value::dict({{ServiceParameter::infoid, infoId}});
    // The request may outlive the screen, so the callback holds a weak pointer and drops a reply
    // that comes too late. On failure no views are built, and scrV_ and scrVText_ stay null.
    std::weak_ptr<DWContentAndPicViewController> weak = sharedAs<DWContentAndPicViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::ImgDetail), parameters,
        [weak](const Value& reply) {
            if (auto self = weak.lock()) self->takeReply(reply);
        },
        [] {}, true);
}

void DWContentAndPicViewController::takeReply(const Value& reply) {
    const Value& list = reply["imglist"];
    for (std::size_t i = 0; i < list.count(); ++i) {
        // Both vectors grow together, so one index finds the caption and the address of the same
        // picture.
        arrStr_.push_back(list[i]["imgdesc"].stringValue());
        arrImgName_.push_back(list[i]["imgpath"].stringValue());
    }
    title_ = reply["infotitle"].stringValue();
    const auto count = static_cast<std::int64_t>(list.count());
    std::weak_ptr<DWContentAndPicViewController> weak = sharedAs<DWContentAndPicViewController>();
    // The order in this block matters. buildViews sizes the pages by kNumOfPic_ and creates
    // lbTitle_, and handleTheScrVText uses pan_ without a null check as soon as there is a
    // picture.
    dispatch_async(dispatch_get_main_queue(), [weak, count] {
        auto self = weak.lock();
        if (!self) return;
        self->kNumOfPic_ = count;
        self->index_ = 0;
        self->pan_ = std::make_shared<UIPanGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>& r) {
            if (auto s = weak.lock()) s->moveAction(r);
        });
        self->buildViews();
        self->lbTitle_->setText(self->title_);
        self->handleTheScrVText();
    });
}

void DWContentAndPicViewController::buildViews() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat W = screen.width, A = screen.height - kBarAndStatusHeight;
    view()->setBackgroundColor(UIColor::blackColor());
    if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(false);

    scrV_ = std::make_shared<UIScrollView>(CGRectMake(0, 0, W, A));
    scrV_->setDelegate(sharedAs<DWContentAndPicViewController>());
    scrV_->setPagingEnabled(true);
    scrV_->setShowsHorizontalScrollIndicator(false);
    scrV_->setShowsVerticalScrollIndicator(false);
    scrV_->setContentSize(CGSizeMake(W * static_cast<CGFloat>(kNumOfPic_), A));
    view()->addSubview(scrV_);

    // The recognisers are owned by views that this controller owns; a strong pointer in their
    // callbacks would form a cycle and keep the screen alive.
    std::weak_ptr<DWContentAndPicViewController> weak = sharedAs<DWContentAndPicViewController>();
    for (std::int64_t i = 0; i < kNumOfPic_; ++i) {
        auto picture = std::make_shared<UIImageView>(CGRectMake(static_cast<CGFloat>(i) * W, 0, W, A));
        picture->setContentMode(UIViewContentModeScaleAspectFit);
        setImageWithURLPlaceholderImage(picture, arrImgName_[static_cast<std::size_t>(i)],
                                        UIImage::imageNamed("placeholderImage"), ImageLoadLowPriority);
        picture->setUserInteractionEnabled(true);
        picture->setMultipleTouchEnabled(true);
        picture->addGestureRecognizer(
            std::make_shared<UIPinchGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>& r) {
                if (auto s = weak.lock()) s->scalePic(r);
            }));
        auto doubleTap =
            std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>& r) {
                if (auto s = weak.lock()) s->tapAction(r);
            });
        doubleTap->setNumberOfTapsRequired(2);
        picture->addGestureRecognizer(doubleTap);
        scrV_->addSubview(picture);
        arrImgV_.push_back(picture);
    }

    scrVText_ = std::make_shared<ScrollerNoUserInterface>(CGRectZero);
    view()->addSubview(scrVText_);
    scrVText_->setShowsVerticalScrollIndicator(false);
    scrVText_->setBounces(false);
    scrVText_->container = std::make_shared<UIView>(CGRectZero);
    scrVText_->addSubview(scrVText_->container);
    scrVText_->container->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.2));

    lbContent_ = std::make_shared<UILabel>(CGRectZero);
    lbIndex_ = std::make_shared<UILabel>(CGRectZero);
    lbIndex_->setTextAlignment(NSTextAlignmentRight);
    lbTitle_ = std::make_shared<UILabel>(CGRectZero);
    for (const auto& label : {lbContent_, lbIndex_, lbTitle_}) {
        label->setTextColor(UIColor::whiteColor());
        scrVText_->container->addSubview(label);
    }
    // There is one recogniser per direction because swipAction reads the direction back from the
    // recogniser to choose between the previous and the next picture.
    for (unsigned direction : {UISwipeGestureRecognizerDirectionLeft, UISwipeGestureRecognizerDirectionRight}) {
        auto swipe = std::make_shared<UISwipeGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>& r) {
            if (auto s = weak.lock()) s->swipAction(r);
        });
        swipe->setDirection(direction);
        scrVText_->container->addGestureRecognizer(swipe);
    }
}

// Brings the panel, the labels and the drag recogniser in line with index_. It must run after each
// change of index_, and it ends in disableMove, so a new page starts with paging on and the
// caption at its top.
void DWContentAndPicViewController::handleTheScrVText() {
    if (!scrVText_) return;
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat W = screen.width, A = screen.height - kBarAndStatusHeight;
    // A set without pictures has no caption: the panel keeps its title row
    // and shows "0/0".
    const std::string caption = index_ >= 0 && index_ < static_cast<std::int64_t>(arrStr_.size())
                                    ? arrStr_[static_cast<std::size_t>(index_)]
                                    : "";
    const CGFloat h = static_cast<CGFloat>(VornString::calculateHeightWithWidth(caption, W - 20));
    const CaptionPanelGeometry g = captionPanelGeometry(h, W, A);
    scrVText_->setFrame(g.panel);
    scrVText_->setContentSize(g.contentSize);
    scrVText_->container->setFrame(g.container);

    lbIndex_->setFrame(CGRectMake(W - 70, 0, 60, kTitleRow));
    // index_ is 0 for an empty set too, so the count decides whether to add 1.
    lbIndex_->setText(NSString::stringWithFormat("%ld/%ld", static_cast<long>(kNumOfPic_ ? index_ + 1 : 0),
                                                 static_cast<long>(kNumOfPic_)));
    // The title ends at W - 70, just where the index label begins.
    lbTitle_->setFrame(CGRectMake(10, 0, W - 80, kTitleRow));
    lbContent_->setFrame(CGRectMake(10, kTitleRow, W - 20, h));
    lbContent_->setNumberOfLines(0);
    lbContent_->setText(caption);

    if (index_ >= 0 && index_ < static_cast<std::int64_t>(arrImgV_.size())) {
        // One pan recogniser serves all the pictures: it leaves the last one before it joins the
        // current one.
        if (auto previous = pan_->view()) previous->removeGestureRecognizer(pan_);
        arrImgV_[static_cast<std::size_t>(index_)]->addGestureRecognizer(pan_);
    }
    disableMove();
}

// An offset of -130 puts the container just below the panel's visible part for any caption: with h
// = 160 the panel shows -130 to 60 and the container starts at 60. Swipes therefore no longer
// reach it, and with paging off as well the page cannot change under a zoomed picture.
void DWContentAndPicViewController::enableMove() {
    scrVText_->setContentOffsetAnimated(CGPointMake(0, -(kLabelHeader + kTitleRow)), true);
    if (pan_) pan_->setEnabled(true);
    scrV_->setScrollEnabled(false);
}

void DWContentAndPicViewController::disableMove() {
    scrVText_->setContentOffsetAnimated(CGPointMake(0, 0), true);
    if (pan_) pan_->setEnabled(false);
    scrV_->setScrollEnabled(true);
}

void DWContentAndPicViewController::tapAction(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto picture = recognizer ? recognizer->view() : nullptr;
    if (!picture) return;
    const bool wasZoomed = zoomed_;
    UIView::animateWithDurationAnimations(kZoomSeconds, [picture, wasZoomed] {
        // The transform is set outright, not multiplied, so zooming out also discards earlier
        // pinches and drags.
        picture->setTransform(wasZoomed ? CGAffineTransformIdentity : CGAffineTransformMakeScale(2, 2));
    });
    if (wasZoomed) disableMove();
    else enableMove();
    zoomed_ = !zoomed_;
}

void DWContentAndPicViewController::scalePic(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto pinch = std::dynamic_pointer_cast<UIPinchGestureRecognizer>(recognizer);
    auto picture = pinch ? pinch->view() : nullptr;
    if (!picture) return;
    picture->setTransform(CGAffineTransformScale(picture->transform(), pinch->scale(), pinch->scale()));
    // Resetting the scale makes each callback deliver just the change since the last one: 1.2 and
    // then 1.25 multiply to 1.5. Without it the growth would be applied again and again.
    pinch->setScale(1);
    if (!zoomed_) {
        enableMove();
        zoomed_ = true;
    }
}

void DWContentAndPicViewController::moveAction(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto pan = std::dynamic_pointer_cast<UIPanGestureRecognizer>(recognizer);
    auto picture = pan ? pan->view() : nullptr;
    if (!picture) return;
    const CGPoint moved = pan->translationInView(view());
    picture->setTransform(CGAffineTransformTranslate(picture->transform(), moved.x, moved.y));
    // Cleared for the same reason as the pinch scale, so that each call adds just the latest
    // movement.
    pan->setTranslationInView(CGPointMake(0, 0), view());
}

void DWContentAndPicViewController::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    if (W <= 0) return;
    // Paging stops at whole multiples of W, so the quotient is the page: offset 640 at width 320
    // gives 2.
    index_ = static_cast<std::int64_t>(scrollView.contentOffset().x / W);
    handleTheScrVText();
}

// The caller must pass an index within the set. The caption is refreshed here because a scroll
// started by code does not end in scrollViewDidEndDecelerating.
void DWContentAndPicViewController::goToIndex(std::int64_t index) {
    index_ = index;
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    scrV_->setContentOffsetAnimated(CGPointMake(W * static_cast<CGFloat>(index_), 0), true);
    handleTheScrVText();
}

// A swipe to the right goes back and one to the left goes on, stopping at either end. With no
// pictures neither condition holds, so goToIndex is not reached.
void DWContentAndPicViewController::swipAction(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto swipe = std::dynamic_pointer_cast<UISwipeGestureRecognizer>(recognizer);
    if (!swipe) return;
    if (swipe->direction() == UISwipeGestureRecognizerDirectionRight && index_ > 0) goToIndex(index_ - 1);
    else if (swipe->direction() == UISwipeGestureRecognizerDirectionLeft && index_ < kNumOfPic_ - 1)
        goToIndex(index_ + 1);
}
