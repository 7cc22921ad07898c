#include "app/frame/DownloadIndicatorStandIn.h"

#include "platform/uikit/UIColor.h"

namespace {

std::shared_ptr<DownloadIndicatorView>& indicatorSlot() {
    static std::shared_ptr<DownloadIndicatorView> indicator;
    return indicator;
}

}  // namespace

DownloadIndicatorView::DownloadIndicatorView(CGRect frame, long type) : UIView(frame), type_(type) {
    setBackgroundColor(UIColor::whiteColor());
}

std::shared_ptr<DownloadIndicatorView> DownloadIndicatorView::shareWithFrameType(CGRect frame, long type) {
    auto& slot = indicatorSlot();
    if (!slot) slot = std::make_shared<DownloadIndicatorView>(frame, type);
    if (slot->isBegun()) slot->updateWithTotalBytesDownloadedBytes(1, slot->progress());
    return slot;
}

void DownloadIndicatorView::resetShared() { indicatorSlot().reset(); }

void DownloadIndicatorView::updateWithTotalBytesDownloadedBytes(double total, double done) {
    drawn_ = total > 0 ? done / total : 0;
}
