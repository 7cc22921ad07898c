// UIWebView: the record of loads and the delegate's calls.
#include "platform/uikit/DeviceServicesWebView.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScrollView.h"

UIWebView::UIWebView() : UIView() { build(); }

UIWebView::UIWebView(CGRect frame) : UIView(frame) { build(); }

UIWebView::~UIWebView() = default;

void UIWebView::build() {
    setBackgroundColor(UIColor::whiteColor());
    scrollView_ = std::make_shared<UIScrollView>(bounds());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(scrollView_);
}

bool UIWebView::start(const NSURLRequest& request, UIWebViewNavigationType type) {
    auto keep = weak_from_this().lock();
    requested_.push_back(request.URL());
    auto delegate = this->delegate();
    if (delegate && !delegate->webViewShouldStartLoadWithRequestNavigationType(*this, request, type)) {
        return false;
    }
    request_ = request;
    loading_ = true;
    if (delegate) delegate->webViewDidStartLoad(*this);
    return true;
}

void UIWebView::loadRequest(const NSURLRequest& request) {
    html_.clear();
    start(request, UIWebViewNavigationTypeOther);
}

void UIWebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    html_ = html;
    start(NSURLRequest::requestWithURL(baseURL.empty() ? "about:blank" : baseURL),
          UIWebViewNavigationTypeOther);
}

void UIWebView::reload() {
    if (!request_.URL().empty()) start(request_, UIWebViewNavigationTypeReload);
}

void UIWebView::stopLoading() { loading_ = false; }

bool UIWebView::navigateToRequest(const NSURLRequest& request, UIWebViewNavigationType type) {
    return start(request, type);
}

void UIWebView::finishLoad() {
    if (!loading_) return;
    auto keep = weak_from_this().lock();
    loading_ = false;
    if (auto delegate = this->delegate()) delegate->webViewDidFinishLoad(*this);
}

void UIWebView::failLoadWithError(const std::string& error) {
    if (!loading_) return;
    auto keep = weak_from_this().lock();
    loading_ = false;
    if (auto delegate = this->delegate()) delegate->webViewDidFailLoadWithError(*this, error);
}

void UIWebView::layoutSubviews() { scrollView_->setFrame(bounds()); }

std::string UIWebView::description() const {
    return "<UIWebView: frame = " + NSStringFromCGRect(frame()) + "; request = '" + request_.URL() + "'>";
}
