// The device stand-ins: the web view's delegate deciding its loads, the
// photo album saving PNG files into the sandbox, the camera's
// authorisation and its request, and the image picker answered by the test.
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/uikit/DeviceServicesCamera.h"
#include "platform/uikit/DeviceServicesImagePicker.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/DeviceServicesWebView.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The web-page viewer's rule: the item's own page and any other.
class Viewer : public UIWebViewDelegate {
public:
    explicit Viewer(std::string start) : start(std::move(start)) {}
    bool webViewShouldStartLoadWithRequestNavigationType(UIWebView&, const NSURLRequest& request,
                                                         UIWebViewNavigationType type) override {
        decisions.push_back(request.mainDocumentURL() + (type == UIWebViewNavigationTypeLinkClicked ? " (link)" : ""));
        onStartPage = request.mainDocumentURL() == start;
        return request.URL().rfind("https://blocked.example/", 0) != 0;
    }
    void webViewDidStartLoad(UIWebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(UIWebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(UIWebView&, const std::string& error) override {
        events.push_back("fail " + error);
    }
    std::string start;
    bool onStartPage = false;
    std::vector<std::string> decisions;
    std::vector<std::string> events;
};

TEST(DeviceServicesTest, TheWebViewsDelegateDecidesEachLoad) {
    UIKitHarness h;
    auto viewer = std::make_shared<Viewer>("http://127.0.0.1/item.html");
    auto web = std::make_shared<UIWebView>(h.window()->bounds());
    web->setDelegate(viewer);
    h.addToWindow(web);

    web->loadRequest(NSURLRequest::requestWithURL("http://127.0.0.1/item.html"));
    EXPECT_TRUE(viewer->onStartPage);
    EXPECT_TRUE(web->isLoading());
    web->finishLoad();
    EXPECT_EQ(viewer->events, (std::vector<std::string>{"start", "finish"}));

    // A frame of the page asks for another address; its main document is the page.
    auto frame = NSURLRequest::requestWithURL("http://127.0.0.1/ad.html");
    frame.setMainDocumentURL("http://127.0.0.1/item.html");
    EXPECT_TRUE(web->navigateToRequest(frame, UIWebViewNavigationTypeOther));
    EXPECT_TRUE(viewer->onStartPage);

    EXPECT_TRUE(web->navigateToRequest(NSURLRequest::requestWithURL("http://127.0.0.1/other.html"),
                                       UIWebViewNavigationTypeLinkClicked));
    EXPECT_FALSE(viewer->onStartPage);
    EXPECT_EQ(web->request().URL(), "http://127.0.0.1/other.html");

    EXPECT_FALSE(web->navigateToRequest(NSURLRequest::requestWithURL("https://blocked.example/x"),
                                        UIWebViewNavigationTypeLinkClicked));
    EXPECT_EQ(web->request().URL(), "http://127.0.0.1/other.html") << "a refused load changes nothing";
    web->failLoadWithError("The request timed out.");
    EXPECT_EQ(viewer->events.back(), "fail The request timed out.");
    EXPECT_EQ(web->requestedURLs().size(), 4u);

    web->loadHTMLStringBaseURL("<p>帮助</p>", "");
    EXPECT_EQ(web->request().URL(), "about:blank");
    EXPECT_EQ(web->loadedHTMLString(), "<p>帮助</p>");
}

TEST(DeviceServicesTest, ThePhotoAlbumSavesPNGFilesAndReportsOnTheMainThread) {
    UIKitHarness h;
    std::vector<std::optional<std::string>> results;
    auto record = [&](const std::shared_ptr<UIImage>&, const std::optional<std::string>& error) {
        results.push_back(error);
    };
    // The album save of the script bridge starts on a global queue.
    dispatch_async(dispatch_get_global_queue(0, 0), [&] { UIImageWriteToSavedPhotosAlbum(UIKitHarness::testImage(), record); });
    h.settle();
    UIImageWriteToSavedPhotosAlbum(UIKitHarness::testImage({4, 2}), record);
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
    EXPECT_EQ(image->size(), CGSizeMake(4, 2));

    PhotoAlbum::setAccessDenied(true);
    UIImageWriteToSavedPhotosAlbum(UIKitHarness::testImage(), record);
    UIImageWriteToSavedPhotosAlbum(nullptr, record);
    h.settle();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[2]);
    EXPECT_TRUE(results[3]);
    EXPECT_EQ(PhotoAlbum::savedImagePaths().size(), 2u);
}

TEST(DeviceServicesTest, TheCameraAuthorisationIsSetByTestsAndDecidedByARequest) {
    UIKitHarness h;
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);
    std::vector<bool> answers;
    AVCaptureDevice::setUserGrantsAccess(false);
    AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(AVMediaTypeVideo, [&](bool granted) {
        answers.push_back(granted);
    });
    EXPECT_TRUE(answers.empty());
    h.settle();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusDenied);

    AVCaptureDevice::setUserGrantsAccess(true);
    AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(AVMediaTypeVideo, [&](bool granted) {
        answers.push_back(granted);
    });
    h.settle();
    EXPECT_EQ(answers, (std::vector<bool>{false, false})) << "a decided status is not asked again";
    EXPECT_EQ(AVCaptureDevice::accessRequestCount(), 2);

    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusRestricted);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusRestricted);
}

class Picking : public UIImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerMediaInfo& info) override {
        picked = info;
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
    EXPECT_TRUE(UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypeCamera).empty());

    auto picker = std::make_shared<UIImagePickerController>();
    std::vector<std::string> log;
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
    h.advance(1);
    ASSERT_EQ(screen->presentedViewController(), picker);

    auto image = UIKitHarness::testImage({6, 6});
    picker->pickImage(image);
    ASSERT_TRUE(delegate->picked);
    EXPECT_EQ(delegate->picked->mediaType, kUTTypeImage);
    EXPECT_EQ(delegate->picked->editedImage, image);
    h.advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    picker->cancel();
    EXPECT_EQ(delegate->cancels, 1);
}

} // namespace
