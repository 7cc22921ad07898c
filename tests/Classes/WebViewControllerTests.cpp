/*
 * Checks the web page screen laid over a running engine: what it shows on Load, what it restores
 * on closing, and what is left of it when it is destroyed. Load puts the web view and the close
 * button into the key window and shows the status bar. Closing, by the button or by Close, takes
 * them out, hides the bar again and leaves the engine unpaused. The page itself loads on another
 * thread, so its content is awaited with WaitFor, while the views are checked at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Classes/UI/WebViewController.h"
#include "ControllerFixture.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/uikit/UIButton.h"

namespace
{
class WebViewScreenTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        StartAndShowTheEngine();
    }
    // The page loads on the web engine's own thread: a real-time bound.
    template <typename Condition>
    bool WaitFor(Condition condition)
    {
        // The deadline uses the real clock because the loading thread does not follow the virtual
        // one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
        {
            m_Clock->settle();
            std::this_thread::yield();
        }
        // The condition is asked once more, so a page that arrives just at the deadline still
        // counts. After a timeout this returns false and the caller's ASSERT stops the test.
        return condition();
    }
    bool InKeyWindow(const std::shared_ptr<UIView>& view)
    {
        // The first check matters when there is no key window: a detached view would otherwise
        // compare null with null and pass.
        return view->superview() && view->superview() == App().keyWindow();
    }
};
} // namespace

TEST_F(WebViewScreenTest, AFailedPageShowsTheErrorAndClosingResumesTheEngine)
{
    auto screen = WebViewController::Create();
    EXPECT_FALSE(screen->WebView()->superview()) << "nothing shown before a load";
    // The engine is paused and the bar hidden beforehand, so that closing has a visible effect on
    // both.
    KovexPause(1);
    App().setStatusBarHidden(true);

    // An address the web engine cannot load.
    screen->Load("");
    EXPECT_TRUE(InKeyWindow(screen->WebView()));
    EXPECT_TRUE(InKeyWindow(screen->CloseButton()));
    EXPECT_FALSE(App().isStatusBarHidden());
    ASSERT_TRUE(WaitFor([&] { return !screen->WebView()->loadedHTMLString().empty(); }));
    EXPECT_EQ(screen->WebView()->loadedHTMLString(), WebViewErrorPage("unsupported URL"));
    EXPECT_NE(WebViewErrorPage("x").find("color='red'>An error occurred:<br>x</font>"), std::string::npos);
    // The description is text, never markup.
    EXPECT_EQ(WebViewErrorPage("<script>alert('1')</script> & \"x\""),
              "<html><center><font size=+5 color='red'>An error occurred:<br>&lt;script&gt;alert(&#39;1&#39;)&lt;/"
              "script&gt; &amp; &quot;x&quot;</font></center></html>");

    screen->CloseButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_FALSE(screen->WebView()->superview());
    EXPECT_FALSE(screen->CloseButton()->superview());
    EXPECT_TRUE(App().isStatusBarHidden());
    EXPECT_EQ(GetPlayerPause(), 0);

    // Again, with the engine running: it stays running.
    screen->Load("");
    EXPECT_TRUE(InKeyWindow(screen->WebView()));
    screen->Close();
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_TRUE(App().isStatusBarHidden());
}

TEST_F(WebViewScreenTest, DestroyingTheScreenWhileShownTakesItsViewsDown)
{
    auto screen = WebViewController::Create();
    // Weak pointers keep the test from holding the views alive after the screen is reset. The
    // checks below accept a view that is freed or one that is merely detached.
    std::weak_ptr<UIView> web = screen->WebView();
    std::weak_ptr<UIView> button = screen->CloseButton();
    screen->Load("about:blank");
    ASSERT_TRUE(InKeyWindow(web.lock()));
    screen.reset();
    EXPECT_TRUE(web.expired() || !web.lock()->superview());
    EXPECT_TRUE(button.expired() || !button.lock()->superview());
    for (const auto& view : App().keyWindow()->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<UIWebView>(view));
}
