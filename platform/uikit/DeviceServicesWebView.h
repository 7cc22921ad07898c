// UIWebView and the request it loads. The headless web view loads nothing
// from the network: it records the requests and HTML it was given and
// tells its delegate what the device's would have told it. Every load
// (loadRequest, loadHTMLString, and a navigation a test plays with
// navigateToRequest: a followed link, a redirect) is first offered to the
// delegate's should-start-load with its navigation type; an allowed load
// becomes the current request and starts (did-start). A test then ends it
// with finishLoad or failLoadWithError.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIScrollView;
class UIWebView;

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
    bool isLoading() const { return loading_; }
    // The current page's request.
    const NSURLRequest& request() const { return request_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return scrollView_; }

    // What the page did, for tests: every address asked for (allowed or
    // not, in order), the HTML last given.
    const std::vector<std::string>& requestedURLs() const { return requested_; }
    const std::string& loadedHTMLString() const { return html_; }

    // The page moves to another request (a test playing the user or the
    // server); false when the delegate refused it.
    bool navigateToRequest(const NSURLRequest& request, UIWebViewNavigationType type);
    void finishLoad();
    void failLoadWithError(const std::string& error);

    void layoutSubviews() override;
    std::string description() const override;

private:
    void build();
    bool start(const NSURLRequest& request, UIWebViewNavigationType type);

    std::weak_ptr<UIWebViewDelegate> delegate_;
    NSURLRequest request_;
    std::string html_;
    std::vector<std::string> requested_;
    std::shared_ptr<UIScrollView> scrollView_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
};
