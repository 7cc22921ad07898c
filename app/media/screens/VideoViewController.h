// The detail screen of one VR video: cover with play button and play time,
// like / favourite / watch-later / share buttons in the bar, and a table
// of title, description, comment input and comments. Loads "Detail" and
// "GetComments", and plays from the downloaded file or the network in the
// VR player.
#pragma once

#include "app/frame/BaseViewController.h"
#include "app/media/screens/DetailButtons.h"
#include "app/media/screens/DownButton.h"
#include "app/media/screens/VideoDetailCells.h"
#include "app/media/screens/VideoViewDelegate.h"
#include "app/service/DWContentPicModel.h"
#include "platform/uikit/UITableView.h"

#include <memory>
#include <string>
#include <vector>

// Forward declarations are enough here because the header only holds shared pointers to these two
// types; a source file that calls into them has to include their own headers.
class UIImageView;
class UILabel;

// What tapping play leads to.
enum class PlayDecision { SignIn, Play, AskMobile, Nothing };
// Takes plain values instead of reading the screen, so the outcome depends on these four arguments
// and can be checked without building any view.
PlayDecision playDecision(bool needsSignIn, bool signedIn, bool fileExists, int networkKind);

// The screen is its own table data source, table delegate and comment-cell delegate, so table and
// cell callbacks arrive on the same object that owns the data they refer to.
class VideoViewController : public BaseViewController,
                            public UITableViewDataSource,
                            public UITableViewDelegate,
                            public ForumTableViewCellDelegate {
public:
    static constexpr long kAlertSignIn = 0, kAlertMobile = 1;

    // UIKit calls this once per loaded view, but the appear and disappear callbacks each time the
    // screen is shown or covered, so one-time setup belongs here.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The same text that detailScreenNameForKind gives for VR videos and for unknown kinds; keep
    // the two in step.
    std::string pageName() const override { return "VideoViewController"; }
    // A bit mask, not an index: 2 is 1 << 1, UIKit's portrait bit, so no other orientation is
    // offered.
    unsigned long supportedInterfaceOrientations() const override { return 2; }

    // Weak, so the screen does not keep its list alive; lock it and test the result before each
    // call, since the list may be gone.
    std::weak_ptr<VideoViewDelegate> delegate;
    // This and the next two start null and share no base class. Their identifying fields differ
    // too (videocode here, colid in ColumnModel, vrcode in DWContentPicModel), so each type needs
    // its own reading code.
    std::shared_ptr<RecommendModel> recommendModel;
    std::shared_ptr<ColumnModel> columnModel;
    std::shared_ptr<DWContentPicModel> picModel;

    // The accessors from here on return references to members, valid only while the screen lives.
    // Copy a shared pointer to keep the object itself, as the member may be assigned again.
    const std::string& videocode() const { return videocode_; }
    const std::string& videoname() const { return videoname_; }
    const std::string& des() const { return des_; }
    const std::shared_ptr<VideoModel>& videoModel() const { return videoModel_; }
    const std::vector<std::shared_ptr<ReviewModel>>& arrayList() const { return arrayList_; }
    const std::shared_ptr<UITableView>& table_view() const { return table_view_; }
    const std::shared_ptr<UIImageView>& videoImgView() const { return videoImgView_; }
    const std::shared_ptr<UILabel>& videoTimeLabel() const { return videoTimeLabel_; }
    const std::shared_ptr<UIView>& shadowView() const { return shadowView_; }
    const std::shared_ptr<DownButton>& downBtn() const { return downBtn_; }
    const std::shared_ptr<ZanButton>& zanBtn() const { return zanBtn_; }
    const std::shared_ptr<FavoriteButton>& loveBtn() const { return loveBtn_; }
    const std::shared_ptr<WaitButton>& historyBtn() const { return historyBtn_; }
    const std::shared_ptr<ShareButton>& shareBtn() const { return shareBtn_; }
    const std::shared_ptr<PlayButton>& playBtn() const { return playBtn_; }

    void playEvent();
    void play();
    void endEdite();
    void loadMoreData();
    // Where the downloaded 4K file of the video lies (empty without one).
    std::string localVideoPath() const;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

    // Row count, cell and height have to describe the same row layout; after a change to
    // arrayList_ the table must be told, or it goes on using the old count.
    long tableViewNumberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    CGFloat tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    // The review has the element type of arrayList_, so the same record can be shared with the
    // list without copying its contents.
    void submitComplete(const std::shared_ptr<ReviewModel>& review) override;
    void textFieldBeginEditing() override;
    void textFieldEndEditing() override;

private:
    void buildBarButtons(const DetailItem& item);
    void setBarItems();
    void loadDetail();
    void loadFirstComments();

    std::string coverimg_, videocode_, videoname_, des_;
    std::shared_ptr<UIView> shadowView_;
    std::shared_ptr<DownButton> downBtn_;
    std::shared_ptr<ZanButton> zanBtn_;
    std::shared_ptr<FavoriteButton> loveBtn_;
    std::shared_ptr<WaitButton> historyBtn_;
    std::shared_ptr<ShareButton> shareBtn_;
    std::shared_ptr<PlayButton> playBtn_;
    // The view pointers are null in a newly constructed screen, so code that can run before the
    // views are built must test them.
    std::shared_ptr<UITableView> table_view_;
    std::shared_ptr<UIImageView> videoImgView_;
    std::shared_ptr<UILabel> videoTimeLabel_;
    std::shared_ptr<VideoModel> videoModel_;
    std::vector<std::shared_ptr<ReviewModel>> arrayList_;
};
