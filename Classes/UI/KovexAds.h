// The shell side of the engine's ads: a banner laid over the engine's view
// by a layout value scripts choose, and full-screen interstitials. Both
// pause the engine while an ad covers it and report loads, failures and
// finished actions to the engine's pending events. The ad kit has no ad
// network here, so every load ends in the failure path.
#pragma once

#include "Classes/UI/KovexViewControllers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/iad/ADBannerView.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"

#include <cstdint>
#include <memory>

class KovexADBanner : public ADBannerViewDelegate, public std::enable_shared_from_this<KovexADBanner>
{
public:
    // Layout -1 is manual (the centre given by positionForUserLayout); else
    // bits 0-1 place it vertically and bits 2-3 horizontally: 0 top/left,
    // 1 bottom/right, 2 centre, 3 the manual coordinate. Banners (type 0)
    // use bit 0 only and are always centred horizontally.
    static std::shared_ptr<KovexADBanner> initWithParentLayoutType(const std::shared_ptr<UIView>& parent,
                                                                   int32_t layout, ADAdType type);
    static std::shared_ptr<KovexADBanner> initWithParentLayout(const std::shared_ptr<UIView>& parent, int32_t layout);
    ~KovexADBanner() override;

    const std::shared_ptr<ADBannerView>& view() const { return _view; }
    bool adVisible() const { return _showingBanner; }
    void layoutBanner(int32_t layout);
    void positionForUserLayout(CGPoint center);
    void showBanner(bool show);
    void layoutBannerImpl();
    float layoutXImpl(const UIView& parent) const;
    float layoutYImpl(const UIView& parent) const;
    void interfaceWillChangeOrientation(const NSNotification&);
    void interfaceDidChangeOrientation(const NSNotification&);

    bool bannerViewActionShouldBeginWillLeaveApplication(ADBannerView&, bool willLeave) override;
    void bannerViewActionDidFinish(ADBannerView&) override;
    void bannerViewDidLoadAd(ADBannerView&) override;
    void bannerViewDidFailToReceiveAdWithError(ADBannerView&, const NSError& error) override;

    KovexADBanner() = default;

private:
    void initImpl(const std::shared_ptr<UIView>& parent, int32_t layout, ADAdType type);

    std::shared_ptr<ADBannerView> _view;
    CGPoint _userLayoutCenter;
    int32_t _bannerLayout = 0;
    bool _showingBanner = false;
};

class KovexInterstitialAd : public ADInterstitialAdDelegate, public std::enable_shared_from_this<KovexInterstitialAd>
{
public:
    static std::shared_ptr<KovexInterstitialAd>
    initWithControllerAutoReload(const std::shared_ptr<UIViewController>& controller, bool autoReload);
    ~KovexInterstitialAd() override;

    const std::shared_ptr<ADInterstitialAd>& interstitial() const { return _interstitial; }
    void reloadAD();
    void show();
    void viewDidDisappear(const NSNotification&);
    void viewWillAppear(const NSNotification&);

    bool interstitialAdActionShouldBeginWillLeaveApplication(ADInterstitialAd&, bool) override;
    void interstitialAdDidFailWithError(ADInterstitialAd&, const NSError& error) override;
    void interstitialAdDidLoad(ADInterstitialAd&) override;
    void interstitialAdDidUnload(ADInterstitialAd&) override;
    void interstitialAdActionDidFinish(ADInterstitialAd&) override;

    KovexInterstitialAd() = default;

private:
    void _loadAD();
    void _unloadAD();
    void _handleReloadAD();

    std::shared_ptr<ADInterstitialAd> _interstitial;
    std::shared_ptr<UIViewController> _presentController;
    bool _autoReload = false;
    bool _didShowAd = false;
};

// The engine gives up its handle: the object goes when no one else holds it.
void KovexDestroyBanner(std::shared_ptr<KovexADBanner>* banner);
void KovexDestroyInterstitial(std::shared_ptr<KovexInterstitialAd>* interstitial);
// The scripts' ad release calls are registered with the bridge.
bool KovexAdInternalCallsEntered();
