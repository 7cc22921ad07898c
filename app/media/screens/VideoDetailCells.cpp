/*
 * Builds the rows of the video detail table and works out the heights of the description and
 * comment rows from their texts. The constructors place the views with provisional frames; once
 * the texts are in, set() measures them, resizes the cell and moves the grey line to the bottom
 * edge. The title row just centres its label at each layout pass. One class serves both comments
 * and the input row, whose panel lies over the labels. A typed comment goes to the service and
 * then to the delegate.
 */
#include "app/media/screens/VideoDetailCells.h"

#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/AccountScreens.h"
#include "app/service/MRUserInfo.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/UIKitCategories.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr const char* kDetailFont = "FZLanTingHeiS-R-GB";

CGFloat mainScreenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

std::shared_ptr<UILabel> detailLabel(CGFloat size) {
    auto label = std::make_shared<UILabel>(CGRectZero);
    label->setFont(TextFont::fontNameSize(kDetailFont, size));
    return label;
}

// The grey line along the bottom of a row.
std::shared_ptr<UIView> separatorLine(UITableViewCell& cell) {
    // Placed by the height the cell has now: in a 44-point cell it starts at 43.5. A cell that
    // changes height later has to move it.
    auto line = std::make_shared<UIView>(CGRectMake(0, cell.frame().size.height - 0.5, mainScreenWidth(), 0.5));
    line->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.8667, 0.8667, 0.8667, 1));
    cell.contentView()->addSubview(line);
    return line;
}

void moveLineToBottom(UIView& line, CGFloat height) {
    CGRect f = line.frame();
    f.origin.y = height - 0.5;
    line.setFrame(f);
}

void setCellHeight(UITableViewCell& cell, CGFloat height) {
    CGRect f = cell.frame();
    f.size.height = height;
    cell.setFrame(f);
}

}  // namespace

TitleTableViewCell::TitleTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    titleLabel_ = detailLabel(13);
    titleLabel_->setFrame(CGRectMake(20, 10, 0, 0));
    contentView()->addSubview(titleLabel_);
    line_ = separatorLine(*this);
}

void TitleTableViewCell::layoutSubviews() {
    // The base class lays out first, so this placement has the last word. In a 44-point row a
    // label 16 points high gets y = (44 - 16) / 2 = 14, while x stays at 20.
    UITableViewCell::layoutSubviews();
    titleLabel_->sizeToFit();
    CGRect f = titleLabel_->frame();
    f.origin.y = (frame().size.height - f.size.height) / 2;
    titleLabel_->setFrame(f);
}

DescriptionTableViewCell::DescriptionTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    titleLabel_ = detailLabel(11);
    titleLabel_->setFrame(CGRectMake(20, 10, 0, 0));
    titleLabel_->setText("简介");
    titleLabel_->sizeToFit();
    contentView()->addSubview(titleLabel_);
    desLabel_ = detailLabel(11);
    desLabel_->setFrame(CGRectMake(20, CGRectGetMaxY(titleLabel_->frame()) + 15, mainScreenWidth() - 40, 0));
    desLabel_->setNumberOfLines(0);
    contentView()->addSubview(desLabel_);
    line_ = separatorLine(*this);
}

void DescriptionTableViewCell::set() {
    // The full width is restored before measuring, since sizeToFit may have narrowed the label for
    // an earlier, shorter text, and a reused cell would then wrap the next one too early.
    desLabel_->setFrame(CGRectMake(20, CGRectGetMaxY(titleLabel_->frame()) + 10, mainScreenWidth() - 40, 0));
    desLabel_->sizeToFit();
    CGRect f = frame();
    // With the heading ending at 25 and a description 60 points high, the label runs from 35 to 95
    // and the cell becomes 105 high.
    f.size = CGSizeMake(mainScreenWidth(), CGRectGetMaxY(desLabel_->frame()) + 10);
    setFrame(f);
    moveLineToBottom(*line_, f.size.height);
}

ForumTableViewCell::ForumTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.9412, 0.9412, 0.9412, 1));
    const CGFloat height = frame().size.height;
    headImgView_ = std::make_shared<UIImageView>(CGRectMake(20, 15, 50, 50));
    headImgView_->setBackgroundColor(UIColor::orangeColor());
    headImgView_->layer()->setCornerRadius(25);
    headImgView_->setClipsToBounds(true);
    contentView()->addSubview(headImgView_);
    const CGFloat avatarRight = CGRectGetMaxX(headImgView_->frame());
    nickLabel_ = detailLabel(11);
    nickLabel_->setFrame(CGRectMake(avatarRight + 10, 20, 0, 0));
    nickLabel_->setTextColor(UIColor::colorWithRedGreenBlueAlpha(116 / 255.0, 187 / 255.0, 240 / 255.0, 1));
    contentView()->addSubview(nickLabel_);
    agoTimeLabel_ = detailLabel(10);
    agoTimeLabel_->setFrame(CGRectMake(CGRectGetMaxX(nickLabel_->frame()) + 15, 20, 0, 0));
    agoTimeLabel_->setTextColor(UIColor::lightGrayColor());
    contentView()->addSubview(agoTimeLabel_);
    contentLabel_ = detailLabel(11);
    contentLabel_->setFrame(CGRectMake(avatarRight + 5, 55, mainScreenWidth() - 130, 0));
    contentLabel_->setNumberOfLines(0);
    contentView()->addSubview(contentLabel_);
    // Begins at x = 80 and ends 20 short of the screen edge: 220 wide on a 320-point screen. Added
    // after the labels and in the cell's own background colour, it hides them when shown.
    textView_ =
        std::make_shared<UIView>(CGRectMake(avatarRight + 10, 0, mainScreenWidth() - 20 - (avatarRight + 10), height));
    textView_->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0.9412, 0.9412, 0.9412, 1));
    textView_->setHidden(true);
    askField_ = std::make_shared<UITextField>(CGRectMake(0, 20, textView_->frame().size.width, 30));
    askField_->setPlaceholder("说两句吧~");
    askField_->setFont(TextFont::fontNameSize(kDetailFont, 11));
    askField_->setBorderStyle(UITextBorderStyleRoundedRect);
    askField_->setReturnKeyType(UIReturnKeySend);
    textView_->addSubview(askField_);
    contentView()->addSubview(textView_);
    line_ = separatorLine(*this);
}

// Fills in the texts without measuring them, so set() has to follow. A null review is stored but
// leaves the picture and texts as they were.
void ForumTableViewCell::setReviewModel(std::shared_ptr<ReviewModel> review) {
    reviewModel_ = std::move(review);
    if (!reviewModel_) return;
    setImageWithURLPlaceholderImage(headImgView_, reviewModel_->photo, UIImage::imageNamed("placeholderImage"));
    nickLabel_->setText(reviewModel_->nickname);
    agoTimeLabel_->setText(reviewModel_->submittimes);
    contentLabel_->setText(reviewModel_->commentcontent);
}

void ForumTableViewCell::set() {
    // Done here and not in the constructor, because no shared pointer to the cell exists until
    // construction is over.
    askField_->setDelegate(sharedAs<ForumTableViewCell>());
    nickLabel_->sizeToFit();
    agoTimeLabel_->sizeToFit();
    CGRect t = agoTimeLabel_->frame();
    t.origin = CGPointMake(CGRectGetMaxX(nickLabel_->frame()) + 15, 20);
    agoTimeLabel_->setFrame(t);
    agoTimeLabel_->setCenter(CGPointMake(agoTimeLabel_->center().x, nickLabel_->center().y));
    contentLabel_->setFrame(CGRectMake(CGRectGetMaxX(headImgView_->frame()) + 10, 45, mainScreenWidth() - 130, 0));
    contentLabel_->sizeToFit();
    // An empty comment, as in the input row, falls back to the avatar's bottom edge: 65 + 10 gives
    // a 75-point row. A comment 40 points high ends at 85 and gives 95.
    const CGFloat bottom = contentLabel_->frame().size.height != 0 ? CGRectGetMaxY(contentLabel_->frame())
                                                                   : CGRectGetMaxY(headImgView_->frame());
    setCellHeight(*this, bottom + 10);
    moveLineToBottom(*line_, bottom + 10);
}

bool ForumTableViewCell::textFieldShouldBeginEditing(UITextField&) {
    // Signed-out users get the alert in place of the keyboard. Returning false before the delegate
    // is told keeps the screen from showing its dimming view.
    if (!MRUserInfo::sharedMRUserInfo()->isAreadyLoggin()) {
        auto alert = std::make_shared<UIAlertView>("提示", "请先登录", sharedAs<ForumTableViewCell>(), "取消",
                                                   std::vector<std::string>{"登录"});
        alert->show();
        return false;
    }
    if (auto d = delegate.lock()) d->textFieldBeginEditing();
    return true;
}

bool ForumTableViewCell::textFieldShouldReturn(UITextField& textField) {
    // The keyboard goes and the delegate hears of it before the text is looked at, so an empty
    // field ends editing too, but sends nothing.
    textField.resignFirstResponder();
    if (auto d = delegate.lock()) d->textFieldEndEditing();
    const std::string text = textField.text();
    if (text.empty()) return true;
    Value parameters =
        Value::dict({{ServiceParameter::videocode, videocode}, {ServiceParameter::commentcontent, text}});
    std::weak_ptr<ForumTableViewCell> weak = sharedAs<ForumTableViewCell>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::SubmitComment), parameters,
        [weak, text](const Value&) {
            auto self = weak.lock();
            if (!self) return;
            // The new row is made up from the signed-in user and the sent text, without fetching
            // the list again. The field is cleared only here, after success, so a failed comment
            // stays there to be sent again.
            auto review = std::make_shared<ReviewModel>();
            auto user = MRUserInfo::sharedMRUserInfo();
            review->nickname = user->nickname();
            review->photo = user->photo();
            review->commentcontent = text;
            review->submittimes = "现在";
            if (auto d = self->delegate.lock()) d->submitComplete(review);
            self->askField_->setText("");
        },
        [] {}, false);
    return true;
}

void ForumTableViewCell::alertViewClickedButtonAtIndex(UIAlertView&, long buttonIndex) {
    // Index 0 is the cancel button, 1 the sign-in button. A cell cannot present a screen itself,
    // so the tab bar controller does it.
    if (buttonIndex != 1) return;
    auto app = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (app && app->tabbarVC())
        app->tabbarVC()->presentViewControllerAnimatedCompletion(AccountScreens::makeSignIn(0), true);
}
