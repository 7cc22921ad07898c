// The download button of the video detail bar and of the list cells, and
// the panel it opens over the whole application offering the 2k and the
// 4k file: sign-in first, consent off Wi-Fi, then the download manager.
#pragma once

#include "app/media/screens/DetailItem.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"

#include <memory>
#include <string>

inline constexpr long kQuality2kTag = 4001, kQuality4kTag = 4003;

class DownButton : public UIButton {
public:
    using UIButton::UIButton;
    static std::shared_ptr<DownButton> buttonWithFile(const DetailItem& item);
    void awakeFromNib();
    std::string video2kUrl;
    const std::shared_ptr<DownloadModel>& downloadModel() const { return downloadModel_; }
    void setDownloadModel(std::shared_ptr<DownloadModel> model);
    void downloadVideo();
    // Whether the code is in "download" or "downloadFinish".
    static bool isListed(const std::string& videocode);

private:
    void checkState();
    std::shared_ptr<DownloadModel> downloadModel_;
};

class DownLoadView : public UIView, public UIAlertViewDelegate {
public:
    DownLoadView(CGRect frame, std::string video2k, std::string video4k);
    // Builds the card; call once the view is held.
    void build();
    std::shared_ptr<DownloadModel> downloadModel;
    std::weak_ptr<DownButton> downButton;
    const std::shared_ptr<UIView>& card() const { return card_; }
    std::shared_ptr<UIButton> qualityButton(long tag) const;

    void shareEvent(const std::shared_ptr<UIButton>& button);
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    void tapAction();

private:
    void start(long tag);
    std::string video2k_, video4k_;
    std::shared_ptr<UIView> card_;
};
