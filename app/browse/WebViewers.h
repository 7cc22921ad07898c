// The two web-page screens: the viewer of web-page items, which lets the
// window turn to landscape and hides the bar while the user is on a page
// other than the item's own, and the shop page.
#pragma once

#include "app/frame/BaseViewController.h"
#include "platform/uikit/DeviceServicesWebView.h"
#include "platform/uikit/UIGestureRecognizer.h"

class interViewController : public BaseViewController, public UIWebViewDelegate, public UIGestureRecognizerDelegate {
public:
    const std::string& URLStr() const { return URLStr_; }
    void setURLStr(std::string url) { URLStr_ = std::move(url); }
    const std::shared_ptr<UIWebView>& webView() const { return webView_; }
    const std::shared_ptr<UIGestureRecognizer>& tapGr() const { return tapGr_; }

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    // The older per-orientation question: the two landscape ones.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const;

    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView& webView, const NSURLRequest& request,
                                                         UIWebViewNavigationType type) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                                             UIGestureRecognizer& other) override;
    void tapDetected(const std::shared_ptr<UIGestureRecognizer>& recognizer);

private:
    std::string URLStr_;
    std::shared_ptr<UIWebView> webView_;
    std::shared_ptr<UIGestureRecognizer> tapGr_;
};

// The shop's address is a deployment setting ("ShopAddress").
inline constexpr const char* kSettingShopAddress = "ShopAddress";

class TaobaoViewController : public BaseViewController {
public:
    void viewDidLoad() override;
    const std::shared_ptr<UIWebView>& webView() const { return webView_; }

private:
    std::shared_ptr<UIWebView> webView_;
};
