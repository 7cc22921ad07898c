/*
 * Builds the bar buttons of the detail screens and ties the like button to the screen's records.
 * The buttons' first state comes from the records as they are at the call; a later like writes
 * back through pointers to the screen's own fields, so those fields must stay at the same address
 * while the screen lives.
 */
#include "app/media/screens/ContentBarButtons.h"

#include "app/models/ColumnModel.h"
#include "app/models/RecommendModel.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImage.h"

std::shared_ptr<UIButton> contentSpacerButton() {
    auto spacer = UIButton::buttonWithType(UIButtonTypeCustom);
    auto image = UIImage::imageNamed("space");
    spacer->setImageForState(image, UIControlStateNormal);
    // A missing image gives an empty frame; a 16 by 10 one gives 8 by 10.
    const CGSize size = image ? image->size() : CGSizeMake(0, 0);
    spacer->setFrame(CGRectMake(0, 0, size.width / 2, size.height));
    return spacer;
}

ContentBarButtons makeContentBarButtons(const std::string& code, std::shared_ptr<RecommendModel>* recommend,
                                        std::shared_ptr<ColumnModel>* column,
                                        std::weak_ptr<VideoViewDelegate>* delegate, std::weak_ptr<void> screen) {
    ContentBarButtons bar;
    bar.like = std::make_shared<ZanButton>(CGRectZero);
    // UIKit calls this only for views loaded from a nib, and this one is made in code.
    bar.like->awakeFromNib();
    bar.like->videocode = code;
    auto blue = UIImage::imageNamed("icon_videodetail_praise_blue");
    bar.like->setImageForState(blue, UIControlStateSelected);
    bar.like->setImageForState(UIImage::imageNamed("icon_videodetail_praise_grey"), UIControlStateNormal);
    if (blue) bar.like->setFrame(CGRectMake(0, 0, blue->size().width, blue->size().height));
    bar.like->setSelected((*recommend && (*recommend)->ispraises) || (*column && (*column)->ispraises));
    bar.like->zanComplete = [recommend, column, delegate, screen](const Value& total) {
        // Holding the screen for the whole call keeps the three raw pointers valid to the end,
        // even if the delegate lets go of the screen.
        auto alive = screen.lock();  // the records live in the screen
        if (!alive) return;
        const std::string likes = total.stringValue();
        if (*recommend) (*recommend)->ispraises = true, (*recommend)->likestotal = likes;
        if (*column) (*column)->ispraises = true, (*column)->likestotal = likes;
        if (auto d = delegate->lock()) d->hasZanRefresh();
    };
    DetailItem item;
    // The recommend record wins when both are set, while a like updates both.
    if (*recommend) item = *recommend;
    else if (*column) item = *column;
    bar.share = ShareButton::buttonWithFile(item);
    bar.items = {std::make_shared<UIBarButtonItem>(bar.share), std::make_shared<UIBarButtonItem>(contentSpacerButton()),
                 std::make_shared<UIBarButtonItem>(bar.like)};
    return bar;
}
