// The rows of the video detail table: the title (also the "no comments"
// footer), the description, and a comment (also the comment input row,
// which sends "SubmitComment" and hands the new comment to its delegate).
// Each row builds its views on creation and sizes itself in set().
#pragma once

#include "app/service/ReviewModel.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"

#include <memory>
#include <string>

class UIImageView;
class UILabel;

// The label is measured and centred in layoutSubviews, so this row needs no set() call after its
// text changes.
class TitleTableViewCell : public UITableViewCell {
public:
    TitleTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
    void layoutSubviews() override;
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }

private:
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIView> line_;
};

class DescriptionTableViewCell : public UITableViewCell {
public:
    DescriptionTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
    // To be called after each change of desLabel's text; the cell keeps the height of the earlier
    // text until then.
    void set();
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UILabel>& desLabel() const { return desLabel_; }

private:
    std::shared_ptr<UILabel> titleLabel_, desLabel_;
    std::shared_ptr<UIView> line_;
};

// What the input row tells its screen. Begin comes only for a signed-in user, end on the Return
// key even when nothing was typed, and submitComplete only after the service has answered with
// success.
class ForumTableViewCellDelegate {
public:
    virtual ~ForumTableViewCellDelegate() = default;
    virtual void submitComplete(const std::shared_ptr<ReviewModel>& review) = 0;
    virtual void textFieldBeginEditing() = 0;
    virtual void textFieldEndEditing() = 0;
};

class ForumTableViewCell : public UITableViewCell, public UITextFieldDelegate, public UIAlertViewDelegate {
public:
    ForumTableViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier);
    // Measures the texts, so it belongs after setReviewModel. It also makes the cell the text
    // field's delegate, without which the input row would neither check the sign-in nor send.
    void set();
    void setReviewModel(std::shared_ptr<ReviewModel> review);
    const std::shared_ptr<ReviewModel>& reviewModel() const { return reviewModel_; }

    const std::shared_ptr<UIImageView>& headImgView() const { return headImgView_; }
    const std::shared_ptr<UILabel>& nickLabel() const { return nickLabel_; }
    const std::shared_ptr<UILabel>& agoTimeLabel() const { return agoTimeLabel_; }
    const std::shared_ptr<UILabel>& contentLabel() const { return contentLabel_; }
    // The input panel, hidden on creation; the screen shows it on the input row alone.
    const std::shared_ptr<UIView>& textView() const { return textView_; }
    const std::shared_ptr<UITextField>& askField() const { return askField_; }
    // Sent with the comment, so the input row needs it before Return is pressed.
    std::string videocode;
    // Weak, so a cell does not keep its screen alive.
    std::weak_ptr<ForumTableViewCellDelegate> delegate;

    bool textFieldShouldBeginEditing(UITextField& textField) override;
    bool textFieldShouldReturn(UITextField& textField) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

private:
    std::shared_ptr<UIImageView> headImgView_;
    std::shared_ptr<UILabel> nickLabel_, agoTimeLabel_, contentLabel_;
    std::shared_ptr<UIView> textView_;
    std::shared_ptr<UITextField> askField_;
    std::shared_ptr<ReviewModel> reviewModel_;
    std::shared_ptr<UIView> line_;
};
