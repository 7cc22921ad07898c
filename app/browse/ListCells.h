// The item cells of the browsing lists: ChanelCollectionCell (the recommend
// list) and ColumnTableCell (channel columns, star pages, search results).
// Both show the item's picture with its kind badge, title, views and likes,
// a like button, and for VR videos a "more" button that slides in a panel
// of favourite, watch-later, share and download buttons. The panel closes
// at once on "HideMoreViewNotification" (posted by any scrolling list).
#pragma once

#include "app/media/screens/DetailButtons.h"
#include "app/media/screens/DownButton.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UITableViewCell.h"

#include <memory>
#include <string>

class ColumnModel;
class RecommendModel;
class UIImageView;
class UILabel;

inline constexpr const char* kHideMoreViewNotification = "HideMoreViewNotification";

// The views both cells are made of, laid out in a content view of the
// cell's size.
struct ItemCellViews {
    std::shared_ptr<UIImageView> imageView, badgeImgView, eyeImgView;
    std::shared_ptr<UILabel> titleLabel, readLabel, favouriteLabel;
    std::shared_ptr<ZanButton> zanBtn;
    std::shared_ptr<FavoriteButton> favoriteBtn;
    std::shared_ptr<WaitButton> holdButton;
    std::shared_ptr<ShareButton> shareBtn;
    std::shared_ptr<DownButton> downBtn;
    std::shared_ptr<UIButton> cellButton, moreBtn;
    std::shared_ptr<UIView> moreView, line;

    void build(const std::shared_ptr<UIView>& contentView, CGSize size);
    // What both records give the cell.
    struct Fill {
        const std::string& image;
        const std::string& title;
        const std::string& views;
        const std::string& likes;
        const std::string& code;
        const std::string& url2k;
        const std::string& url4k;
        const std::string& share;
        const std::string& infotype;
        bool praised;
        bool favourite;
    };
    void fill(const Fill& fill, std::function<void(const std::string& total)> liked);
    // Opens or closes the panel (the more button's action).
    void toggleMore(CGFloat cellHeight);
    void hideMore();
    void observeHideMore(const std::shared_ptr<void>& owner);
};

class ChanelCollectionCell : public UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ChanelCollectionCell";
    explicit ChanelCollectionCell(CGRect frame);
    ~ChanelCollectionCell() override;

    const std::shared_ptr<RecommendModel>& recommendModel() const { return recommendModel_; }
    void setRecommendModel(const std::shared_ptr<RecommendModel>& model);
    const ItemCellViews& views() const { return views_; }
    const std::shared_ptr<UIButton>& cellButton() const { return views_.cellButton; }
    const std::shared_ptr<UIButton>& moreBtn() const { return views_.moreBtn; }
    const std::shared_ptr<UIView>& moreView() const { return views_.moreView; }
    void moreEvent(const std::shared_ptr<UIButton>& sender);
    void hideMore() { views_.hideMore(); }
    void awakeFromNib();

private:
    std::shared_ptr<RecommendModel> recommendModel_;
    ItemCellViews views_;
};

class ColumnTableCell : public UITableViewCell {
public:
    static std::shared_ptr<ColumnTableCell> cellWithSize(CGSize size, std::string reuseIdentifier = "ColumnCell");
    ColumnTableCell(CGSize size, std::string reuseIdentifier);
    ~ColumnTableCell() override;

    const std::shared_ptr<ColumnModel>& columnModel() const { return columnModel_; }
    void setColumnModel(const std::shared_ptr<ColumnModel>& model);
    const ItemCellViews& views() const { return views_; }
    const std::shared_ptr<UIButton>& cellButton() const { return views_.cellButton; }
    const std::shared_ptr<UIButton>& moreButton() const { return views_.moreBtn; }
    const std::shared_ptr<UIView>& moreView() const { return views_.moreView; }
    const std::shared_ptr<ShareButton>& shareBtn() const { return views_.shareBtn; }
    void moreEvent(const std::shared_ptr<UIButton>& sender);
    void hideMore() { views_.hideMore(); }
    void awakeFromNib();

private:
    std::shared_ptr<ColumnModel> columnModel_;
    ItemCellViews views_;
};
