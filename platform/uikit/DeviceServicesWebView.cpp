// UIWebView: the engine's page behind the view, its events turned into the
// delegate's calls, its frames drawn in the view.
#include "platform/uikit/DeviceServicesWebView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/web/WebPage.h"

#include <cairo.h>

#include <cmath>

// Hands the scroll view's offset to the page, which scrolls itself.
class UIWebView::ScrollFollower : public UIScrollViewObserver {
public:
    explicit ScrollFollower(UIWebView& web) : web_(web) {}
    void scrollViewContentOffsetDidChange(UIScrollView& scrollView) override {
        // The page is made on the first load, so offsets before that have nothing to move.
        if (web_.page_) web_.page_->scrollTo(scrollView.contentOffset().x, scrollView.contentOffset().y);
    }

private:
    // A plain reference: the follower does not keep the view alive, which would form a cycle with
    // the view's own pointer to it.
    UIWebView& web_;
};

namespace {

UIWebViewNavigationType webViewNavigationTypeOf(WebNavigationKind kind) {
    switch (kind) {
    case WebNavigationKind::LinkClicked: return UIWebViewNavigationTypeLinkClicked;
    case WebNavigationKind::FormSubmitted: return UIWebViewNavigationTypeFormSubmitted;
    case WebNavigationKind::BackForward: return UIWebViewNavigationTypeBackForward;
    case WebNavigationKind::Reload: return UIWebViewNavigationTypeReload;
    case WebNavigationKind::FormResubmitted: return UIWebViewNavigationTypeFormResubmitted;
    case WebNavigationKind::Other: break;
    }
    return UIWebViewNavigationTypeOther;
}

// Rounds to whole points and never goes below 1, so a view with an empty frame still gives the
// page a usable size: 320.5 becomes 321, 0 becomes 1.
int webViewPoints(CGFloat length) { return std::max(1, static_cast<int>(std::lround(length))); }

}  // namespace

std::shared_ptr<NSURLCache> NSURLCache::sharedURLCache() {
    static const auto cache = std::make_shared<NSURLCache>();
    return cache;
}

// Clears the engine's shared cache, whichever NSURLCache object it is called on.
void NSURLCache::removeAllCachedResponses() { WebPage::clearSharedCache(); }

UIWebView::UIWebView() : UIView() { build(); }

UIWebView::UIWebView(CGRect frame) : UIView(frame) { build(); }

UIWebView::~UIWebView() = default;

// Shared by both constructors. It leaves the page out, because page() needs weak_from_this, which
// yields nothing while the object is still being constructed.
void UIWebView::build() {
    setBackgroundColor(UIColor::whiteColor());
    scrollView_ = std::make_shared<UIScrollView>(bounds());
    scrollView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(scrollView_);
    scrollFollower_ = std::make_shared<ScrollFollower>(*this);
    scrollView_->addScrollObserver(scrollFollower_);
    // The handler finds the web view through the recognizer instead of capturing it, so the
    // recognizer holds no extra reference to its owner.
    pageTap_ = std::make_shared<UITapGestureRecognizer>([](const std::shared_ptr<UIGestureRecognizer>& tap) {
        if (auto web = std::dynamic_pointer_cast<UIWebView>(tap->view())) web->pageTapped();
    });
    // Touches still reach the views below, so recognizing a tap does not cancel them.
    pageTap_->setCancelsTouchesInView(false);
    addGestureRecognizer(pageTap_);
}

// Makes the page on first use and returns the same one afterwards. The view must already be owned
// by a shared_ptr; otherwise the weak pointer below is empty, every navigation is refused and no
// event arrives.
WebPage& UIWebView::page() {
    if (page_) return *page_;
    std::weak_ptr<UIResponder> weak = weak_from_this();
    // The view owns the page and the page owns these callbacks, so a strong pointer here would
    // keep all of them alive for ever.
    auto view = [weak]() { return std::static_pointer_cast<UIWebView>(weak.lock()); };
    WebPageEvents events;
    events.shouldStart = [view](const WebNavigation& navigation) {
        auto self = view();
        // With the view gone nobody can approve the navigation, so it is refused.
        if (!self) return false;
        return self->shouldStart(NSURLRequest::requestWithURL(navigation.url),
                                 webViewNavigationTypeOf(navigation.kind));
    };
    events.didStart = [view] {
        if (auto self = view()) self->didStart();
    };
    events.didFinish = [view] {
        if (auto self = view()) self->didFinish();
    };
    events.didFail = [view](const std::string& error) {
        if (auto self = view()) self->didFail(error);
    };
    // Kept unrounded, for layoutSubviews to tell whether the size has changed.
    pageSize_ = bounds().size;
    page_ = std::make_unique<WebPage>(webViewPoints(pageSize_.width), webViewPoints(pageSize_.height),
                                      UIScreen::mainScreen()->scale(), std::move(events));
    return *page_;
}

bool UIWebView::shouldStart(const NSURLRequest& request, UIWebViewNavigationType type) {
    // The delegate may drop the last outside reference to the view during the call, and members
    // are written after it.
    auto keep = weak_from_this().lock();
    auto delegate = this->delegate();
    // Without a delegate every navigation is allowed. A refusal returns before request_ and
    // loading_ change, so they go on describing the earlier load.
    if (delegate && !delegate->webViewShouldStartLoadWithRequestNavigationType(*this, request, type)) return false;
    // Loading from here on, though the engine reports the start a little later.
    request_ = request;
    loading_ = true;
    return true;
}

void UIWebView::didStart() {
    auto keep = weak_from_this().lock();
    loading_ = true;
    if (auto delegate = this->delegate()) delegate->webViewDidStartLoad(*this);
}

void UIWebView::didFinish() {
    auto keep = weak_from_this().lock();
    // Cleared before the delegate is called, so the delegate sees the load as over, and a new load
    // it starts is not marked finished afterwards.
    loading_ = false;
    // The scroll view spans the page, so that scrolling it scrolls the page.
    const std::string size = page_->evaluateJavaScript(
        "document.documentElement.scrollWidth + ' ' + document.documentElement.scrollHeight", 2);
    double width = 0, height = 0;
    // The script answers with two numbers, so "320 1480" gives a content size of 320 x 1480.
    // Anything else, such as an empty answer or a zero, leaves the previous content size in place.
    if (std::sscanf(size.c_str(), "%lf %lf", &width, &height) == 2 && width > 0 && height > 0)
        scrollView_->setContentSize(CGSizeMake(width, height));
    if (auto delegate = this->delegate()) delegate->webViewDidFinishLoad(*this);
}

void UIWebView::didFail(const std::string& error) {
    auto keep = weak_from_this().lock();
    loading_ = false;
    if (auto delegate = this->delegate()) delegate->webViewDidFailLoadWithError(*this, error);
}

void UIWebView::loadRequest(const NSURLRequest& request) {
    html_.clear();
    // Records each requested address, including an empty one, before it is known whether the load
    // can start.
    requested_.push_back(request.URL());
    if (request.URL().empty()) {
        // No address: the load fails as the device's does, after it starts.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        // Deferred so that the caller gets control back before the delegate hears of the failure.
        // This path makes no page and does not ask shouldStart. If the view is destroyed in the
        // meantime, nothing is reported.
        dispatch_async(dispatch_get_main_queue(), [weak] {
            auto self = std::static_pointer_cast<UIWebView>(weak.lock());
            if (!self) return;
            self->didStart();
            self->didFail("unsupported URL");
        });
        return;
    }
    page().loadURL(request.URL());
}

void UIWebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    html_ = html;
    // An empty base address is replaced by about:blank, so the page always gets one.
    page().loadHTML(html, baseURL.empty() ? "about:blank" : baseURL);
}

void UIWebView::reload() {
    // Before the first load there is no page, and this and the navigation methods below do
    // nothing.
    if (page_) page_->reload();
}

void UIWebView::stopLoading() {
    if (page_) page_->stopLoading();
}

void UIWebView::goBack() {
    if (page_) page_->goBack();
}

void UIWebView::goForward() {
    if (page_) page_->goForward();
}

bool UIWebView::canGoBack() const { return page_ && page_->canGoBack(); }

bool UIWebView::canGoForward() const { return page_ && page_->canGoForward(); }

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    // Does not create a page: before the first load every script gives an empty string.
    if (!page_) return {};
    return page_->evaluateJavaScript(script);
}

void UIWebView::pageTapped() {
    // A tap that comes while the scroll view is being dragged belongs to the scrolling and is not
    // passed on as a click.
    if (!page_ || scrollView_->isDragging()) return;
    // Measured in the web view, not in the scroll view's content: the page has already scrolled
    // itself through ScrollFollower, so adding the offset would count it twice.
    const CGPoint at = pageTap_->locationInView(std::static_pointer_cast<UIView>(shared_from_this()));
    page_->clickAt(at.x, at.y);
}

bool UIWebView::hasDrawnPage() const { return page_ && page_->hasDrawnSinceLoad(); }

void UIWebView::layoutSubviews() {
    scrollView_->setFrame(bounds());
    const CGSize size = bounds().size;
    // Layout may run often; the page is resized only when the bounds really differ from the last
    // size it was given.
    if (page_ && (size.width != pageSize_.width || size.height != pageSize_.height)) {
        pageSize_ = size;
        page_->resize(webViewPoints(size.width), webViewPoints(size.height));
    }
}

// The page's latest frame over the view's bounds, after the white background.
void UIWebView::drawRect(CGRect) {
    if (!page_) return;
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    WebPixels frame = page_->pixels();
    // An empty frame has nothing to draw and would make the scale below divide by zero.
    if (frame.width <= 0 || frame.height <= 0) return;
    // Cairo uses the frame's pixels in place without copying them, so frame must outlive the
    // surface, which is destroyed at the end of this method.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(frame.data.data(), CAIRO_FORMAT_ARGB32, frame.width,
                                                                   frame.height, frame.stride);
    cairo_t* cr = context->cairo();
    // Paired with cairo_restore, so the clip, scale and source set here do not affect what is
    // drawn later in the same context.
    cairo_save(cr);
    const CGSize size = bounds().size;
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_clip(cr);
    // Fits the frame's pixels to the view's points: a frame 640 pixels wide over 320 points is
    // scaled by 0.5. It must come before the source is set, because Cairo fixes a source to the
    // transformation in force at that moment.
    cairo_scale(cr, size.width / frame.width, size.height / frame.height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

std::string UIWebView::description() const {
    return "<UIWebView: frame = " + NSStringFromCGRect(frame()) + "; request = '" + request_.URL() + "'>";
}
