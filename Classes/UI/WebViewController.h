// A web page over the key window with a Close button under it. Closing
// hands the engine back its player; whoever opens it decides whether the
// engine was paused first.
#pragma once

#include <memory>
#include <string>

#include "platform/uikit/DeviceServicesWebView.h"

class UIButton;

class WebViewController : public UIWebViewDelegate, public std::enable_shared_from_this<WebViewController>
{
public:
    // Builds both views; nothing is shown until Load.
    static std::shared_ptr<WebViewController> Create();
    ~WebViewController() override;

    // Puts the page and the button in the key window and loads the address.
    void Load(const std::string& url);
    // Takes the screen down and resumes the engine's player.
    void Close();

    void webViewDidFailLoadWithError(UIWebView& webView, const std::string& error) override;

    const std::shared_ptr<UIWebView>& WebView() const { return webView_; }
    const std::shared_ptr<UIButton>& CloseButton() const { return closeButton_; }

private:
    WebViewController() = default;
    void Build();

    std::shared_ptr<UIWebView> webView_;
    std::shared_ptr<UIButton> closeButton_;
};

// The page shown in place of one that failed to load.
std::string WebViewErrorPage(const std::string& description);
