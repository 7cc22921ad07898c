// One web page of the web engine, drawn off screen.
//
// The engine (WPE WebKit) runs on a thread of its own with one shared,
// ephemeral web context; each page is a web view of that context with a
// web process of its own, which ends when the page is destroyed. Every
// event reaches the caller on the main queue: the question whether a
// navigation may start (answered there, the engine waiting meanwhile), the
// start, end or failure of a load, and a new frame of pixels. Calls may
// come from the main thread at any time; they are carried out in order on
// the engine's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class WebNavigationKind {
    LinkClicked,
    FormSubmitted,
    BackForward,
    Reload,
    FormResubmitted,
    Other,
};

struct WebNavigation {
    std::string url;  // the main document's address
    WebNavigationKind kind = WebNavigationKind::Other;
    bool redirect = false;  // the server sent the page elsewhere
};

// The latest frame: premultiplied ARGB words in native byte order (Cairo's
// ARGB32), rows of stride bytes.
struct WebPixels {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> data;
};

struct WebPageEvents {
    std::function<bool(const WebNavigation&)> shouldStart;  // no answer: allowed
    std::function<void()> didStart;
    std::function<void()> didFinish;
    std::function<void(const std::string& error)> didFail;
    std::function<void()> didDraw;
};

class WebPage {
public:
    // A viewport of width x height CSS pixels, drawn at scale device pixels
    // to the CSS pixel.
    WebPage(int width, int height, double scale, WebPageEvents events);
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    void loadURL(const std::string& url);
    void loadHTML(const std::string& html, const std::string& baseURL);
    void goBack();
    void goForward();
    void reload();
    void stopLoading();
    void resize(int width, int height);
    // Scrolls the page's viewport to the point in CSS pixels.
    void scrollTo(double x, double y);
    // A click of the primary button at the point of the viewport (CSS pixels).
    void clickAt(double x, double y);

    // The engine's answers now (waited for).
    bool canGoBack() const;
    bool canGoForward() const;
    // As of the last event handed to the main queue.
    bool isLoading() const;

    // Runs the script in the page and waits, at most timeoutSeconds, for
    // its value as text: empty for undefined, null, a failed script or no
    // answer in time.
    std::string evaluateJavaScript(const std::string& script, double timeoutSeconds = 10);

    WebPixels pixels() const;
    // Whether a frame has been drawn since the last load started.
    bool hasDrawnSinceLoad() const;

    // Every page's stored responses dropped (the shared cache).
    static void clearSharedCache();
    // Pages whose engine view is still alive (a destroyed page's view ends a
    // moment later, on the engine's thread).
    static int livePages();

    struct State;
    struct Engine;

private:
    std::shared_ptr<State> state_;
    Engine* engine_ = nullptr;  // the engine thread's; handed back to it on destruction
};
