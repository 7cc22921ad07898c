/*
 * Shows a web page over the key window with a button that takes it away again. Create makes the
 * object and its two views, Load puts them in the window and starts the request, and Close removes
 * them and resumes the engine. A failed load stays on the same screen, because its error is turned
 * into a small page for the same web view.
 */
#include "Classes/UI/WebViewController.h"

#include "Runtime/Player/Startup/PlayerStartup.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIWindow.h"

namespace
{
// Laid out for a 320-point-wide screen.
constexpr CGRect kWebViewFrame{{0, 16}, {320, 432}};
// The web view ends at 16 + 432 = 448, where the button begins, and the button ends at 448 + 32 =
// 480, so the two never overlap.
constexpr CGRect kCloseButtonFrame{{0, 448}, {320, 32}};
}

std::string WebViewErrorPage(const std::string& description)
{
    // The description can carry text of the failed page or its address; it
    // is shown as text, escaped, so it can never add markup or script to the
    // page.
    std::string text;
    text.reserve(description.size());
    for (const char c : description)
    {
        // Each input character is looked at once and the output is not scanned again, so the
        // ampersand of an added entity is not escaped a second time.
        switch (c)
        {
        case '&':
            text += "&amp;";
            break;
        case '<':
            text += "&lt;";
            break;
        case '>':
            text += "&gt;";
            break;
        case '"':
            text += "&quot;";
            break;
        case '\'':
            text += "&#39;";
            break;
        default:
            text += c;
        }
    }
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + text + "</font></center></html>";
}

std::shared_ptr<WebViewController> WebViewController::Create()
{
    std::shared_ptr<WebViewController> controller(new WebViewController());
    // Build calls shared_from_this, which needs an owning shared_ptr, so it cannot run inside the
    // constructor.
    controller->Build();
    return controller;
}

void WebViewController::Build()
{
    webView_ = std::make_shared<UIWebView>(kWebViewFrame);
    webView_->setBackgroundColor(UIColor::whiteColor());
    webView_->setScalesPageToFit(true);
    webView_->setDelegate(shared_from_this());

    closeButton_ = UIButton::buttonWithType(UIButtonTypeRoundedRect);
    closeButton_->setFrame(kCloseButtonFrame);
    closeButton_->setTitleForState("Close", UIControlStateNormal);
    closeButton_->setBackgroundColor(UIColor::clearColor());
    closeButton_->addTargetActionForControlEvents(shared_from_this(), &WebViewController::Close,
                                                  UIControlEventTouchUpInside);
}

// Only the views are taken down here; the status bar and the engine's pause are left to Close.
WebViewController::~WebViewController()
{
    if (webView_)
        webView_->removeFromSuperview();
    if (closeButton_)
        closeButton_->removeFromSuperview();
}

void WebViewController::Load(const std::string& url)
{
    UIApplication& application = *UIApplication::sharedApplication();
    // With no key window nothing is added, yet the status bar is still shown and the request still
    // starts.
    if (std::shared_ptr<UIWindow> window = application.keyWindow())
    {
        window->addSubview(webView_);
        window->addSubview(closeButton_);
    }
    application.setStatusBarHidden(false);
    webView_->loadRequest(NSURLRequest::requestWithURL(url));
}

// Both views are kept, so a later Load can show them again.
void WebViewController::Close()
{
    webView_->removeFromSuperview();
    closeButton_->removeFromSuperview();
    UIApplication::sharedApplication()->setStatusBarHidden(true);
    SetPlayerPause(0, true);
}

void WebViewController::webViewDidFailLoadWithError(UIWebView& webView, const std::string& error)
{
    webView.loadHTMLStringBaseURL(WebViewErrorPage(error), "");
}
