// The navigation bar the account screens draw themselves instead of the
// navigation controller's: a title (a label, an image or any view) centred
// in the bar, a left and a right button placed by the bar.
#pragma once

#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UIButton;
class UIColor;
class UIFont;
class UIImage;
class UIImageView;
class UILabel;

inline constexpr CGFloat kVornNavitationBarHeight = 52.5;

class VornNavitationBar : public UIView {
public:
    explicit VornNavitationBar(CGRect frame) : UIView(frame) {}

    // The title label sized for the title in the bar's own font, then the
    // colour and font applied when given (null keeps the label's).
    static std::shared_ptr<VornNavitationBar>
    initWithFrameWithTitleWithTitleColorWithFont(CGRect frame, const std::string& title, std::shared_ptr<UIColor> color,
                                                 std::shared_ptr<UIFont> font);
    // The view (may be null) centred in the bar.
    static std::shared_ptr<VornNavitationBar> initWithFrameWithTitleView(CGRect frame, std::shared_ptr<UIView> view);
    static std::shared_ptr<VornNavitationBar> initWithFrameWithTitleImage(CGRect frame, std::shared_ptr<UIImage> image);
    static std::shared_ptr<VornNavitationBar> initWithFrame(CGRect frame) {
        return initWithFrameWithTitleView(frame, nullptr);
    }

    const std::string& title() const { return title_; }
    // Takes the title view and image off the bar and shows the text in the label.
    void setTitle(const std::string& title);
    const std::shared_ptr<UIImage>& titleImage() const { return titleImage_; }
    // Takes the title view and label off the bar and shows the image.
    void setTitleImage(std::shared_ptr<UIImage> image);

    const std::shared_ptr<UIButton>& leftButton() const { return leftButton_; }
    // Replaces the left button: centred vertically, left edge at 20.
    void setLeftButton(std::shared_ptr<UIButton> button);
    const std::shared_ptr<UIButton>& rightButton() const { return rightButton_; }
    // Replaces the right button: centred vertically, right edge 5 from the bar's.
    void setRightButton(std::shared_ptr<UIButton> button);

    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<UIImageView>& titleImageView() const { return titleImageView_; }
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }

    // A linear gradient from startColor at start to endColor at end, clipped
    // to rect, in the device RGB space.
    static void DrawGradientColorRectPointPointOptionsStartColorEndColor(CGContextRef context, CGRect rect,
                                                                         CGPoint start, CGPoint end, unsigned options,
                                                                         const std::shared_ptr<UIColor>& startColor,
                                                                         const std::shared_ptr<UIColor>& endColor);

private:
    // Each made once, sized from what is set at that moment.
    void installTitleLabel();
    void installTitleImage();
    void removeTitleView();
    void removeTitleLabel();
    void removeTitleImageView();

    std::shared_ptr<UIButton> leftButton_, rightButton_;
    std::string title_;
    std::shared_ptr<UIImage> titleImage_;
    std::shared_ptr<UIImageView> titleImageView_;
    std::shared_ptr<UIView> titleView_;
    std::shared_ptr<UILabel> titleLabel_;
};
