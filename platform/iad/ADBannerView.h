// The ad kit: a banner view and a full-screen interstitial ad. There is no
// ad network on this machine, so no ad ever loads: kADLoadFailureDelay
// seconds (on the seam's clock, as long as a request to a network that
// does not answer) after an ad starts loading, its delegate hears that
// the inventory is unavailable. Nothing is sent anywhere.
#pragma once

#include "platform/foundation/NSError.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include <memory>

inline constexpr const char* ADErrorDomain = "ADErrorDomain";
inline constexpr long ADErrorInventoryUnavailable = 3;
inline constexpr double kADLoadFailureDelay = 30;

enum ADAdType : long {
    ADAdTypeBanner = 0,
    ADAdTypeMediumRectangle = 1,
};

class ADBannerView;

class ADBannerViewDelegate {
public:
    virtual ~ADBannerViewDelegate() = default;
    virtual void bannerViewDidLoadAd(ADBannerView&) {}
    virtual void bannerViewDidFailToReceiveAdWithError(ADBannerView&, const NSError&) {}
    virtual bool bannerViewActionShouldBeginWillLeaveApplication(ADBannerView&, bool) { return true; }
    virtual void bannerViewActionDidFinish(ADBannerView&) {}
};

class ADBannerView : public UIView {
public:
    // Starts loading at once.
    static std::shared_ptr<ADBannerView> initWithAdType(ADAdType type);

    ADAdType adType() const { return type_; }
    bool isBannerLoaded() const { return false; }
    // Not retained.
    void setDelegate(const std::shared_ptr<ADBannerViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ADBannerViewDelegate> delegate() const { return delegate_.lock(); }
    // A banner is as wide as the space and 50 points high (66 at 768 points
    // and wider); a medium rectangle is 300 x 250.
    CGSize sizeThatFits(CGSize size) const override;

    explicit ADBannerView(ADAdType type) : type_(type) {}

private:
    ADAdType type_;
    std::weak_ptr<ADBannerViewDelegate> delegate_;
};

class ADInterstitialAd;

class ADInterstitialAdDelegate {
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(ADInterstitialAd&) {}
    virtual void interstitialAdDidUnload(ADInterstitialAd&) {}
    virtual void interstitialAdDidFailWithError(ADInterstitialAd&, const NSError&) {}
    virtual bool interstitialAdActionShouldBeginWillLeaveApplication(ADInterstitialAd&, bool) { return true; }
    virtual void interstitialAdActionDidFinish(ADInterstitialAd&) {}
};

class ADInterstitialAd : public std::enable_shared_from_this<ADInterstitialAd> {
public:
    // Starts loading at once.
    static std::shared_ptr<ADInterstitialAd> make();
    bool isLoaded() const { return false; }
    void setDelegate(const std::shared_ptr<ADInterstitialAdDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<ADInterstitialAdDelegate> delegate() const { return delegate_.lock(); }
    // False: an ad that has not loaded is not shown.
    bool presentFromViewController(const std::shared_ptr<UIViewController>& controller);

private:
    std::weak_ptr<ADInterstitialAdDelegate> delegate_;
};
