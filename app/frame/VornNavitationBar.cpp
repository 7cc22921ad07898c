/*
 * Assembles a title bar whose middle holds a label, an image view or a view handed in. The
 * factories create the bar first and then install the title part, centred through VornUnit; the
 * title setters take the other kinds off before installing their own. The install steps do nothing
 * when their part already exists, which is why the setters still pass the new text or image on
 * afterwards. Buttons are replaced independently of the title.
 */
#include "app/frame/VornNavitationBar.h"

#include "app/service/VornHelp.h"
#include "app/service/VornUnit.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr CGFloat kTitleFontSize = 21;
// The title may use the bar's width less room for the two buttons.
constexpr CGFloat kTitleSideRoom = 100;
constexpr CGFloat kLeftButtonInset = 20;
constexpr CGFloat kRightButtonInset = 5;

}  // namespace

std::shared_ptr<VornNavitationBar> VornNavitationBar::initWithFrameWithTitleWithTitleColorWithFont(
    CGRect frame, const std::string& title, std::shared_ptr<UIColor> color, std::shared_ptr<UIFont> font) {
    auto bar = std::make_shared<VornNavitationBar>(frame);
    // Stored before installTitleLabel, which measures title_ to size the label.
    bar->title_ = title;
    bar->installTitleLabel();
    // Set after sizing: the label keeps the size the bar's own font gave it.
    bar->titleLabel_->setText(title);
    if (color) bar->titleLabel_->setTextColor(std::move(color));
    if (font) bar->titleLabel_->setFont(std::move(font));
    return bar;
}

std::shared_ptr<VornNavitationBar> VornNavitationBar::initWithFrameWithTitleView(CGRect frame,
                                                                                 std::shared_ptr<UIView> view) {
    auto bar = std::make_shared<VornNavitationBar>(frame);
    // With a null view the bar starts without a title part; initWithFrame relies on this.
    if (view) {
        bar->titleView_ = std::move(view);
        bar->addSubview(bar->titleView_);
        VornUnit::adjustTargetInCenterXYInView(bar->titleView_, bar);
    }
    return bar;
}

std::shared_ptr<VornNavitationBar> VornNavitationBar::initWithFrameWithTitleImage(CGRect frame,
                                                                                  std::shared_ptr<UIImage> image) {
    auto bar = std::make_shared<VornNavitationBar>(frame);
    bar->titleImage_ = std::move(image);
    bar->installTitleImage();
    return bar;
}

void VornNavitationBar::installTitleLabel() {
    if (titleLabel_) return;
    titleLabel_ = std::make_shared<UILabel>(CGRectMake(0, 0, 0, kVornNavitationBarHeight));
    auto font = UIFont::boldSystemFontOfSize(kTitleFontSize);
    titleLabel_->setFont(font);
    titleLabel_->setTextColor(UIColor::whiteColor());
    titleLabel_->setBackgroundColor(UIColor::clearColor());
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    // Lets text set later, which may be longer, shrink into the frame measured for the first
    // title.
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    addSubview(titleLabel_);
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    // The limit follows the screen, not the frame: on a 320-wide screen the title gets at most 220
    // by 52.5. The font passed here is the bold one at 21, so a font applied later does not change
    // the measured size.
    const CGSize size = VornHelp::shareVornHelp()->adjustTextWithBoundSizeWithFontAndLineSpacing(
        title_, CGSizeMake(screenWidth - kTitleSideRoom, kVornNavitationBarHeight), font, 0);
    titleLabel_->setFrame(CGRectMake(0, 0, size.width, size.height));
    // Centring comes last because it depends on the final size; the label was created with zero
    // width.
    VornUnit::adjustTargetInCenterXYInView(titleLabel_, sharedAs<UIView>());
}

void VornNavitationBar::installTitleImage() {
    if (titleImageView_ || !titleImage_) return;
    titleImageView_ = std::make_shared<UIImageView>(titleImage_);
    addSubview(titleImageView_);
    VornUnit::adjustTargetInCenterXYInView(titleImageView_, sharedAs<UIView>());
}

// A title part taken off the bar is dropped, so that showing it again
// makes it anew on the bar rather than keeping one that is off it.
void VornNavitationBar::removeTitleView() {
    if (!titleView_) return;
    titleView_->removeFromSuperview();
    titleView_.reset();
}

void VornNavitationBar::removeTitleLabel() {
    if (!titleLabel_) return;
    titleLabel_->removeFromSuperview();
    titleLabel_.reset();
}

void VornNavitationBar::removeTitleImageView() {
    if (!titleImageView_) return;
    titleImageView_->removeFromSuperview();
    titleImageView_.reset();
}

void VornNavitationBar::setTitle(const std::string& title) {
    title_ = title;
    removeTitleView();
    removeTitleImageView();
    // A label still on the bar keeps its frame, colour and font. One made anew, after an image was
    // shown, starts white in the bar's bold font, so a caller's own colour and font must be
    // applied again.
    installTitleLabel();
    titleLabel_->setText(title);
}

void VornNavitationBar::setTitleImage(std::shared_ptr<UIImage> image) {
    removeTitleView();
    removeTitleLabel();
    titleImage_ = std::move(image);
    installTitleImage();
    // Needed when the image view already existed, since installTitleImage then returned early. A
    // null image empties that view but leaves it on the bar.
    if (titleImageView_) titleImageView_->setImage(titleImage_);
}

void VornNavitationBar::setLeftButton(std::shared_ptr<UIButton> button) {
    if (leftButton_) leftButton_->removeFromSuperview();
    leftButton_ = std::move(button);
    if (!leftButton_) return;
    auto self = sharedAs<UIView>();
    VornUnit::adjustTargetInCenterYInView(leftButton_, self);
    VornUnit::adjustTargetInLefterPositionInViewSuspendHeight(leftButton_, self, kLeftButtonInset);
    addSubview(leftButton_);
}

void VornNavitationBar::setRightButton(std::shared_ptr<UIButton> button) {
    if (rightButton_) rightButton_->removeFromSuperview();
    rightButton_ = std::move(button);
    if (!rightButton_) return;
    auto self = sharedAs<UIView>();
    VornUnit::adjustTargetInCenterYInView(rightButton_, self);
    // On a 320-wide bar a 40-wide button starts at 275, since 320 - 5 - 40 = 275.
    VornUnit::adjustTargetInRighterPositionInViewSuspendHeight(rightButton_, self, kRightButtonInset);
    addSubview(rightButton_);
}

void VornNavitationBar::DrawGradientColorRectPointPointOptionsStartColorEndColor(
    CGContextRef context, CGRect rect, CGPoint start, CGPoint end, unsigned options,
    const std::shared_ptr<UIColor>& startColor, const std::shared_ptr<UIColor>& endColor) {
    if (!context || !startColor || !endColor) return;
    auto gradient = CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB(), {startColor, endColor}, {0, 1});
    // The saved state confines the clip to this call; without the restore, the caller's later
    // drawing would stay cut to rect. The clip also bounds what the options paint beyond start and
    // end.
    CGContextSaveGState(context);
    CGContextAddRect(context, rect);
    CGContextClip(context);
    CGContextDrawLinearGradient(context, gradient, start, end, options);
    CGContextRestoreGState(context);
}
