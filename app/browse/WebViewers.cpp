/*
 * Shows web pages in two controllers: one opens URLStr_ and changes the navigation bar and
 * rotation state as the user leaves that page, the other opens the shop address from the settings.
 * In the first, the load callback writes the web-view flag in the shared OrientationsManeger, and
 * the tap handler reads it.
 */
#include "app/browse/WebViewers.h"

#include "app/frame/OrientationsManeger.h"
#include "app/service/AppSettings.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UINavigationController.h"

void interViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseBtn("nav_back");
    webView_ = std::make_shared<UIWebView>(view()->bounds());
    // Set before loadRequest so that the first request also passes through the callback below,
    // which sets the state for the start page.
    webView_->setDelegate(sharedAs<interViewController>());
    webView_->setAutoresizesSubviews(true);
    webView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    webView_->setScalesPageToFit(true);
    view()->addSubview(webView_);
    webView_->loadRequest(NSURLRequest::requestWithURL(URLStr_));

    tapGr_ =
        std::make_shared<UITapGestureRecognizer>(sharedAs<interViewController>(), &interViewController::tapDetected);
    tapGr_->setDelegate(sharedAs<interViewController>());
    view()->addGestureRecognizer(tapGr_);
}

bool interViewController::webViewShouldStartLoadWithRequestNavigationType(UIWebView&, const NSURLRequest& request,
                                                                          UIWebViewNavigationType) {
    // mainDocumentURL names the top page, so a frame loading inside the start page does not count
    // as leaving it.
    const bool followed = request.mainDocumentURL() != URLStr_;
    auto orientations = OrientationsManeger::getInstance();
    orientations->setOrientation(followed);
    orientations->setIsWebView(followed);
    if (auto navigation = navigationController()) navigation->setNavigationBarHiddenAnimated(followed, true);
    // No navigation is blocked; the callback only watches where the page goes.
    return true;
}

bool interViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(
    UIGestureRecognizer& recognizer, UIGestureRecognizer&) {
    // The web view has recognizers of its own. Without this consent they could keep tapGr_ from
    // firing.
    return &recognizer == tapGr_.get();
}

void interViewController::tapDetected(const std::shared_ptr<UIGestureRecognizer>&) {
    // On the start page a tap does nothing, so the bar stays up; after a followed link, each tap
    // toggles it.
    if (!OrientationsManeger::getInstance()->isWebView()) return;
    if (auto navigation = navigationController())
        navigation->setNavigationBarHiddenAnimated(!navigation->isNavigationBarHidden(), true);
}

UIInterfaceOrientation interViewController::preferredInterfaceOrientationForPresentation() const {
    return UIInterfaceOrientationLandscapeRight;
}

bool interViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}

void interViewController::didReceiveMemoryWarning() {
    BaseViewController::didReceiveMemoryWarning();
    // This cache is shared by the whole process, so other users of it lose their stored responses
    // too.
    NSURLCache::sharedURLCache()->removeAllCachedResponses();
}

void TaobaoViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseBtn("nav_back");
    const CGRect bounds = view()->bounds();
    // No autoresizing mask is set here, so the size comes from the view's bounds at load time.
    webView_ = std::make_shared<UIWebView>(CGRectMake(0, 0, bounds.size.width, bounds.size.height - 64));
    view()->addSubview(webView_);
    webView_->loadRequest(NSURLRequest::requestWithURL(AppSettings::shared().stringForKey(kSettingShopAddress)));
}
