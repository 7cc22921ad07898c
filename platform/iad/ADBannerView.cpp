/*
 * Creates banners and interstitials whose one outcome is a delayed failure report. Each factory
 * schedules a main-queue block that passes the inventory error to the delegate set at that moment.
 */
#include "platform/iad/ADBannerView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"

namespace {

std::shared_ptr<NSError> inventoryUnavailable() {
    return NSError::make(ADErrorDomain, ADErrorInventoryUnavailable,
                         "The operation couldn't be completed. Ad inventory unavailable");
}

// The failure of an ad that is still there when the time is up.
template <typename Ad, typename Report>
void failLater(const std::shared_ptr<Ad>& ad, Report report) {
    // The block holds the ad weakly, so a pending report does not keep a dropped ad alive; an ad
    // gone by then reports nothing.
    std::weak_ptr<Ad> weak = ad;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(kADLoadFailureDelay * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), [weak, report] {
                       if (auto alive = weak.lock()) report(*alive, *inventoryUnavailable());
                   });
}

}  // namespace

std::shared_ptr<ADBannerView> ADBannerView::initWithAdType(ADAdType type) {
    auto view = std::make_shared<ADBannerView>(type);
    failLater(view, [](ADBannerView& banner, const NSError& error) {
        // The delegate is looked up when the time is up, so one set after initWithAdType returns
        // is still told.
        if (auto delegate = banner.delegate()) delegate->bannerViewDidFailToReceiveAdWithError(banner, error);
    });
    return view;
}

CGSize ADBannerView::sizeThatFits(CGSize size) const {
    if (type_ == ADAdTypeMediumRectangle) return CGSize{300, 250};
    // The offered height plays no part: a space of 320 x 480 gives a banner of 320 x 50.
    return CGSize{size.width, size.width >= 768 ? 66.0 : 50.0};
}

std::shared_ptr<ADInterstitialAd> ADInterstitialAd::make() {
    auto ad = std::make_shared<ADInterstitialAd>();
    failLater(ad, [](ADInterstitialAd& interstitial, const NSError& error) {
        if (auto delegate = interstitial.delegate()) delegate->interstitialAdDidFailWithError(interstitial, error);
    });
    return ad;
}

bool ADInterstitialAd::presentFromViewController(const std::shared_ptr<UIViewController>&) { return false; }
