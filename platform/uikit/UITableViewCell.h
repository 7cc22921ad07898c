// UITableViewCell: one row of a table: a content view holding the
// standard text, detail and image views of its style, an accessory on the
// right, the selection and highlight states, and the editing state the
// table passes on.
//
// Layout follows the device's standard cells: a 15-point margin, the image
// (when set) before the texts, the detail below the text (subtitle), at
// the right (value 1) or after a blue right-aligned text (value 2); an
// accessory takes the right end and shrinks the content view, as does the
// 38-point editing control at the left while editing. A table that
// selects several rows while editing gives its cells a selection mark
// there instead: an empty circle, filled blue with a white tick while the
// row is selected.
//
// Subclasses build their own views in their constructor (the device's
// initWithStyle:reuseIdentifier:) and override the virtual setters to follow
// the states.
#pragma once

#include "platform/uikit/UIView.h"

#include <functional>
#include <memory>
#include <string>

class UILabel;
class UIImageView;
class UIButton;
class UITableView;

enum UITableViewCellStyle : long {
    UITableViewCellStyleDefault = 0,
    UITableViewCellStyleValue1 = 1,
    UITableViewCellStyleValue2 = 2,
    UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellSelectionStyle : long {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
    UITableViewCellSelectionStyleDefault = 3,
};

enum UITableViewCellAccessoryType : long {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator = 1,
    UITableViewCellAccessoryDetailDisclosureButton = 2,
    UITableViewCellAccessoryCheckmark = 3,
    UITableViewCellAccessoryDetailButton = 4,
};

enum UITableViewCellEditingStyle : long {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete = 1,
    UITableViewCellEditingStyleInsert = 2,
};

enum UITableViewCellSeparatorStyle : long {
    UITableViewCellSeparatorStyleNone = 0,
    UITableViewCellSeparatorStyleSingleLine = 1,
    UITableViewCellSeparatorStyleSingleLineEtched = 2,
};

class UITableViewCell : public UIView {
public:
    // A default-style cell without a reuse identifier (initWithFrame:).
    UITableViewCell();
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
    ~UITableViewCell() override;

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The table calls it when the cell is taken out of its reuse queue.
    virtual void prepareForReuse() {}

    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    const std::shared_ptr<UILabel>& textLabel() const { return textLabel_; }
    // Null for the default style, as on the device.
    const std::shared_ptr<UILabel>& detailTextLabel() const { return detailTextLabel_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Shown instead of the accessory type when set.
    const std::shared_ptr<UIView>& accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);

    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelectedAnimated(selected, false); }
    virtual void setSelectedAnimated(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
    virtual void setHighlightedAnimated(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    virtual void setEditingAnimated(bool editing, bool animated);
    // The swiped row's delete button shows.
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }

    // Behind the content; the selected one replaces it while selected or
    // highlighted (when the selection style is not none).
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    // The separator's margins within the cell (15 on the left by default).
    UIEdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(UIEdgeInsets inset);

    void layoutSubviews() override;
    std::string description() const override;

private:
    friend class UITableView;
    void build();
    void refreshStateViews();
    void setSeparatorStyle(UITableViewCellSeparatorStyle style, const std::shared_ptr<UIColor>& color);
    void setShowsEditingControl(bool shows);
    void setShowsSelectionMark(bool shows);
    void refreshSelectionMark();
    void showDeleteConfirmation(const std::string& title, std::function<void()> confirm);
    void hideDeleteConfirmation();
    CGFloat accessoryWidth() const;

    UITableViewCellStyle style_ = UITableViewCellStyleDefault;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
    std::shared_ptr<UIView> accessoryView_;
    std::shared_ptr<UIView> standardAccessory_;  // drawn for accessoryType
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<UIView> selectedBackgroundView_;
    std::shared_ptr<UIView> separator_;
    std::shared_ptr<UIButton> deleteButton_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleDefault;
    UIEdgeInsets separatorInset_{0, 15, 0, 0};
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showsEditingControl_ = false;
    bool showsSelectionMark_ = false;
    std::shared_ptr<UIView> selectionMark_;  // made when first shown: the empty circle
    std::shared_ptr<UIView> selectionTick_;  // its filled form, inside it
};
