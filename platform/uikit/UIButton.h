// UIButton: a control with a title, an image and a background image per
// state. A state without its own value uses the normal state's (a
// highlighted-and-selected state first tries selected, as on the device).
//
// Layout: the image and the title stand side by side (image first), as a
// group placed in the content rectangle (bounds minus contentEdgeInsets)
// by the content alignments; imageEdgeInsets and titleEdgeInsets then move
// each one. The background image fills the bounds.
#pragma once

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIControl.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class UIImage;
class UILabel;
class UIImageView;

enum UIButtonType : long {
    UIButtonTypeCustom = 0,
    UIButtonTypeSystem = 1,
    UIButtonTypeDetailDisclosure = 2,
    UIButtonTypeInfoLight = 3,
    UIButtonTypeInfoDark = 4,
    UIButtonTypeContactAdd = 5,
    UIButtonTypeRoundedRect = UIButtonTypeSystem,
};

class UIButton : public UIControl {
public:
    // A custom button; buttonWithType makes the others.
    UIButton();
    explicit UIButton(CGRect frame);
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);

    UIButtonType buttonType() const { return type_; }

    void setTitleForState(const std::string& title, unsigned long state);
    void setTitleColorForState(std::shared_ptr<UIColor> color, unsigned long state);
    void setAttributedTitleForState(const NSAttributedString& title, unsigned long state);
    void setImageForState(std::shared_ptr<UIImage> image, unsigned long state);
    void setBackgroundImageForState(std::shared_ptr<UIImage> image, unsigned long state);

    // With the fallback to the normal state; empty / null when none.
    std::string titleForState(unsigned long state) const;
    std::shared_ptr<UIColor> titleColorForState(unsigned long state) const;
    std::optional<NSAttributedString> attributedTitleForState(unsigned long state) const;
    std::shared_ptr<UIImage> imageForState(unsigned long state) const;
    std::shared_ptr<UIImage> backgroundImageForState(unsigned long state) const;

    // For the current state.
    std::string currentTitle() const { return titleForState(state()); }
    std::shared_ptr<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label and image view the button lays out; set their fonts here.
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UIImageView>& imageView() const { return imageView_; }

    UIEdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);
    bool adjustsImageWhenHighlighted() const { return adjustsImageWhenHighlighted_; }
    void setAdjustsImageWhenHighlighted(bool adjusts) { adjustsImageWhenHighlighted_ = adjusts; }
    bool adjustsImageWhenDisabled() const { return adjustsImageWhenDisabled_; }
    void setAdjustsImageWhenDisabled(bool adjusts) { adjustsImageWhenDisabled_ = adjusts; }
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }

    // Where the background, image and title go for a given bounds.
    CGRect contentRectForBounds(CGRect bounds) const;
    CGRect titleRectForContentRect(CGRect contentRect) const;
    CGRect imageRectForContentRect(CGRect contentRect) const;
    CGRect backgroundRectForBounds(CGRect bounds) const { return bounds; }

    // Image and title side by side plus the content insets.
    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

protected:
    explicit UIButton(UIButtonType type);
    void controlStateChanged() override;

private:
    void build();
    void refreshContent();
    CGSize titleSize() const;
    CGSize imageSize() const;
    CGRect groupRect(CGRect contentRect) const;

    UIButtonType type_ = UIButtonTypeCustom;
    std::map<unsigned long, std::string> titles_;
    std::map<unsigned long, std::shared_ptr<UIColor>> titleColors_;
    std::map<unsigned long, NSAttributedString> attributedTitles_;
    std::map<unsigned long, std::shared_ptr<UIImage>> images_;
    std::map<unsigned long, std::shared_ptr<UIImage>> backgroundImages_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UIEdgeInsets contentInsets_{};
    UIEdgeInsets titleInsets_{};
    UIEdgeInsets imageInsets_{};
    bool adjustsImageWhenHighlighted_ = true;
    bool adjustsImageWhenDisabled_ = true;
    bool showsTouchWhenHighlighted_ = false;
};
