/*
 * Lays a banner over a parent view and runs full-screen interstitials, turning the ad kit's
 * delegate callbacks into engine pauses and notifications. Both are made through static factories,
 * because setup calls shared_from_this() and so needs an owning shared_ptr. A new layout value,
 * centre, visibility or orientation ends in layoutBannerImpl, which resizes the banner and asks
 * layoutXImpl and layoutYImpl for its centre. An interstitial replaces its ad object after a
 * failure and, with auto reload, after an unload or a finish.
 */
#include "Classes/UI/KovexAds.h"

#include "Classes/UI/KovexViewControllers.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIScreen.h"

#include <cstdio>

namespace
{
constexpr int32_t kManualLayout = -1;
// UIKit's flexible width (2) plus flexible height (16).
constexpr unsigned kFlexibleWidthAndHeight = 18;
} // namespace

std::shared_ptr<KovexADBanner> KovexADBanner::initWithParentLayoutType(const std::shared_ptr<UIView>& parent,
                                                                       int32_t layout, ADAdType type)
{
    auto banner = std::make_shared<KovexADBanner>();
    banner->initImpl(parent, layout, type);
    return banner;
}

std::shared_ptr<KovexADBanner> KovexADBanner::initWithParentLayout(const std::shared_ptr<UIView>& parent,
                                                                   int32_t layout)
{
    return initWithParentLayoutType(parent, layout, ADAdTypeBanner);
}

void KovexADBanner::initImpl(const std::shared_ptr<UIView>& parent, int32_t layout, ADAdType type)
{
    auto& center = NSNotificationCenter::defaultCenter();
    center->addObserver(shared_from_this(), &KovexADBanner::interfaceWillChangeOrientation,
                        kKovexInterfaceWillChangeOrientation, nullptr);
    center->addObserver(shared_from_this(), &KovexADBanner::interfaceDidChangeOrientation,
                        kKovexInterfaceDidChangeOrientation, nullptr);
    _view = ADBannerView::initWithAdType(type);
    _view->setContentScaleFactor(UIScreen::mainScreen()->scale());
    if (parent)
        _view->setBounds(parent->bounds());
    _view->setAutoresizingMask(kFlexibleWidthAndHeight);
    _view->setDelegate(shared_from_this());
    _bannerLayout = layout;
    _showingBanner = false;
    // Attached before the layout, which returns early without a superview. As _showingBanner is
    // false, that first layout parks the banner below the parent's bottom edge.
    if (parent)
        parent->addSubview(_view);
    layoutBannerImpl();
    // Touches on the banner still reach the engine, located in its view.
    KovexSetTouchViewMode(_view, 1);
}

KovexADBanner::~KovexADBanner()
{
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(this));
    if (!_view)
        return;
    KovexRemoveTouchView(_view);
    _view->setDelegate(nullptr);
    // The block holds its own reference to the view and nothing of this object, so the view
    // outlives the banner until the main queue detaches it.
    dispatch_async(dispatch_get_main_queue(), [view = _view] { view->removeFromSuperview(); });
}

void KovexADBanner::layoutBanner(int32_t layout)
{
    _bannerLayout = layout;
    layoutBannerImpl();
}

// The centre is stored under any layout but read only for manual coordinates; a plain banner uses
// just its y, and only with layout -1.
void KovexADBanner::positionForUserLayout(CGPoint center)
{
    _userLayoutCenter = center;
    layoutBannerImpl();
}

void KovexADBanner::showBanner(bool show)
{
    // Cleared for both values of show, since a rotation may have left it set. A banner that is not
    // shown is moved off-screen by the layout instead.
    _view->setHidden(false);
    _showingBanner = show;
    layoutBannerImpl();
}

void KovexADBanner::layoutBannerImpl()
{
    std::shared_ptr<UIView> parent = _view ? _view->superview() : nullptr;
    if (!parent)
        return;
    const CGSize size = _view->sizeThatFits(parent->bounds().size);
    const CGRect old = _view->bounds();
    // Measured at the new size, so that the centre puts the edge where the layout says.
    _view->setBounds(CGRect{old.origin, size});
    _view->setCenter(CGPoint{layoutXImpl(*parent), layoutYImpl(*parent)});
    parent->layoutSubviews();
}

float KovexADBanner::layoutXImpl(const UIView& parent) const
{
    const CGRect p = parent.bounds();
    const CGRect v = _view->bounds();
    const bool rectangle = _view->adType() == ADAdTypeMediumRectangle;
    // Decided before the layout value is read, so even manual layout cannot move a plain banner
    // sideways.
    if (!rectangle)
        return static_cast<float>(p.size.width * 0.5);
    if (_bannerLayout == kManualLayout)
        return static_cast<float>(_userLayoutCenter.x);
    // Layout 6 is binary 0110, so this field is 1, right: a rectangle 300 wide in a parent 320
    // wide is centred at 320 - 150 = 170.
    switch ((_bannerLayout >> 2) & 3)
    {
    case 0:
        return static_cast<float>(v.size.width * 0.5);
    case 1:
        return static_cast<float>(p.size.width - v.size.width * 0.5);
    case 2:
        return static_cast<float>(p.size.width * 0.5);
    default:
        return static_cast<float>(_userLayoutCenter.x);
    }
}

float KovexADBanner::layoutYImpl(const UIView& parent) const
{
    const CGRect p = parent.bounds();
    const CGRect v = _view->bounds();
    // Below the parent: with heights 480 and 50 the centre is 530 and the top edge 505.
    if (!_showingBanner)
        return static_cast<float>(p.size.height + v.size.height);
    // Must come before the masks: -1 has all bits set, so & 1 would give 1 and send a plain banner
    // to the bottom.
    if (_bannerLayout == kManualLayout)
        return static_cast<float>(_userLayoutCenter.y);
    const int field = _view->adType() == ADAdTypeMediumRectangle ? (_bannerLayout & 3) : (_bannerLayout & 1);
    switch (field)
    {
    case 0:
        return static_cast<float>(v.size.height * 0.5);
    case 1:
        return static_cast<float>(p.size.height - v.size.height * 0.5);
    case 2:
        return static_cast<float>(p.size.height * 0.5);
    default:
        return static_cast<float>(_userLayoutCenter.y);
    }
}

void KovexADBanner::interfaceWillChangeOrientation(const NSNotification&)
{
    // Out of sight while the parent turns; interfaceDidChangeOrientation brings back only a banner
    // that was showing.
    _view->setHidden(true);
}

void KovexADBanner::interfaceDidChangeOrientation(const NSNotification&)
{
    if (_showingBanner)
        _view->setHidden(false);
    layoutBannerImpl();
}

bool KovexADBanner::bannerViewActionShouldBeginWillLeaveApplication(ADBannerView&, bool willLeave)
{
    if (!willLeave)
        KovexPause(1);
    return true;
}

void KovexADBanner::bannerViewActionDidFinish(ADBannerView&)
{
    KovexPause(0);
    KovexNotifyBannerActionFinished();
}

void KovexADBanner::bannerViewDidLoadAd(ADBannerView&)
{
    KovexNotifyBannerLoaded();
}

void KovexADBanner::bannerViewDidFailToReceiveAdWithError(ADBannerView&, const NSError& error)
{
    std::printf("ADBannerView error: %s\n", error.localizedDescription.c_str());
    // Cleared before the engine is told and the layout runs, so adVisible() is already false and
    // the view goes off-screen.
    _showingBanner = false;
    KovexNotifyBannerFailed();
    layoutBannerImpl();
}

std::shared_ptr<KovexInterstitialAd>
KovexInterstitialAd::initWithControllerAutoReload(const std::shared_ptr<UIViewController>& controller, bool autoReload)
{
    auto ad = std::make_shared<KovexInterstitialAd>();
    ad->_presentController = controller;
    ad->_autoReload = autoReload;
    ad->_loadAD();
    return ad;
}

KovexInterstitialAd::~KovexInterstitialAd()
{
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(this));
    _unloadAD();
}

void KovexInterstitialAd::_loadAD()
{
    _interstitial = ADInterstitialAd::make();
    _interstitial->setDelegate(shared_from_this());
}

void KovexInterstitialAd::_unloadAD()
{
    // The delegate goes first: a caller may still hold the ad through interstitial(), and it must
    // not call back here.
    if (_interstitial)
        _interstitial->setDelegate(nullptr);
    _interstitial.reset();
}

// Without auto reload _interstitial stays null until reloadAD() makes a new ad.
void KovexInterstitialAd::_handleReloadAD()
{
    _unloadAD();
    if (_autoReload)
        _loadAD();
}

// Ignores _autoReload, so a failed load is retried even with auto reload off.
void KovexInterstitialAd::reloadAD()
{
    _unloadAD();
    _loadAD();
}

void KovexInterstitialAd::show()
{
    auto& center = NSNotificationCenter::defaultCenter();
    // Observed before presenting, so that the disappearance the ad causes is not missed. Both
    // observers last until viewWillAppear.
    center->addObserver(shared_from_this(), &KovexInterstitialAd::viewDidDisappear, kKovexViewDidDisappear, nullptr);
    center->addObserver(shared_from_this(), &KovexInterstitialAd::viewWillAppear, kKovexViewWillAppear, nullptr);
    _didShowAd = true;
    if (_interstitial)
        _interstitial->presentFromViewController(_presentController);
}

void KovexInterstitialAd::viewDidDisappear(const NSNotification&)
{
    KovexPause(1);
}

void KovexInterstitialAd::viewWillAppear(const NSNotification&)
{
    KovexPause(0);
    // Drops both observers, so later view changes that have nothing to do with an ad do not pause
    // the engine.
    NSNotificationCenter::defaultCenter()->removeObserver(static_cast<const void*>(this));
}

bool KovexInterstitialAd::interstitialAdActionShouldBeginWillLeaveApplication(ADInterstitialAd&, bool)
{
    KovexNotifyInterstitialActionBegins();
    return true;
}

void KovexInterstitialAd::interstitialAdDidFailWithError(ADInterstitialAd&, const NSError& error)
{
    std::printf("ADInterstitialAd error: %s\n", error.localizedDescription.c_str());
    // The reload's own attempt ends after the kit's load time: no busy retrying.
    reloadAD();
}

void KovexInterstitialAd::interstitialAdDidLoad(ADInterstitialAd&)
{
    KovexNotifyInterstitialLoaded();
}

void KovexInterstitialAd::interstitialAdDidUnload(ADInterstitialAd&)
{
    _handleReloadAD();
}

void KovexInterstitialAd::interstitialAdActionDidFinish(ADInterstitialAd&)
{
    // Only the first finish after a show() leads to a reload.
    if (!_didShowAd)
        return;
    _didShowAd = false;
    // The reload releases the very ad that is calling, so it waits until this callback has
    // returned. If this object goes in the meantime, the weak pointer is empty and nothing is
    // reloaded.
    std::weak_ptr<KovexInterstitialAd> weak = weak_from_this();
    dispatch_async(dispatch_get_main_queue(),
                   [weak]
                   {
                       if (auto self = weak.lock())
                           self->_handleReloadAD();
                   });
}

void KovexDestroyBanner(std::shared_ptr<KovexADBanner>* banner)
{
    if (banner)
        banner->reset();
}

void KovexDestroyInterstitial(std::shared_ptr<KovexInterstitialAd>* interstitial)
{
    if (interstitial)
        interstitial->reset();
}

namespace
{
// The scripts' ad objects give up the shell's ads through these.
void ADBannerView_DestroyBanner(void* banner)
{
    // The pointer must be the address of a shared_ptr to the banner, not of the banner itself; the
    // cast cannot check it.
    KovexDestroyBanner(static_cast<std::shared_ptr<KovexADBanner>*>(banner));
}

void ADInterstitialAd_DestroyInterstitial(void* interstitial)
{
    KovexDestroyInterstitial(static_cast<std::shared_ptr<KovexInterstitialAd>*>(interstitial));
}

// The calls of the managed classes' tables (scripts/engine/ADBannerView.bindings,
// ADInterstitialAd.bindings).
#include "Classes/UI/KovexAds.calls.inc"

void RegisterAdInternalCalls()
{
    RegisterModuleCalls(kKovexAdsCalls);
}

// Initialised for its side effect: the registrar is entered during static initialisation, and the
// calls are registered when it is run.
const bool s_AdCallsEntered = AddInternalCallRegistrar(&RegisterAdInternalCalls);
} // namespace

bool KovexAdInternalCallsEntered()
{
    return s_AdCallsEntered;
}
