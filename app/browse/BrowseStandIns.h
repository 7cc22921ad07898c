// Stand-ins for what the media room will build: the detail screens a tapped
// item opens (inline player, VR video, picture-and-text, the VR player of a
// star's play-all) and the buttons of a list cell's "more" panel. Each
// stand-in records what it was given, so the routing and the cells can be
// checked before the real screens land.
#pragma once

#include "app/browse/VideoViewDelegate.h"
#include "app/frame/BaseViewController.h"
#include "app/download/DownloadModel.h"
#include "platform/uikit/UIButton.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ColumnModel;
class RecommendModel;

// One class for every detail screen: `screenName` is the class the real
// screen has.
class DetailScreenStandIn : public BaseViewController {
public:
    explicit DetailScreenStandIn(std::string screenName) : screenName_(std::move(screenName)) {}
    void viewDidLoad() override;
    std::string pageName() const override { return screenName_; }

    const std::string& screenName() const { return screenName_; }
    std::weak_ptr<VideoViewDelegate> delegate;
    std::shared_ptr<RecommendModel> recommendModel;
    std::shared_ptr<ColumnModel> columnModel;
    std::string infoId;
    std::vector<std::string> urlStrArr;  // the VR player's play list

private:
    std::string screenName_;
};

// The like, favourite, watch-later, share and download buttons of a list
// cell: they hold what the cell gives them.
class CellButtonStandIn : public UIButton {
public:
    using UIButton::UIButton;
    std::string videocode;
    std::shared_ptr<DownloadModel> downloadModel;
    std::string video2kUrl;
    std::string shareContent;
    // The like button's completion, with the new like total.
    std::function<void(const std::string& total)> completion;
};
