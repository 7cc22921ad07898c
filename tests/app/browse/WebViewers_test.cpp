// The web-page viewer on the web engine, against the stand-in service's
// pages: the item's page drawn, a followed link or a redirect hides the bar
// and allows landscape, going back shows it again; a page that cannot load
// fails without harm; opening and closing the viewer keeps no pages.
#include "app/browse/WebViewers.h"
#include "app/frame/OrientationsManeger.h"
#include "platform/uikit/DeviceServicesWebView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "platform/web/WebPage.h"
#include "tests/app/browse/BrowseFixture.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

// Counts this process's children of the given name (the engine's processes).
int childProcessesNamed(const std::string& name) {
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (!proc) return -1;
    while (dirent* entry = ::readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, comm, state;
        long parent = 0;
        if (!(stat >> pid >> comm >> state >> parent)) continue;
        if (parent == ::getpid() && comm == "(" + name + ")") ++count;
    }
    ::closedir(proc);
    return count;
}

// A loopback port a server listened on and has let go: nothing listens there.
int closedPort() {
    httplib::Server server;
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    server.stop();
    listener.join();
    return port;
}

// The bytes the program has allocated and not freed (the sanitizer's count
// when it runs: its quarantine keeps freed memory resident).
std::size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Records the web view's calls and hands each question on to the viewer.
class WebCallRecorder : public UIWebViewDelegate {
public:
    explicit WebCallRecorder(std::shared_ptr<interViewController> viewer) : viewer(std::move(viewer)) {}
    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView& web, const NSURLRequest& request,
                                                         UIWebViewNavigationType type) override {
        calls.push_back("ask");
        return viewer->webViewShouldStartLoadWithRequestNavigationType(web, request, type);
    }
    void webViewDidStartLoad(UIWebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(UIWebView&) override { calls.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView&, const std::string& error) override {
        calls.push_back("fail " + error);
    }
    std::shared_ptr<interViewController> viewer;
    std::vector<std::string> calls;
};

class WebViewerTest : public browsetest::BrowseTest {
protected:
    void SetUp() override {
        BrowseTest::SetUp();
        bootToTabs();
    }
    std::string page(const std::string& name) const { return service_->root() + "pages/" + name + ".html"; }

    // The engine works in real time on its own thread and in its own
    // process: a generous real bound, and a pause between looks that leaves
    // the processor to them (spinning here took it from the very work
    // waited for on a loaded machine).
    template <typename Condition>
    bool waitForWeb(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            clock_->settle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return condition();
    }
    // Waits for the web view to finish a load of the address.
    bool waitForPage(const std::shared_ptr<UIWebView>& web, const std::string& url) {
        return waitForWeb([&] {
            return !web->isLoading() && web->request().URL() == url &&
                   web->stringByEvaluatingJavaScriptFromString("document.readyState") == "complete";
        });
    }
    void clickLink(const std::shared_ptr<UIWebView>& web, const std::string& id) {
        web->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id + "').click()");
    }
};

TEST_F(WebViewerTest, FollowedPagesHideTheBarAndAllowLandscapeAndTheItemsPageShowsItAgain) {
    auto viewer = std::make_shared<interViewController>();
    viewer->setURLStr(page("item"));
    push(0, viewer);
    auto navigation = tab(0);
    auto orientation = OrientationsManeger::getInstance();
    const auto web = viewer->webView();
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitForPage(web, page("item")));
    // The item's page, its text and its picture.
    EXPECT_NE(web->stringByEvaluatingJavaScriptFromString("document.body.innerText").find("粉丝见面会全程"),
              std::string::npos);
    EXPECT_TRUE(waitForWeb([&] {
        return web->stringByEvaluatingJavaScriptFromString("document.getElementById('cover').naturalWidth > 0") ==
               "true";
    }));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(orientation->isWebView());
    viewer->tapDetected(viewer->tapGr());  // on the item's own page a tap does nothing
    EXPECT_FALSE(navigation->isNavigationBarHidden());

    clickLink(web, "more");
    ASSERT_TRUE(waitForPage(web, page("second")));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(orientation->orientation());
    EXPECT_TRUE(orientation->isWebView());
    viewer->tapDetected(viewer->tapGr());  // on a followed page a tap shows the bar, another hides it
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    viewer->tapDetected(viewer->tapGr());
    EXPECT_TRUE(navigation->isNavigationBarHidden());

    ASSERT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(waitForPage(web, page("item")));
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(orientation->orientation());
    EXPECT_FALSE(orientation->isWebView());

    // The moved address ends on another page than the item's: a followed page.
    clickLink(web, "moved");
    ASSERT_TRUE(waitForPage(web, page("third")));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(orientation->isWebView());

    viewer->closePage();
    UIViewController::finishRunningTransitions();
    EXPECT_FALSE(orientation->orientation());
    EXPECT_FALSE(orientation->isWebView());
}

// The viewer's own tap recogniser works beside the page's: a finger's tap on
// a link follows it, and a tap then shows the hidden bar.
TEST_F(WebViewerTest, AFingersTapOnALinkFollowsItBesideTheViewersOwnTap) {
    auto viewer = std::make_shared<interViewController>();
    viewer->setURLStr(page("item"));
    push(0, viewer);
    auto navigation = tab(0);
    const auto web = viewer->webView();
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitForPage(web, page("item")));
    ASSERT_TRUE(waitForWeb([&] {  // the picture's height moves the link
        return web->stringByEvaluatingJavaScriptFromString("document.getElementById('cover').naturalWidth > 0") ==
               "true";
    }));
    const auto centre = [&](const std::string& axis) {
        const std::string rect = "document.getElementById('more').getBoundingClientRect()";
        return std::stod(web->stringByEvaluatingJavaScriptFromString(
            axis == "x" ? rect + ".left + " + rect + ".width / 2" : rect + ".top + " + rect + ".height / 2"));
    };
    const CGPoint onLink = web->convertPointToView(CGPointMake(centre("x"), centre("y")), nullptr);
    auto window = UIApplication::sharedApplication()->keyWindow();
    ASSERT_TRUE(window);
    window->tap(onLink);
    ASSERT_TRUE(waitForPage(web, page("second"))) << "the tap on the link did not reach the page";
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // Off the links, the viewer's tap brings the bar back.
    window->tap(web->convertPointToView(CGPointMake(5, web->bounds().size.height - 5), nullptr));
    clock_->settle();
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(WebViewerTest, APageThatCannotLoadEndsInAFailureWithTheError) {
    auto viewer = std::make_shared<interViewController>();
    const std::string address = "http://127.0.0.1:" + std::to_string(closedPort()) + "/pages/item.html";
    viewer->setURLStr(address);
    ASSERT_TRUE(viewer->view());  // loads the page; its calls come later, on the main queue
    auto recorder = std::make_shared<WebCallRecorder>(viewer);
    viewer->webView()->setDelegate(recorder);
    push(0, viewer);
    ASSERT_TRUE(waitForWeb([&] { return recorder->calls.size() >= 3; }));
    EXPECT_EQ(recorder->calls[0], "ask");
    EXPECT_EQ(recorder->calls[1], "start");
    EXPECT_EQ(recorder->calls[2].rfind("fail ", 0), 0u);
    EXPECT_GT(recorder->calls[2].size(), 5u) << "with the engine's error";
    EXPECT_FALSE(viewer->webView()->isLoading());
    EXPECT_FALSE(tab(0)->isNavigationBarHidden()) << "still the item's own address";
    viewer->closePage();
    UIViewController::finishRunningTransitions();
}

// Each viewer's page (and its web process) ends with the viewer.
TEST_F(WebViewerTest, OpeningAndClosingTheViewerFiftyTimesKeepsNoPages) {
    std::size_t firstHeap = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        auto viewer = std::make_shared<interViewController>();
        viewer->setURLStr(page("item"));
        push(0, viewer);
        ASSERT_TRUE(waitForPage(viewer->webView(), page("item")));
        viewer->closePage();
        UIViewController::finishRunningTransitions();
        clock_->settle();
        viewer.reset();
        clock_->advance(1);
        EXPECT_TRUE(waitForWeb([] { return WebPage::livePages() == 0; }));
        if (round == 9) firstHeap = heapBytesInUse();
    }
    EXPECT_TRUE(waitForWeb([] { return childProcessesNamed("WPEWebProcess") <= 1; }))
        << childProcessesNamed("WPEWebProcess") << " web processes left";
    const std::size_t heap = heapBytesInUse();
    std::printf("after fifty rounds: %d web processes, heap %zd KiB more than after ten\n",
                childProcessesNamed("WPEWebProcess"),
                (static_cast<std::ptrdiff_t>(heap) - static_cast<std::ptrdiff_t>(firstHeap)) / 1024);
    EXPECT_LT(heap, firstHeap + (16u << 20)) << "the heap grew over forty rounds";
}

}  // namespace
