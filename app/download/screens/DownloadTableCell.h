// DownloadTableCell: one row of the download lists (and a plain video row
// of other lists): the cover, the title, and the speed, size and progress
// of a download, with the restart mark at the right. A row of the
// unfinished list follows the manager's status reports once it observes
// them; a cell stops observing when it goes.
#pragma once

#include "app/download/DownloadModel.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>

class UIButton;
class UIImageView;
class UILabel;
class UIProgressView;

// The speed texts of a row that is not running.
inline constexpr const char* kDownloadRowPaused = "暂停";
inline constexpr const char* kDownloadRowWaiting = "等待";
inline constexpr const char* kDownloadRowFailed = "点击重新下载";

class DownloadTableCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DownloadTableCell";
    static constexpr CGFloat kRowHeight = 99;

    // A fresh cell as the interface file "DownloadTableCell" lays it out:
    // a row that is not running reads "暂停" until a report says more.
    static std::shared_ptr<DownloadTableCell> cellFromInterfaceFile();
    DownloadTableCell();
    ~DownloadTableCell() override;

    void setDownloadModel(const std::shared_ptr<DownloadModel>& item);
    const std::shared_ptr<DownloadModel>& downloadModel() const { return downloadModel_; }
    // Starts following "kDownloadTaskStatusChangeNotification".
    void observeDownloadStatus();
    void updateVideoDownloadProgress(const NSNotification& notification);

    const std::shared_ptr<UIImageView>& videoImgView() const { return videoImgView_; }
    const std::shared_ptr<UILabel>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<UIProgressView>& progressBar() const { return progressBar_; }
    const std::shared_ptr<UILabel>& speedLabel() const { return speedLabel_; }
    const std::shared_ptr<UILabel>& totalLabel() const { return totalLabel_; }
    const std::shared_ptr<UIButton>& resetBtn() const { return resetBtn_; }
    // A row of the finished list: the cover and the title only.
    void hideDownloadState();

private:
    std::shared_ptr<UIImageView> videoImgView_;
    std::shared_ptr<UILabel> nameLabel_;
    std::shared_ptr<UIProgressView> progressBar_;
    std::shared_ptr<UILabel> speedLabel_, totalLabel_;
    std::shared_ptr<UIButton> resetBtn_;
    std::shared_ptr<DownloadModel> downloadModel_;
    bool observing_ = false;
};
