// The action buttons of the detail screens: like, favourite, watch later,
// share, and the play button over a cover. Each sets itself up, keeps what
// it needs and answers its own tap; like, adding a favourite and watch later
// need a signed-in user and otherwise offer the sign-in screen.
#pragma once

#include "app/media/screens/DetailItem.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"

#include <functional>
#include <memory>
#include <string>

inline constexpr const char* kHoldLookArchive = "holdlook";

// A button that asks a signed-out user to sign in first.
class SignInButton : public UIButton, public UIAlertViewDelegate {
public:
    using UIButton::UIButton;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

protected:
    // True when signed in; otherwise shows the sign-in alert.
    bool signedInOrPrompt();
};

class WaitButton : public SignInButton {
public:
    using SignInButton::SignInButton;
    static std::shared_ptr<WaitButton> buttonWithFile(const DetailItem& item);
    void awakeFromNib();
    const std::shared_ptr<DownloadModel>& downloadModel() const { return downloadModel_; }
    void setDownloadModel(std::shared_ptr<DownloadModel> model);
    void waitEvent();
    // Whether a video is in the watch-later list.
    static bool isQueued(const std::string& videocode);

private:
    std::shared_ptr<DownloadModel> downloadModel_;
};

class FavoriteButton : public SignInButton {
public:
    using SignInButton::SignInButton;
    static std::shared_ptr<FavoriteButton> buttonWithFile(const DetailItem& item);
    void awakeFromNib();
    std::string videocode;
    void favoriteEvent();
};

class ZanButton : public SignInButton {
public:
    explicit ZanButton(CGRect frame);
    void awakeFromNib();
    std::string videocode;
    // Given the reply's "likestotal" as received.
    std::function<void(const Value& likestotal)> zanComplete;
    void zanEvent();
};

class ShareButton : public UIButton {
public:
    using UIButton::UIButton;
    static std::shared_ptr<ShareButton> buttonWithFile(const DetailItem& item);
    void awakeFromNib();
    std::shared_ptr<DownloadModel> downloadModel;
    std::string sharecontent;
    void shareEvent();
};

class PlayButton : public UIButton {
public:
    using UIButton::UIButton;
    static std::shared_ptr<PlayButton> button();
};

// The watch-later key of a moment: whole seconds ("%.f"); when that key is
// taken (two videos within one second) ".1", ".2", … is appended, so the
// keys still read as times and order after the first.
std::string holdLookKey(double secondsSince1970, const Value& archive);
