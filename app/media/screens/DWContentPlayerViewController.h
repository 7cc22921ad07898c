// The detail screen of a content item: title, date and author, an inline
// video with its control bar (played by the shared streaming player, after
// the mobile-network warning off Wi-Fi, and turned to full screen by the
// bar's button or the device), the text and the captioned pictures. The
// VR version opens in the video detail screen, the linked picture set from
// the first picture. Loads "VideoDetail" on every appearance.
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/media/screens/ContentBarButtons.h"
#include "app/media/screens/DWContentPlayerConsoleV.h"
#include "app/media/screens/MusicPlayerManager.h"
#include "app/media/screens/VideoViewDelegate.h"
#include "app/service/DWContentPicModel.h"
#include "platform/uikit/UITableView.h"

#include <memory>
#include <string>
#include <vector>

class AVPlayerLayer;
class ColumnModel;
class ProgressHUD;
class RecommendModel;
class UIImageView;
class UILabel;

// One object is the screen, the table's data source and delegate, and the player's delegate. Table
// and player callbacks therefore work on the same private state as the button actions, and a
// change to a field such as Full_ has to hold for all of these callers.
class DWContentPlayerViewController : public BaseViewController,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate,
                                      public MusicPlayerDelegate {
public:
    static constexpr long kAlertMobile = 1;
    static constexpr double kConsoleSeconds = 0.4;
    // How far the control bar moves down to be out of sight, in the same unit as consoleOffset_,
    // where 0 leaves the bar in place.
    static constexpr CGFloat kConsoleHiddenOffset = 50;
    // Shown to the user as it stands: it says that the video failed to load and to try again
    // later.
    static constexpr const char* kLoadFailText = "视频加载失败，请稍后重试";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // A literal that repeats the class name, so renaming the class does not change it; the two
    // have to be edited together.
    std::string pageName() const override { return "DWContentPlayerViewController"; }
    // Follows Full_ directly. UIKit asks for this value only when it refreshes the status bar, so
    // changing Full_ alone does not hide or show the bar until such a refresh happens.
    bool prefersStatusBarHidden() const override { return Full_; }
    long preferredStatusBarStyle() const override { return 0; }
    // UIKit calls this before the turn, with the orientation being turned to, so the bounds read
    // here can still be those of the old orientation.
    void willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to, double duration) override;

    // Both records stay null until the opener sets them, and ownership is shared with it, so a
    // change made through either pointer is seen on both sides.
    std::shared_ptr<RecommendModel> recommendModel;
    std::shared_ptr<ColumnModel> columnModel;
    // Weak, so this screen does not keep its delegate alive; it has to be locked and tested at
    // each use.
    std::weak_ptr<VideoViewDelegate> delegate;

    // The accessors from here on that return a const reference show the live field: the value can
    // change under the caller when the screen reloads, and the reference ends with the controller.
    // Copy it to keep it longer.
    const std::string& coverimg() const { return coverimg_; }
    const std::string& videocode() const { return videocode_; }
    bool Full() const { return Full_; }
    bool hideConsole() const { return hideConsole_; }
    bool isWlan() const { return isWlan_; }
    float currentTime() const { return currentTime_; }
    float duration() const { return duration_; }
    const std::shared_ptr<DWContentPicModel>& model() const { return model_; }
    const std::string& url() const { return url_; }
    const std::vector<Value>& arrImgList() const { return arrImgList_; }
    const std::shared_ptr<UITableView>& tabV() const { return tabV_; }
    const std::shared_ptr<UIView>& tabVHeaderV() const { return tabVHeaderV_; }
    const std::shared_ptr<UILabel>& lbTitle() const { return lbTitle_; }
    const std::shared_ptr<UILabel>& lbTime() const { return lbTime_; }
    const std::shared_ptr<UILabel>& lbAuthor() const { return lbAuthor_; }
    const std::shared_ptr<UIImageView>& imgVplayer() const { return imgVplayer_; }
    const std::shared_ptr<DWContentPlayerConsoleV>& consoleV() const { return consoleV_; }
    const std::shared_ptr<MusicPlayerManager>& mgr() const { return mgr_; }
    const std::shared_ptr<AVPlayerLayer>& layer() const { return layer_; }
    const std::shared_ptr<UIView>& blackV() const { return blackV_; }
    const std::shared_ptr<ProgressHUD>& playerHud() const { return playerHud_; }
    // Returned by value, so a caller's copy does not follow later layout changes.
    CGRect AVLFrame() const { return AVLFrame_; }
    const ContentBarButtons& barButtons() const { return bar_; }

    // Player side.
    void initThePlayer();
    void showThePlayHud();
    void hideThePlayHud();
    void tapAction();
    void btnPlayAction();
    void sldVAction();
    void btnFullSCRAction();
    void ConsoleShow();
    void ConsoleHide();
    // The override compiles only because a base class already declares this handler;
    // UIAlertViewDelegate is not itself named in the base list.
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;
    void playWithTime(float seconds) override;
    void playBackChangeSeekTime(bool ready, bool seek) override;
    void loadFinish() override;
    void playFinish() override;
    void loadFail() override;

    // Entries to the other screens.
    void btnVRAction();
    void gotoPictures();

    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;

private:
    void setNavigationBar();
    void setViews();
    void requestDetail();
    void takeReply(const Value& reply);
    void tearDownPlayer();
    void showMobileWarning();
    void setConsoleOffset(CGFloat offset);
    void layoutVideoArea();
    CGRect portraitVideoFrame();

    std::string coverimg_, videocode_, url_;
    // Separate from fullLayout_ below: this flag is what Full() and the status bar read, while
    // fullLayout_ has no accessor and serves the layout alone.
    bool Full_ = false;
    bool hideConsole_ = false;
    bool isWlan_ = false;
    float currentTime_ = 0;
    float duration_ = 0;
    // The views start out null, and their accessors return them unchecked, so a caller that may
    // run before they are built has to test for null.
    std::shared_ptr<UITableView> tabV_;
    std::shared_ptr<UIView> tabVHeaderV_;
    std::shared_ptr<UILabel> lbTitle_, lbTime_, lbAuthor_;
    std::shared_ptr<UIImageView> imgVplayer_;
    std::shared_ptr<DWContentPlayerConsoleV> consoleV_;
    // A shared reference: resetting it gives up this screen's hold but need not end the player,
    // which others may still own.
    std::shared_ptr<MusicPlayerManager> mgr_;
    std::shared_ptr<AVPlayerLayer> layer_;
    std::shared_ptr<DWContentPicModel> model_;
    std::vector<Value> arrImgList_;
    std::shared_ptr<UIView> blackV_;
    std::shared_ptr<ProgressHUD> playerHud_;
    CGRect AVLFrame_{};
    ContentBarButtons bar_;
    // Layout state: the full-screen layout with its player size, the
    // portrait video height, and how far the bar is pushed down.
    bool fullLayout_ = false;
    CGSize fullPlayerSize_{};
    CGFloat videoHeight_ = 0;
    // Starts at 0 to agree with hideConsole_ being false: the bar begins visible and in place.
    CGFloat consoleOffset_ = 0;
};
