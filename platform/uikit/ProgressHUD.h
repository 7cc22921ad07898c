// ProgressHUD: the progress and toast overlay. It covers the view it is
// shown in (taking the touches meant for it while it shows) and draws a
// dark rounded box in the middle: a spinner above an optional label in
// the indeterminate mode, the label alone in the text mode (the
// application's toasts). margin is the box's padding around its content;
// xOffset and yOffset move the box from the view's centre.
//
// Showing and hiding may be animated (an alpha fade of 0.3 s on the clock
// seam, its end values in place at once, as UIView animations are);
// removeFromSuperViewOnHide takes the overlay out of its view once it has
// faded. hideAnimatedAfterDelay waits on the clock seam, so a test moves
// a VirtualClock instead of waiting.
//
// Every overlay that shows is recorded with its text and the times it
// showed and hid, so tests can read which toasts the user saw.
#pragma once

#include "platform/dispatch/DispatchClock.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UILabel;
class UIFont;

enum ProgressHUDMode : long {
    ProgressHUDModeIndeterminate = 0,
    ProgressHUDModeText = 1,
};

struct ProgressHUDRecord {
    std::string text;
    ProgressHUDMode mode = ProgressHUDModeIndeterminate;
    NSTimeInterval shownAt = 0;
    // Set when the hiding began.
    std::optional<NSTimeInterval> hiddenAt;
};

class ProgressHUD : public UIView {
public:
    // Sized to the view's bounds (not added to it).
    explicit ProgressHUD(const std::shared_ptr<UIView>& view);
    explicit ProgressHUD(CGRect frame);
    ~ProgressHUD() override;

    // A new overlay added to the view and shown.
    static std::shared_ptr<ProgressHUD> showHUDAddedToAnimated(const std::shared_ptr<UIView>& view, bool animated);
    // The front overlay of the view that is not already hiding, or null.
    static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<UIView>& view);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<UIView>& view);
    // Hides (and removes, once hidden) the front overlay; false when none shows.
    static bool hideHUDForViewAnimated(const std::shared_ptr<UIView>& view, bool animated);
    // Hides (and removes) every overlay of the view; answers how many.
    static long hideAllHUDsForViewAnimated(const std::shared_ptr<UIView>& view, bool animated);
    // The same for the view of the key window's root view controller.
    static bool hideHUDInKeyWindowRootViewAnimated(bool animated);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode mode);
    const std::string& labelText() const { return labelText_; }
    void setLabelText(const std::string& text);
    const std::shared_ptr<UIFont>& labelFont() const { return labelFont_; }
    void setLabelFont(std::shared_ptr<UIFont> font);
    CGFloat margin() const { return margin_; }
    void setMargin(CGFloat margin);
    CGFloat xOffset() const { return xOffset_; }
    void setXOffset(CGFloat offset);
    CGFloat yOffset() const { return yOffset_; }
    void setYOffset(CGFloat offset);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

    // Showing: between show and the start of the hiding.
    bool isShowing() const { return showing_; }
    void show(bool animated);
    void hide(bool animated);
    void hideAnimatedAfterDelay(bool animated, NSTimeInterval delay);

    // The box around the spinner and label, in the overlay's coordinates.
    CGRect boxFrame() const;
    const std::shared_ptr<UILabel>& label() const { return label_; }

    static std::vector<ProgressHUDRecord> records();
    // The texts of the overlays shown since the last reset, in order
    // (overlays without a text left out).
    static std::vector<std::string> shownTexts();
    static void resetRecords();

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    std::string description() const override;

private:
    void build();
    void done();
    void updateRecord();
    CGSize contentSize() const;

    ProgressHUDMode mode_ = ProgressHUDModeIndeterminate;
    std::string labelText_;
    std::shared_ptr<UIFont> labelFont_;
    CGFloat margin_ = 20;
    CGFloat xOffset_ = 0;
    CGFloat yOffset_ = 0;
    bool removeOnHide_ = false;
    bool showing_ = false;
    bool hiding_ = false;
    std::shared_ptr<UIView> box_;
    std::shared_ptr<UIView> spinner_;
    std::shared_ptr<UILabel> label_;
    // The record this overlay keeps up to date: index and the records' generation.
    std::optional<std::size_t> record_;
    std::uint64_t recordGeneration_ = 0;
};
