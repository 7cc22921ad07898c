// The device stand-ins: the web view's delegate deciding its loads and
// the page drawn in the view, the
// photo album saving PNG files into the sandbox, the camera's
// authorisation and its request, and the image picker answered by the test.
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/DeviceServicesImagePicker.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/DeviceServicesWebView.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <optional>
#include <string>
#include <vector>

namespace {

// A delegate that records the web view's calls and refuses one address.
class Viewer : public UIWebViewDelegate {
public:
    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView&, const NSURLRequest& request,
                                                         UIWebViewNavigationType type) override {
        // The log takes the main document's address, while the refusal below looks at the
        // request's own.
        events.push_back("ask " + request.mainDocumentURL() +
                         (type == UIWebViewNavigationTypeLinkClicked ? " (link)" : ""));
        // With position 0, rfind can match only at the start, so this is a prefix test: an address
        // under the blocked host gives 0 and is refused, while about:blank gives npos and may
        // load.
        return request.URL().rfind("https://blocked.example/", 0) != 0;
    }
    void webViewDidStartLoad(UIWebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIWebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView&, const std::string& error) override {
        events.push_back("fail " + error);
    }
    std::vector<std::string> events;
};

// Runs the main queue until the condition holds; the engine works on its own
// thread, so the bound is in real time.
template <typename Condition>
bool runWebUntil(UIKitHarness& h, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        // Settling delivers what the engine has posted to the main queue, and the yield then gives
        // the engine's thread a chance to run before the next check.
        h.settle();
        std::this_thread::yield();
    }
    // The condition is evaluated once more after the loop, so it must be repeatable; one that
    // turns true in the last pass still counts as met.
    return condition();
}

TEST(DeviceServicesTest, TheWebViewsDelegateDecidesEachLoadAndThePageIsDrawn) {
    UIKitHarness h;
    auto viewer = std::make_shared<Viewer>();
    auto web = std::make_shared<UIWebView>(CGRectMake(0, 0, 200, 300));
    web->setDelegate(viewer);
    h.addToWindow(web);

    web->loadHTMLStringBaseURL(
        "<body style='margin:0'><div style='background:#f00;height:100px'>帮助</div>"
        "<a id='away' href='https://blocked.example/x'>away</a><div style='height:2000px'></div></body>",
        "");
    // The empty check has to come first, because back() on an empty vector is undefined and the
    // first polls may run before any delegate call.
    ASSERT_TRUE(runWebUntil(h, [&] { return !viewer->events.empty() && viewer->events.back() == "finish"; }));
    EXPECT_EQ(viewer->events, (std::vector<std::string>{"ask about:blank", "start", "finish"}));
    EXPECT_EQ(web->request().URL(), "about:blank");
    EXPECT_EQ(web->loadedHTMLString().substr(0, 15), "<body style='ma");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.querySelector('div').textContent"), "帮助");
    EXPECT_GE(web->scrollView()->contentSize().height, 2000) << "the scroll view spans the page";

    // The page's own pixels in the view's snapshot: red where its first block is.
    ASSERT_TRUE(runWebUntil(h, [&] { return web->hasDrawnPage(); }));
    // Samples the point (150, 50) at scale 1: halfway down the 100-point red block and well to the
    // right of its short text. A snapshot that is not there yet counts as not red, so the poll
    // simply goes on.
    const auto red = [&] {
        const auto image = snapshotViewToImage(web, 1);
        if (!image) return false;
        const auto pixel = image->pixelAt(150, 50);
        return pixel.red > 200 && pixel.green < 60 && pixel.blue < 60;
    };
    EXPECT_TRUE(runWebUntil(h, red));
    // Scrolling the scroll view scrolls the page: the red block moves away.
    web->scrollView()->setContentOffset(CGPointMake(0, 500));
    // At offset 500 the 300-point view shows the page from 500 to 800, far below the red block's
    // end at 100. The script's answer confirms that the page itself has scrolled before the pixels
    // are polled.
    EXPECT_TRUE(runWebUntil(h, [&] { return web->stringByEvaluatingJavaScriptFromString("window.scrollY") == "500"; }));
    EXPECT_TRUE(runWebUntil(h, [&] { return !red(); }));

    // A tap on a link is a followed link; refused, it leaves the page as it
    // was and starts nothing.
    web->scrollView()->setContentOffset(CGPointMake(0, 0));
    EXPECT_TRUE(runWebUntil(h, [&] { return web->stringByEvaluatingJavaScriptFromString("window.scrollY") == "0"; }));
    // The rectangle is relative to the visible page, and the web view's frame starts at 0, 0, so
    // with the page scrolled back to the top these numbers serve directly as the tap's point. It
    // lies 5 points inside the link's left edge and halfway down its height.
    const std::string link = web->stringByEvaluatingJavaScriptFromString(
        "var r = document.getElementById('away').getBoundingClientRect(); (r.left + 5) + ' ' + (r.top + r.height / 2)");
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(link.c_str(), "%lf %lf", &x, &y), 2) << link;
    // Clearing the log lets the comparison after the tap cover only what the tap caused.
    viewer->events.clear();
    EXPECT_TRUE(h.tapAt(CGPointMake(x, y)));
    ASSERT_TRUE(runWebUntil(h, [&] { return !viewer->events.empty(); }));
    // The wait above ends at the first event. A script run and another settle give a wrongly
    // started load the chance to log its start before the exact comparison.
    web->stringByEvaluatingJavaScriptFromString("1");
    h.settle();
    EXPECT_EQ(viewer->events, std::vector<std::string>{"ask https://blocked.example/x (link)"});
    EXPECT_EQ(web->request().URL(), "about:blank");

    // A request without an address fails, after it starts.
    viewer->events.clear();
    web->loadRequest(NSURLRequest::requestWithURL(""));
    // Exactly two events are expected, with no "ask" among them: a request with an empty address
    // fails without the delegate being consulted.
    ASSERT_TRUE(runWebUntil(h, [&] { return viewer->events.size() == 2; }));
    EXPECT_EQ(viewer->events, (std::vector<std::string>{"start", "fail unsupported URL"}));
}

TEST(DeviceServicesTest, ThePhotoAlbumSavesPNGFilesAndReportsOnTheMainThread) {
    UIKitHarness h;
    std::vector<std::optional<std::string>> results;
    // An empty optional stands for a successful save, so results holds one entry per completed
    // call, in the order of completion.
    auto record = [&](const std::shared_ptr<UIImage>&, const std::optional<std::string>& error) {
        results.push_back(error);
    };
    // The album save of the script bridge starts on a global queue.
    dispatch_async(dispatch_get_global_queue(0, 0),
                   [&] { UIImageWriteToSavedPhotosAlbum(UIKitHarness::testImage(), record); });
    // The first save has to finish here: the block refers to locals of this test, and the count of
    // one below relies on its completion having already run.
    h.settle();
    UIImageWriteToSavedPhotosAlbum(UIKitHarness::testImage({4, 2}), record);
    // This save is called from the test's own thread, and its result is still absent right after
    // the call, so the completion is never run inline.
    EXPECT_EQ(results.size(), 1u) << "the completion waits for the main run loop";
    h.settle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);

    auto saved = PhotoAlbum::savedImagePaths();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], h.sandboxPath() + "/Media/DCIM/IMG_0002.PNG");
    auto image = UIImage::imageWithContentsOfFile(saved[1]);
    ASSERT_NE(image, nullptr);
    // Only the second save was given a 4 by 2 image, so its size ties the file IMG_0002 to the
    // second call.
    EXPECT_EQ(image->size(), CGSizeMake(4, 2));

    PhotoAlbum::setAccessDenied(true);
    UIImageWriteToSavedPhotosAlbum(UIKitHarness::testImage(), record);
    UIImageWriteToSavedPhotosAlbum(nullptr, record);
    // Refused saves still call their completion, once each and with an error, and the list of
    // saved files stays at two.
    h.settle();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[2]);
    EXPECT_TRUE(results[3]);
    EXPECT_EQ(PhotoAlbum::savedImagePaths().size(), 2u);
}

class Picking : public UIImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerMediaInfo& info) override {
        picked = info;
        // The delegate takes the picker off the screen itself; the later check that nothing is
        // presented depends on this call.
        picker.dismissViewControllerAnimatedCompletion(true);
    }
    void imagePickerControllerDidCancel(UIImagePickerController&) override { ++cancels; }
    std::optional<UIImagePickerMediaInfo> picked;
    int cancels = 0;
};

TEST(DeviceServicesTest, TheImagePickerIsAnsweredByTheTestThroughItsDelegate) {
    UIKitHarness h;
    auto screen = std::make_shared<UIViewController>();
    h.setRootViewController(screen);
    UIImagePickerController::setSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera, false);
    EXPECT_FALSE(UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera));
    EXPECT_TRUE(
        UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypeCamera).empty());

    auto picker = std::make_shared<UIImagePickerController>();
    std::vector<std::string> log;
    // The sink writes into a local vector, so it is removed again right after the one call under
    // test. That also keeps unrelated lines out of the exact count below.
    setDebugLogSink([&](const std::string& line) { log.push_back(line); });
    picker->setSourceType(UIImagePickerControllerSourceTypeCamera);
    setDebugLogSink({});
    EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary) << "no camera: refused";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Source type 1 not available"), std::string::npos);
    picker->setAllowsEditing(true);
    auto delegate = std::make_shared<Picking>();
    picker->setDelegate(delegate);
    screen->presentViewControllerAnimatedCompletion(picker, true);
    // Advancing the clock lets the animated presentation finish before a picture is picked.
    h.advance(1);
    ASSERT_EQ(screen->presentedViewController(), picker);

    auto image = UIKitHarness::testImage({6, 6});
    picker->pickImage(image);
    ASSERT_TRUE(delegate->picked);
    EXPECT_EQ(delegate->picked->mediaType, kUTTypeImage);
    EXPECT_EQ(delegate->picked->editedImage, image);
    h.advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // The delegate's cancel method only counts, so this checks that the call arrives, even though
    // the picker has already been dismissed.
    picker->cancel();
    EXPECT_EQ(delegate->cancels, 1);
}

}  // namespace
