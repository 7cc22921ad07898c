/*
 * Builds one download row in fixed frames and fills it from two sources. setDownloadModel writes
 * the cover, title and stored size once, and after observeDownloadStatus each status report passes
 * through updateVideoDownloadProgress, which compares its video with the row's own model. The
 * model must therefore be set before reports can move the row. Rows that need no live state skip
 * the observing and hide those views.
 */
#include "app/download/screens/DownloadTableCell.h"

#include "app/download/DownloadManager.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIProgressView.h"
#include "platform/uikit/UIScreen.h"

#include <cstdlib>

std::shared_ptr<DownloadTableCell> DownloadTableCell::cellFromInterfaceFile() {
    return std::make_shared<DownloadTableCell>();
}

// The frames follow the screen width W, not the cell's own width. Title, bar and size text all end
// at W - 40, and the mark starts at W - 36. At W = 320 the title runs from 160 to 280 and the mark
// from 284 to 308.
DownloadTableCell::DownloadTableCell() : UITableViewCell(UITableViewCellStyleDefault, kReuseIdentifier) {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    const auto grey = UIColor::colorWithWhiteAlpha(0.55, 1);
    videoImgView_ = std::make_shared<UIImageView>(CGRectMake(10, 10, 140, 79));
    videoImgView_->setContentMode(UIViewContentModeScaleAspectFill);
    // Aspect fill lets a cover of another shape spill over the 140 by 79 frame, so it has to be
    // clipped.
    videoImgView_->setClipsToBounds(true);
    contentView()->addSubview(videoImgView_);

    nameLabel_ = std::make_shared<UILabel>(CGRectMake(160, 10, W - 200, 40));
    nameLabel_->setFont(UIFont::systemFontOfSize(14));
    nameLabel_->setNumberOfLines(2);
    contentView()->addSubview(nameLabel_);

    progressBar_ = std::make_shared<UIProgressView>(CGRectMake(160, 64, W - 200, 2));
    contentView()->addSubview(progressBar_);
    speedLabel_ = std::make_shared<UILabel>(CGRectMake(160, 70, 90, 18));
    speedLabel_->setFont(UIFont::systemFontOfSize(12));
    speedLabel_->setTextColor(grey);
    speedLabel_->setText(kDownloadRowPaused);
    contentView()->addSubview(speedLabel_);
    totalLabel_ = std::make_shared<UILabel>(CGRectMake(250, 70, W - 290, 18));
    totalLabel_->setFont(UIFont::systemFontOfSize(12));
    totalLabel_->setTextColor(grey);
    totalLabel_->setTextAlignment(NSTextAlignmentRight);
    contentView()->addSubview(totalLabel_);

    // The mark of a row the user can stop and start; a tap goes to the row.
    resetBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    resetBtn_->setFrame(CGRectMake(W - 36, 38, 24, 24));
    resetBtn_->setImageForState(UIImage::imageNamed("down_all"), UIControlStateNormal);
    resetBtn_->setUserInteractionEnabled(false);
    contentView()->addSubview(resetBtn_);
}

DownloadTableCell::~DownloadTableCell() {
    if (observing_) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void DownloadTableCell::setDownloadModel(const std::shared_ptr<DownloadModel>& item) {
    downloadModel_ = item;
    setImageWithURLPlaceholderImage(videoImgView_, item ? item->videoimg() : std::string(),
                                    UIImage::imageNamed("placeholderImage"));
    nameLabel_->setText(item ? item->videoName() : std::string());
    nameLabel_->sizeToFit();
    if (!item) return;
    // Size and progress are written only when the model holds them; otherwise the labels and the
    // bar keep what they showed.
    if (item->has(DownloadModel::total_) && item->has(DownloadModel::current_)) {
        totalLabel_->setText(NSString::stringWithFormat("%@/%@", item->current(), item->total()));
        const float total = static_cast<float>(std::atof(item->total().c_str()));
        // atof gives 0 for text without a leading number, so this test also prevents a division by
        // zero. A current of "30" with a total of "120" sets the bar to 0.25.
        if (total != 0) progressBar_->setProgress(static_cast<float>(std::atof(item->current().c_str())) / total);
    } else if (item->has(DownloadModel::total_)) {
        totalLabel_->setText(NSString::stringWithFormat("%@", item->total()));
    }
}

void DownloadTableCell::observeDownloadStatus() {
    // A second registration would run the handler twice for each report. sharedAs needs the cell
    // to be owned by a shared_ptr already, so this can't move into the constructor.
    if (observing_) return;
    observing_ = true;
    NSNotificationCenter::defaultCenter()->addObserver(sharedAs<DownloadTableCell>(),
                                                       &DownloadTableCell::updateVideoDownloadProgress,
                                                       kDownloadTaskStatusChangeNotification, nullptr);
}

void DownloadTableCell::updateVideoDownloadProgress(const NSNotification& notification) {
    const Value& info = notification.userInfo;
    const bool mine = downloadModel_ && info["videoID"].stringValue() == downloadModel_->videocode();
    if (!mine) {
        // A report about another video marks this row as paused, replacing a speed left from its
        // own last report. Only the waiting text survives.
        if (speedLabel_->text() != kDownloadRowWaiting) speedLabel_->setText(kDownloadRowPaused);
        return;
    }
    // A pause changes the speed text alone; bar and size stay at the last values reported.
    if (info["status"].stringValue() == "pause") {
        speedLabel_->setText(kDownloadRowPaused);
        return;
    }
    progressBar_->setProgress(static_cast<float>(std::atof(info["progress"].stringValue().c_str())));
    speedLabel_->setText(info["speed"].stringValue());
    totalLabel_->setText(info["total"].stringValue());
}

// Nothing in this class shows these views again, so a cell hidden once should not serve an
// unfinished row later.
void DownloadTableCell::hideDownloadState() {
    speedLabel_->setHidden(true);
    totalLabel_->setHidden(true);
    progressBar_->setHidden(true);
    resetBtn_->setHidden(true);
}
