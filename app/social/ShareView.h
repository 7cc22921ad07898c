// The native share panel: shares a video as a link to the application's
// share page, to WeChat chat, WeChat moments or Weibo, with the video's
// title, description and picture. A tap outside the buttons closes it.
#pragma once

#include "platform/social/WeiboSDK.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

class UIButton;
class UIImage;

class ShareView : public UIView {
public:
    // imgStr empty: no picture, "share_icon" stands in. The frame given is
    // replaced by the whole screen.
    ShareView(CGRect frame, std::string titleStr, std::string imgStr, std::string descriptionStr);
    // Builds the panel; call once the view is held.
    void initMyView();

    void shareEvent(const std::shared_ptr<UIButton>& button);
    void tapAction();
    void button1Action();  // WeChat chat
    void button2Action();  // WeChat moments
    void button3Action();  // Weibo
    static std::shared_ptr<UIImage> cutImage(const std::shared_ptr<UIImage>& image);
    WBMessageObject messageToShare() const;

    std::string titleStr, imgStr, descriptionStr;
    const std::shared_ptr<UIView>& card() const { return card_; }

    // The card's height, the buttons' side and their top, by screen height.
    struct CardMetrics {
        CGFloat height, buttonSide, buttonY;
    };
    static CardMetrics cardMetricsForScreenHeight(CGFloat height);

private:
    void shareToWeChat(int scene);
    std::shared_ptr<UIView> card_;
};
