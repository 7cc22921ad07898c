// The simulated device's camera prompt: the first request for the camera
// shows the system's alert over the application, the answer tapped on it
// decides the request (and those made while it showed), and the choice is
// kept across launches in the sandbox's root, as the device keeps it.
#include "platform/simulator/SystemPrompts.h"

#include "platform/foundation/AVMediaTypes.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/UIAlertView.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class SystemPromptsTest : public ::testing::Test {
protected:
    void SetUp() override { installSystemPrompts(); }
    void TearDown() override { AVCaptureDevice::resetAuthorization(); }

    void request() {
        AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(
            AVMediaTypeVideo, [this](bool granted) { answers_.push_back(granted); });
    }
    static AVAuthorizationStatus status() { return AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo); }
    std::string privacyFile() const { return harness_.sandboxPath() + "/" + kDevicePrivacyFile; }

    UIKitHarness harness_{UIScreenKind::iPhone6};
    std::vector<bool> answers_;
};

TEST_F(SystemPromptsTest, TheFirstRequestAsksAndTheTappedAnswerDecidesEveryWaitingRequest) {
    const struct {
        const char* button;
        AVAuthorizationStatus status;
    } cases[] = {{kCameraPromptAllow, AVAuthorizationStatusAuthorized},
                 {kCameraPromptDeny, AVAuthorizationStatusDenied}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        AVCaptureDevice::resetAuthorization();  // a device on which nothing was decided
        std::filesystem::remove(privacyFile());
        installSystemPrompts();
        answers_.clear();
        request();
        request();  // a second press while the prompt shows: one prompt, answered with the first
        harness_.settle();
        ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        const auto alert = UIAlertView::frontmostAlert();
        EXPECT_EQ(alert->title(), cameraPromptTitle("Velora"));
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{kCameraPromptDeny, kCameraPromptAllow}));
        EXPECT_EQ(status(), AVAuthorizationStatusNotDetermined) << "undecided while the user has not answered";
        EXPECT_TRUE(answers_.empty());

        const auto& titles = alert->buttonTitles();
        ASSERT_TRUE(harness_.answerAlert(std::find(titles.begin(), titles.end(), c.button) - titles.begin()));
        harness_.settle();
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        const bool granted = c.status == AVAuthorizationStatusAuthorized;
        EXPECT_EQ(answers_, (std::vector<bool>{granted, granted}));
        EXPECT_EQ(status(), c.status);

        // Decided, a request asks no more.
        request();
        harness_.settle();
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        EXPECT_EQ(answers_.size(), 3u);
    }
}

TEST_F(SystemPromptsTest, TheChoiceIsKeptForTheNextLaunchAndAnUnreadableFileIsNoChoice) {
    request();
    harness_.settle();
    ASSERT_TRUE(harness_.answerAlert(1));  // allowed
    harness_.settle();
    ASSERT_TRUE(std::filesystem::exists(privacyFile()));

    // The next launch: the memory of this one is gone, the file is read.
    AVCaptureDevice::resetAuthorization();
    EXPECT_EQ(status(), AVAuthorizationStatusNotDetermined);
    installSystemPrompts();
    EXPECT_EQ(status(), AVAuthorizationStatusAuthorized);
    request();
    harness_.settle();
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty()) << "a kept choice is not asked again";
    EXPECT_EQ(answers_, (std::vector<bool>{true, true}));

    // A file that is not a property list, or holds no status we know, is no
    // choice: the prompt asks again.
    for (const char* text : {"not a property list", ""}) {
        SCOPED_TRACE(text);
        AVCaptureDevice::resetAuthorization();
        if (*text) {
            FILE* file = std::fopen(privacyFile().c_str(), "w");
            ASSERT_TRUE(file);
            std::fputs(text, file);
            std::fclose(file);
        } else {
            ASSERT_TRUE(writeToFileAtomically(Value::dict({{AVMediaTypeVideo, Value(7L)}}), privacyFile(), true));
        }
        installSystemPrompts();
        EXPECT_EQ(status(), AVAuthorizationStatusNotDetermined);
        request();
        harness_.settle();
        EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u);
        ASSERT_TRUE(harness_.answerAlert(0));
        harness_.settle();
    }
}

// The device's answer is the one it holds when asked: the file deleted while
// the program runs has the next press asked again, and a choice written
// into it counts at the next question.
TEST_F(SystemPromptsTest, TheKeptChoiceIsReadAgainAtEveryQuestion) {
    request();
    harness_.settle();
    ASSERT_TRUE(harness_.answerAlert(0));  // refused
    harness_.settle();
    ASSERT_EQ(status(), AVAuthorizationStatusDenied);

    std::filesystem::remove(privacyFile());
    EXPECT_EQ(status(), AVAuthorizationStatusNotDetermined);
    request();
    harness_.settle();
    ASSERT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "asked again once the file is gone";
    ASSERT_TRUE(harness_.answerAlert(1));  // allowed this time
    harness_.settle();
    EXPECT_EQ(answers_, (std::vector<bool>{false, true}));
    EXPECT_EQ(status(), AVAuthorizationStatusAuthorized);

    ASSERT_TRUE(writeToFileAtomically(
        Value::dict({{AVMediaTypeVideo, Value(static_cast<long long>(AVAuthorizationStatusDenied))}}), privacyFile(),
        true));
    EXPECT_EQ(status(), AVAuthorizationStatusDenied);
}

}  // namespace
