/*
 * Keeps a single indicator in a function-local slot, made on demand and dropped by a reset, and
 * works out the share of the ring to draw.
 */
#include "app/download/DownloadIndicatorView.h"

#include "platform/uikit/UIColor.h"

namespace {

std::shared_ptr<DownloadIndicatorView>& indicatorSlot() {
    static std::shared_ptr<DownloadIndicatorView> indicator;
    return indicator;
}

}  // namespace

DownloadIndicatorView::DownloadIndicatorView(CGRect frame, long type) : UIView(frame), type_(type) {
    setBackgroundColor(UIColor::whiteColor());
    // The application's blue for the ring, its fill and its closed background.
    fillColor_ = UIColor::colorWithRedGreenBlueAlpha(0.13, 0.76, 0.99, 1);
    strokeColor_ = fillColor_;
    closedStrokeColor_ = fillColor_;
}

std::shared_ptr<DownloadIndicatorView> DownloadIndicatorView::shareWithFrameType(CGRect frame, long type) {
    auto& slot = indicatorSlot();
    if (!slot) slot = std::make_shared<DownloadIndicatorView>(frame, type);
    // The progress is already a fraction, so a total of 1 passes it through: 0.4 / 1 draws 0.4.
    if (slot->isBegun()) slot->updateWithTotalBytesDownloadedBytes(1, slot->progress());
    return slot;
}

void DownloadIndicatorView::resetShared() { indicatorSlot().reset(); }

void DownloadIndicatorView::updateWithTotalBytesDownloadedBytes(double total, double done) {
    // A total of zero or less draws an empty ring instead of dividing by it.
    drawn_ = total > 0 ? done / total : 0;
}
