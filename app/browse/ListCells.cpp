/*
 * Builds, fills and animates the one set of item views that the collection cell and the table cell
 * share. build runs once, from the cell's constructor; awakeFromNib then attaches the observer and
 * the more button's action; setting a record calls fill, which can run many times on the same
 * views as a cell is reused. The observer and the delayed hiding of the panel are both registered
 * under raw pointers, and the cells' destructors withdraw them by those same pointers.
 */
#include "app/browse/ListCells.h"

#include "app/browse/BrowseLayout.h"
#include "app/models/ColumnModel.h"
#include "app/models/ItemKind.h"
#include "app/models/RecommendModel.h"
#include "app/service/UIKitCategories.h"
#include "app/service/Utils.h"
#include "platform/dispatch/DelayedPerform.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

using namespace browse;

namespace {

// The buttons are 24 wide at x = 10, which leaves 42 - 10 - 24 = 8 free at the panel's right edge.
constexpr CGFloat kPanelWidth = 42;
// Taken off the cell height to get the picture height: a cell 280 high has a picture 220 high.
// build, fill and panelButtonFrame all have to use the same value.
constexpr CGFloat kInfoHeight = 60;  // title and counters under the picture

std::shared_ptr<UILabel> label(CGRect frame, CGFloat size, const std::shared_ptr<UIColor>& color) {
    auto l = std::make_shared<UILabel>(frame);
    l->setFont(TextFont::fontNameSize(kTextFont, size));
    l->setTextColor(color);
    return l;
}

// A panel button as the cell's layout makes it; awakeFromNib gives it its action.
template <typename Button>
std::shared_ptr<Button> iconButton(const char* normal, const char* selected, CGRect frame) {
    auto button = std::make_shared<Button>(frame);
    button->setImageForState(UIImage::imageNamed(normal), UIControlStateNormal);
    button->setImageForState(UIImage::imageNamed(selected), UIControlStateSelected);
    button->awakeFromNib();
    // Set once more so that the layout's frame stands even if the button's own setup changed it.
    button->setFrame(frame);
    return button;
}

// The panel buttons' frames: four of 24 x 22 spread over the picture's
// height, with the gap g = (cell height - 60 - 88) / 5 between them.
CGRect panelButtonFrame(CGFloat cellHeight, int i) {
    // For a cell 280 high, g = (280 - 60 - 88) / 5 = 26.4, so the tops lie at 26.4, 74.8, 123.2
    // and 171.6, and the last button ends at 193.6, again 26.4 above the picture's end. Below a
    // cell height of 148 the gap turns negative and the buttons overlap.
    const CGFloat g = (cellHeight - kInfoHeight - 88) / 5;
    return CGRectMake(10, (i + 1) * g + 22 * i, 24, 22);
}

// After a like: the label and the record take the new total.
template <typename Model>
std::function<void(const std::string&)> likeCompletion(const std::shared_ptr<Model>& model,
                                                       const std::shared_ptr<UILabel>& label) {
    // Held weakly because the like's answer can come after the cell or the record has gone; each
    // is tested by itself, so the one that is left still gets the total.
    std::weak_ptr<Model> record = model;
    std::weak_ptr<UILabel> likes = label;
    return [record, likes](const std::string& total) {
        if (auto l = likes.lock()) l->setText(total);
        if (auto r = record.lock()) {
            // Kept in the record too, since fill reads these two fields: otherwise the next
            // filling would bring back the old total and an unselected button.
            r->ispraises = true;
            r->likestotal = total;
        }
    };
}

}  // namespace

// Lays everything out from the cell size given here. With a height of 280 the picture ends at 220,
// the title runs from 226 to 248, the view count from 253 to 271, and the separator sits at 279.
// It adds subviews without removing earlier ones, so it must run only once for a content view.
void ItemCellViews::build(const std::shared_ptr<UIView>& contentView, CGSize size) {
    const CGFloat w = size.width, h = size.height, picture = h - kInfoHeight;
    contentView->setBackgroundColor(UIColor::whiteColor());
    imageView = std::make_shared<UIImageView>(CGRectMake(0, 0, w, picture));
    imageView->setContentMode(UIViewContentModeScaleAspectFill);
    // Aspect fill can make the image larger than its view; without clipping it would run over the
    // title and counters.
    imageView->setClipsToBounds(true);
    contentView->addSubview(imageView);
    badgeImgView = std::make_shared<UIImageView>(CGRectMake(10, 10, 36, 18));
    contentView->addSubview(badgeImgView);

    titleLabel = label(CGRectMake(10, picture + 6, w - 20, 22), 13, UIColor::blackColor());
    contentView->addSubview(titleLabel);
    eyeImgView = std::make_shared<UIImageView>(UIImage::imageNamed("icon_views"));
    eyeImgView->setFrame(CGRectMake(10, picture + 36, 16, 12));
    contentView->addSubview(eyeImgView);
    readLabel = label(CGRectMake(32, picture + 33, 120, 18), 10, rgb(140, 140, 140));
    contentView->addSubview(readLabel);
    zanBtn = iconButton<ZanButton>("icon_zan", "icon_zan_selected", CGRectMake(w - 100, picture + 31, 22, 22));
    contentView->addSubview(zanBtn);
    favouriteLabel = label(CGRectMake(w - 74, picture + 33, 64, 18), 10, rgb(140, 140, 140));
    contentView->addSubview(favouriteLabel);
    line = std::make_shared<UIView>(CGRectMake(0, h - 1, w, 1));
    line->setBackgroundColor(rgb(230, 230, 230));
    contentView->addSubview(line);

    // The tap target covers the cell; the buttons above it keep their taps.
    cellButton = UIButton::buttonWithType(UIButtonTypeCustom);
    cellButton->setFrame(CGRectMake(0, 0, w, h));
    // Index 2 puts it above the picture and the badge, which were added first, and below the
    // title, the like button and the panel. Adding another view before the badge would shift this
    // order.
    contentView->insertSubviewAtIndex(cellButton, 2);

    moreView = std::make_shared<UIView>(CGRectMake(w - kPanelWidth, 0, kPanelWidth, picture));
    moreView->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.45));
    moreView->setClipsToBounds(true);
    moreView->setHidden(true);
    contentView->addSubview(moreView);
    favoriteBtn = iconButton<FavoriteButton>("icon_favorite", "icon_favorite_selected", panelButtonFrame(h, 0));
    holdButton = iconButton<WaitButton>("icon_hold", "icon_hold", panelButtonFrame(h, 1));
    shareBtn = iconButton<ShareButton>("icon_share", "icon_share", panelButtonFrame(h, 2));
    downBtn = iconButton<DownButton>("icon_down", "icon_down", panelButtonFrame(h, 3));
    for (const std::shared_ptr<UIButton>& b :
         std::initializer_list<std::shared_ptr<UIButton>>{favoriteBtn, holdButton, shareBtn, downBtn}) {
        CGPoint c = b->center();
        // The button is 24 wide, so with its centre at 55 its left edge is at 43, just past the
        // panel's 42, and the panel's clipping hides it.
        c.x = 55;  // out of the panel until it slides in
        b->setCenter(c);
        moreView->addSubview(b);
    }
    moreBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    // Ends 6 to the left of the panel's edge, so the open panel does not cover it and the same
    // button can close it.
    moreBtn->setFrame(CGRectMake(w - kPanelWidth - 36, picture - 36, 30, 30));
    moreBtn->setImageForState(UIImage::imageNamed("btn_more"), UIControlStateNormal);
    moreBtn->setImageForState(UIImage::imageNamed("btn_more_selected"), UIControlStateSelected);
    contentView->addSubview(moreBtn);
}

// Sets every state both ways, on or off, because a reused cell still shows the previous item. The
// references in the argument are read only during this call, while the like callback is moved into
// the button and lives on there.
void ItemCellViews::fill(const Fill& f, std::function<void(const std::string& total)> liked) {
    setImageWithURLPlaceholderImage(imageView, f.image, UIImage::imageNamed("placeholderImage"), ImageLoadLowPriority);
    titleLabel->setText(f.title);
    favouriteLabel->setText(f.likes);
    readLabel->setText(f.views);
    zanBtn->setSelected(f.praised);
    zanBtn->videocode = f.code;
    zanBtn->zanComplete = [liked = std::move(liked)](const Value& total) { liked(total.stringValue()); };
    const ItemKind kind = itemKindOf(f.infotype);
    const std::string badge = badgeImageNameForKind(kind);
    // A kind without a badge gets a null image, which takes away the badge left by the item shown
    // before.
    badgeImgView->setImage(badge.empty() ? nullptr : UIImage::imageNamed(badge));
    moreBtn->setHidden(!showsMoreButtonForKind(kind));
    favoriteBtn->videocode = f.code;
    favoriteBtn->setSelected(f.favourite);
    // Makes a new record at each call, so the share, watch-later and download buttons do not
    // change one another's. It captures the argument by reference and must not be stored.
    auto download = [&f] {
        auto model = std::make_shared<DownloadModel>();
        model->setVideoName(f.title);
        model->setVideoimg(f.image);
        model->setVideocode(f.code);
        model->setVideoUrl(f.url4k);
        return model;
    };
    shareBtn->downloadModel = download();
    shareBtn->sharecontent = f.share;
    holdButton->setDownloadModel(download());
    downBtn->video2kUrl = f.url2k;
    downBtn->setDownloadModel(download());
    if (onPad())
        for (int i = 0; i < 4; ++i) {
            const std::shared_ptr<UIButton> b[] = {favoriteBtn, holdButton, shareBtn, downBtn};
            // The panel is as high as the picture, so adding 60 gives back the cell height that
            // panelButtonFrame expects: 390 + 60 = 450. This also sets x to 10, so on the pad the
            // buttons stand in their places inside the panel before it is opened.
            b[i]->setFrame(panelButtonFrame(moreView->frame().size.height + kInfoHeight, i));
        }
}

void ItemCellViews::toggleMore(CGFloat cellHeight) {
    const std::shared_ptr<UIView> buttons[] = {favoriteBtn, holdButton, shareBtn, downBtn};
    // The panel's hidden flag is the state that decides between opening and closing.
    if (moreView->isHidden()) {
        moreView->setHidden(false);
        moreBtn->setSelected(true);
        // The first button gets the highest speed and the last the lowest; closing uses the
        // reverse order.
        const double speeds[] = {20, 15, 10, 5};
        for (int i = 0; i < 4; ++i) Utils::playPoppingPostionXAnimationSpeed(buttons[i], speeds[i]);
        if (onPad())
            for (int i = 0; i < 4; ++i) buttons[i]->setFrame(panelButtonFrame(cellHeight, i));
        return;
    }
    const double speeds[] = {5, 10, 15, 20};
    for (int i = 0; i < 4; ++i) Utils::hidePoppingPostionXAnimationSpeed(buttons[i], speeds[i]);
    std::weak_ptr<UIView> panel = moreView;
    // Hiding waits half a second, since hiding the panel at once would cut off the slide-out just
    // started. The panel's pointer is the target, and the cells' destructors cancel by that
    // pointer, so both must go on naming the same object.
    performSelectorAfterDelay(
        moreView.get(), "hideMore",
        [panel] {
            if (auto p = panel.lock()) p->setHidden(true);
        },
        0.5);
    moreBtn->setSelected(false);
}

void ItemCellViews::hideMore() { moreView->setHidden(true); }

void ItemCellViews::observeHideMore(const std::shared_ptr<void>& owner) {
    std::weak_ptr<UIView> panel = moreView;
    // The owner's address is the observer's key. The destructors remove by their own this pointer,
    // so the owner has to be passed as the cell's own type, as awakeFromNib does; a pointer to one
    // of several base classes could have another address.
    NSNotificationCenter::defaultCenter()->addObserver(
        owner.get(),
        [panel](const NSNotification&) {
            if (auto p = panel.lock()) p->setHidden(true);
        },
        kHideMoreViewNotification, nullptr);
}

ChanelCollectionCell::ChanelCollectionCell(CGRect frame) : UICollectionViewCell(frame) {
    views_.build(contentView(), frame.size);
}

ChanelCollectionCell::~ChanelCollectionCell() {
    // Takes the registration made in awakeFromNib back out, so the center does not keep an entry
    // under an address that may later belong to another object.
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(this));
    // The views are still there at this point, because members are destroyed only after the
    // destructor's body has run.
    cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(views_.moreView.get()));
}

// Separate from the constructor because both registrations need a shared pointer to the cell,
// which does not exist until construction is over. Whoever makes the cell has to call this next,
// or the more button does nothing.
void ChanelCollectionCell::awakeFromNib() {
    views_.observeHideMore(sharedAs<ChanelCollectionCell>());
    views_.moreBtn->addTargetActionForControlEvents(sharedAs<ChanelCollectionCell>(), &ChanelCollectionCell::moreEvent,
                                                    UIControlEventTouchUpInside);
}

void ChanelCollectionCell::setRecommendModel(const std::shared_ptr<RecommendModel>& model) {
    recommendModel_ = model;
    // A null record is stored, but the views keep showing the previous item.
    if (!model) return;
    // The values go in by position, and nearly all are strings, so two swapped ones would still
    // compile. The order must follow the Fill struct: videourl lands in url2k and videourl4k in
    // url4k.
    views_.fill({model->videoimg, model->videoname, model->viewstotal, model->likestotal, model->videocode,
                 model->videourl, model->videourl4k, model->sharecontent, model->infotype, model->ispraises,
                 model->isfavorite},
                likeCompletion(model, views_.favouriteLabel));
}

void ChanelCollectionCell::moreEvent(const std::shared_ptr<UIButton>&) { views_.toggleMore(bounds().size.height); }

std::shared_ptr<ColumnTableCell> ColumnTableCell::cellWithSize(CGSize size, std::string reuseIdentifier) {
    // Makes and wires the cell in one step, so callers must not call awakeFromNib again: that
    // would register the observer and the action a second time.
    auto cell = std::make_shared<ColumnTableCell>(size, std::move(reuseIdentifier));
    cell->awakeFromNib();
    return cell;
}

ColumnTableCell::ColumnTableCell(CGSize size, std::string reuseIdentifier)
    : UITableViewCell(UITableViewCellStyleDefault, std::move(reuseIdentifier)) {
    // The base constructor is given no size, so the cell and its content view get theirs here,
    // before the views are laid out.
    setFrame(CGRectMake(0, 0, size.width, size.height));
    contentView()->setFrame(CGRectMake(0, 0, size.width, size.height));
    views_.build(contentView(), size);
}

ColumnTableCell::~ColumnTableCell() {
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(this));
    cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(views_.moreView.get()));
}

void ColumnTableCell::awakeFromNib() {
    views_.observeHideMore(sharedAs<ColumnTableCell>());
    views_.moreBtn->addTargetActionForControlEvents(sharedAs<ColumnTableCell>(), &ColumnTableCell::moreEvent,
                                                    UIControlEventTouchUpInside);
}

void ColumnTableCell::setColumnModel(const std::shared_ptr<ColumnModel>& model) {
    columnModel_ = model;
    if (!model) return;
    // For a column the item code is colid; the like and favourite buttons and the download records
    // all work with it.
    views_.fill({model->videoimg, model->columnname, model->viewstotal, model->likestotal, model->colid,
                 model->videourl, model->videourl4k, model->sharecontent, model->infotype, model->ispraises,
                 model->isfavorite},
                likeCompletion(model, views_.favouriteLabel));
}

void ColumnTableCell::moreEvent(const std::shared_ptr<UIButton>&) { views_.toggleMore(bounds().size.height); }
