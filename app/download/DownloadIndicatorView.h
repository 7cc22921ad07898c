// The shared circular download indicator the base screens put into their
// bar while the AR pack downloads: a ring filled by the share downloaded.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIColor;

// The one circular download indicator shared by every base screen.
class DownloadIndicatorView : public UIView {
public:
    // The first call makes it with that frame and type; later ones only
    // redraw it while it has begun.
    static std::shared_ptr<DownloadIndicatorView> shareWithFrameType(CGRect frame, long type);
    static void resetShared();

    explicit DownloadIndicatorView(CGRect frame, long type);
    long type() const { return type_; }
    bool isBegun() const { return begun_; }
    void setBegun(bool begun) { begun_ = begun; }
    double progress() const { return progress_; }
    void setProgress(double progress) { progress_ = progress; }
    void loadIndicator() {}
    void updateWithTotalBytesDownloadedBytes(double total, double done);
    double drawnFraction() const { return drawn_; }
    const std::shared_ptr<UIColor>& fillColor() const { return fillColor_; }
    const std::shared_ptr<UIColor>& strokeColor() const { return strokeColor_; }
    const std::shared_ptr<UIColor>& closedIndicatorBackgroundStrokeColor() const { return closedStrokeColor_; }
    double radiusPercent() const { return radiusPercent_; }

private:
    long type_;
    bool begun_ = false;
    double progress_ = 0;
    double drawn_ = 0;
    std::shared_ptr<UIColor> fillColor_, strokeColor_, closedStrokeColor_;
    double radiusPercent_ = 0.5;
};
