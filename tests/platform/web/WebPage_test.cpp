// Pages of the web engine against a loopback server: the navigation
// questions and their answers honoured, load events, redirects, failures,
// history, scripts and pixels.
#include "platform/dispatch/VirtualClock.h"
#include "platform/web/WebPage.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs a local HTTP server on its own thread and a page whose callbacks append to log_, which the
// tests compare. Entries read "ask /first.html", "start", "finish" or "fail " plus the error text.
class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_.Get("/first.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html><head><title>First</title></head><body style='background:#00f'>"
                          "<a id='next' href='/second.html'>next</a></body></html>",
                          "text/html");
        });
        server_.Get("/second.html", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html><head><title>Second</title></head><body>second</body></html>", "text/html");
        });
        server_.Get("/moved.html",
                    [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/second.html"); });
        // The engine keeps connections open; one answer each lets the server stop at once.
        server_.set_keep_alive_max_count(1);
        // Binding happens before the thread starts, so the port is known when root_ is built. The
        // system picks a free one, so parallel runs do not clash.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        root_ = "http://127.0.0.1:" + std::to_string(port_);
    }
    void TearDown() override {
        // Order matters: the page goes first since its callbacks use this fixture, then stop()
        // makes the blocking listen call return, so that join() can finish.
        page_.reset();
        server_.stop();
        thread_.join();
    }

    // A null decide lets each navigation through. It is captured by value because the callbacks
    // outlive this call.
    std::unique_ptr<WebPage> open(std::function<bool(const WebNavigation&)> decide = nullptr) {
        WebPageEvents events;
        events.shouldStart = [this, decide](const WebNavigation& n) {
            // Keeps the URL from its last slash on, so the log does not depend on the port. A URL
            // without a slash, such as about:blank, is logged whole.
            const size_t slash = n.url.rfind('/');
            log_.push_back("ask " + (slash == std::string::npos ? n.url : n.url.substr(slash)) + kindName(n.kind) +
                           (n.redirect ? " redirect" : ""));
            return decide ? decide(n) : true;
        };
        events.didStart = [this] { log_.push_back("start"); };
        events.didFinish = [this] { log_.push_back("finish"); };
        events.didFail = [this](const std::string& error) { log_.push_back("fail " + error); };
        return std::make_unique<WebPage>(200, 150, 1, std::move(events));
    }
    // The suffix brings its own leading space; an ordinary load gets an empty one and reads just
    // "ask /first.html".
    static std::string kindName(WebNavigationKind kind) {
        switch (kind) {
        case WebNavigationKind::LinkClicked: return " link";
        case WebNavigationKind::BackForward: return " back";
        case WebNavigationKind::Reload: return " reload";
        default: return "";
        }
    }
    // Runs the main queue until the condition holds, within a real-time bound.
    template <typename Condition>
    bool waitFor(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            // Settling runs the callbacks queued for the main thread; the yield gives other
            // threads a turn, since real loading does not follow the virtual clock.
            clock_.settle();
            std::this_thread::yield();
        }
        // Tried once more, so a condition met in the last pass still counts.
        return condition();
    }
    // Looks for a finish or failure at index from or later. Passing the log's size from before an
    // action keeps an earlier "finish" from ending the wait at once.
    bool waitForEnd(size_t from = 0) {
        return waitFor([&] {
            for (size_t i = from; i < log_.size(); ++i)
                if (log_[i] == "finish" || log_[i].rfind("fail", 0) == 0) return true;
            return false;
        });
    }
    std::vector<std::string> since(size_t from) const { return {log_.begin() + from, log_.end()}; }

    VirtualClock clock_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::string root_;
    std::vector<std::string> log_;
    std::unique_ptr<WebPage> page_;
};

TEST_F(WebPageTest, LoadsAPageAsksForEachNavigationAndDrawsIt) {
    page_ = open();
    page_->loadURL(root_ + "/first.html");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log_, (std::vector<std::string>{"ask /first.html", "start", "finish"}));
    EXPECT_EQ(page_->evaluateJavaScript("document.title"), "First");
    EXPECT_EQ(page_->evaluateJavaScript("var answer = 6 * 7; answer"), "42");
    EXPECT_EQ(page_->evaluateJavaScript("answer + 1"), "43") << "scripts share the page's global scope";
    // An undefined result and a thrown error both come back as an empty string, so callers cannot
    // tell them apart.
    EXPECT_EQ(page_->evaluateJavaScript("undefined"), "");
    EXPECT_EQ(page_->evaluateJavaScript("throw new Error('x')"), "");

    // A finished load need not have been drawn yet, so drawing has its own wait.
    ASSERT_TRUE(waitFor([&] { return page_->hasDrawnSinceLoad(); }));
    ASSERT_TRUE(waitFor([&] {
        const WebPixels frame = page_->pixels();
        if (frame.width != 200 || frame.height != 150) return false;
        // Row 100, column 100, at four bytes a pixel. Rows are stepped by stride, which may exceed
        // 200 x 4 bytes.
        const std::uint8_t* p = frame.data.data() + frame.stride * 100 + 4 * 100;
        return p[0] == 0xff && p[1] == 0 && p[2] == 0;  // the page's blue body, B G R A
    }));

    size_t mark = log_.size();
    page_->evaluateJavaScript("document.getElementById('next').click()");
    ASSERT_TRUE(waitForEnd(mark));
    EXPECT_EQ(since(mark), (std::vector<std::string>{"ask /second.html link", "start", "finish"}));
    EXPECT_TRUE(page_->canGoBack());

    mark = log_.size();
    page_->goBack();
    ASSERT_TRUE(waitForEnd(mark));
    EXPECT_EQ(since(mark).front(), "ask /first.html back");
    EXPECT_EQ(page_->evaluateJavaScript("document.title"), "First");

    mark = log_.size();
    page_->reload();
    ASSERT_TRUE(waitForEnd(mark));
    EXPECT_EQ(since(mark).front(), "ask /first.html reload");
}

TEST_F(WebPageTest, ARedirectIsAskedAboutAndARefusalStopsTheLoad) {
    page_ = open([](const WebNavigation& n) { return n.url.find("refused") == std::string::npos; });
    page_->loadURL(root_ + "/moved.html");
    ASSERT_TRUE(waitForEnd());
    // The redirect brings a second question but no second start or finish: it belongs to the same
    // load.
    EXPECT_EQ(log_, (std::vector<std::string>{"ask /moved.html", "start", "ask /second.html redirect", "finish"}));
    EXPECT_EQ(page_->evaluateJavaScript("document.title"), "Second");

    size_t mark = log_.size();
    page_->loadURL(root_ + "/refused.html");
    page_->evaluateJavaScript("1");  // the engine has handled the load by the time this answers
    ASSERT_TRUE(waitFor([&] { return log_.size() > mark; }));
    // An event that must not come cannot be waited for. This second round trip and the settle give
    // a wrongly started load time to log its "start".
    page_->evaluateJavaScript("1");
    clock_.settle();
    EXPECT_EQ(since(mark), std::vector<std::string>{"ask /refused.html"});
    EXPECT_EQ(page_->evaluateJavaScript("document.title"), "Second") << "a refused load leaves the page";
}

TEST_F(WebPageTest, APageThatCannotLoadEndsInAFailureWithTheError) {
    page_ = open();
    // A port a server has let go before anyone connected: nothing listens there.
    httplib::Server gone;
    const int port = gone.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { gone.listen_after_bind(); });
    while (!gone.is_running()) std::this_thread::yield();
    // The loop above waits until the server runs, because a stop that came too early could leave
    // the thread listening and join() hanging.
    gone.stop();
    listener.join();
    page_->loadURL("http://127.0.0.1:" + std::to_string(port) + "/none.html");
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(log_.size(), 3u);
    EXPECT_EQ(log_[1], "start");
    EXPECT_EQ(log_[2].rfind("fail ", 0), 0u);
    EXPECT_GT(log_[2].size(), 5u) << "the engine's error text";

    // The engine's own error page is no load of ours: the next page loaded
    // is the first start and finish after the failure.
    page_->loadHTML("<html><head><title>After</title></head><body>after</body></html>", "about:blank");
    ASSERT_TRUE(waitForEnd(3));
    std::vector<std::string> loadEvents;
    for (size_t i = 3; i < log_.size(); ++i)
        if (log_[i].rfind("ask ", 0) != 0) loadEvents.push_back(log_[i]);
    EXPECT_EQ(loadEvents, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(page_->evaluateJavaScript("document.title"), "After");
}

TEST_F(WebPageTest, EventsOfADestroyedPageAreDropped) {
    page_ = open();
    page_->loadURL(root_ + "/first.html");
    page_.reset();
    // The page may outlive its handle for a while, so the main queue is run until the count
    // reaches zero.
    EXPECT_TRUE(waitFor([] { return WebPage::livePages() == 0; }));
    auto other = open();
    other->loadHTML("<p>x</p>", "about:blank");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(log_.back(), "finish");
    // Both pages write to the same log; a late question from the destroyed one would show "first"
    // here.
    for (const auto& entry : log_) EXPECT_EQ(entry.find("first"), std::string::npos) << entry;
}

}  // namespace
