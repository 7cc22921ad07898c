// UIWebView and the request it loads. The page is loaded, run and drawn by
// the web engine (platform/web) on its own thread; the view draws the
// engine's latest frame. Every navigation of the page's main document (a
// load asked for here, a followed link, a redirect, back, reload) is first
// offered to the delegate's should-start-load with its navigation type and
// goes ahead only when allowed; then did-start, and did-finish or
// did-fail. The delegate's calls come on the main queue.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIScrollView;
class UITapGestureRecognizer;
class UIWebView;
class WebPage;

class NSURLRequest {
public:
    NSURLRequest() = default;
    static NSURLRequest requestWithURL(std::string url) {
        NSURLRequest request;
        request.url_ = std::move(url);
        return request;
    }

    const std::string& URL() const { return url_; }
    // The address of the page the request belongs to: the request's own
    // address unless set (a frame's request carries its page's).
    const std::string& mainDocumentURL() const { return mainDocument_.empty() ? url_ : mainDocument_; }
    void setMainDocumentURL(std::string url) { mainDocument_ = std::move(url); }

private:
    std::string url_;
    std::string mainDocument_;
};

// The shared store of the web views' responses.
class NSURLCache {
public:
    static std::shared_ptr<NSURLCache> sharedURLCache();
    void removeAllCachedResponses();
};

enum UIWebViewNavigationType : long {
    UIWebViewNavigationTypeLinkClicked = 0,
    UIWebViewNavigationTypeFormSubmitted = 1,
    UIWebViewNavigationTypeBackForward = 2,
    UIWebViewNavigationTypeReload = 3,
    UIWebViewNavigationTypeFormResubmitted = 4,
    UIWebViewNavigationTypeOther = 5,
};

class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(UIWebView& /*webView*/,
                                                                 const NSURLRequest& /*request*/,
                                                                 UIWebViewNavigationType /*type*/) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(UIWebView& /*webView*/) {}
    virtual void webViewDidFailLoadWithError(UIWebView& /*webView*/, const std::string& /*error*/) {}
};

class UIWebView : public UIView {
public:
    UIWebView();
    explicit UIWebView(CGRect frame);
    ~UIWebView() override;

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& delegate) { delegate_ = delegate; }

    void loadRequest(const NSURLRequest& request);
    // The request's address is the base address ("about:blank" without one).
    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const;
    bool canGoForward() const;
    bool isLoading() const { return loading_; }
    // The current page's request: the last navigation the delegate allowed.
    const NSURLRequest& request() const { return request_; }
    // Runs the script in the page, waiting for its value as text (empty
    // for no value, a failed script, or no page).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    // Its offset scrolls the page; its content size is the page's.
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }

    // What was asked of the view, for tests: every address loadRequest was
    // given (in order), the HTML last given.
    const std::vector<std::string>& requestedURLs() const { return requested_; }
    const std::string& loadedHTMLString() const { return html_; }
    // Whether the engine has drawn the page since its last load started.
    bool hasDrawnPage() const;

    // A tap (a touch that ends where it began, the page not dragged) clicks
    // the page there. As on the device it is the web view's own tap
    // recogniser, which leaves the touches to the views; so a screen's
    // recogniser that recognises together with it does not swallow the
    // page's taps.
    const std::shared_ptr<UITapGestureRecognizer>& pageTapRecognizer() const { return pageTap_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

private:
    class ScrollFollower;
    void pageTapped();
    void build();
    WebPage& page();
    bool shouldStart(const NSURLRequest& request, UIWebViewNavigationType type);
    void didStart();
    void didFinish();
    void didFail(const std::string& error);

    std::weak_ptr<UIWebViewDelegate> delegate_;
    NSURLRequest request_;
    std::string html_;
    std::vector<std::string> requested_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<ScrollFollower> scrollFollower_;
    std::unique_ptr<WebPage> page_;  // made by the first load
    CGSize pageSize_{};
    std::shared_ptr<UITapGestureRecognizer> pageTap_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
};
