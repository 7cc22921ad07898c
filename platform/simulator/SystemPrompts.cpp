/*
 * Connects the capture device's permission request to an alert and names the file where choices
 * are kept. Each request gets its own PromptAnswer, which passes the tapped button on as a bool.
 */
#include "platform/simulator/SystemPrompts.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/UIAlertView.h"

#include <functional>
#include <memory>

namespace {

// Answers the request once the user taps a button; keeps itself alive
// while its alert shows (the alert holds its delegate weakly).
class PromptAnswer : public UIAlertViewDelegate, public std::enable_shared_from_this<PromptAnswer> {
public:
    explicit PromptAnswer(std::function<void(bool)> answer) : answer_(std::move(answer)) {}

    void show(const std::string& title) {
        // The object must already be owned by a shared_ptr here, or shared_from_this throws.
        // Holding itself is a deliberate cycle that the tap breaks.
        self_ = shared_from_this();
        auto alert = std::make_shared<UIAlertView>(title, "", self_, kCameraPromptDeny,
                                                   std::vector<std::string>{kCameraPromptAllow});
        alert->show();
    }

    void alertViewClickedButtonAtIndex(UIAlertView& alert, long index) override {
        // The local pointer keeps this object alive to the end of the method, since self_ may have
        // been its last owner.
        auto keep = std::move(self_);
        // Deny is the alert's cancel button, so any other index means allowed.
        if (answer_) answer_(index != alert.cancelButtonIndex());
        answer_ = nullptr;
    }

private:
    std::function<void(bool)> answer_;
    std::shared_ptr<PromptAnswer> self_;
};

}  // namespace

std::string cameraPromptTitle(const std::string& appName) { return "“" + appName + "”想访问您的相机"; }

void installSystemPrompts() {
    AVCaptureDevice::keepAuthorizationIn(Sandbox::rootPath() + "/" + kDevicePrivacyFile);
    AVCaptureDevice::setAccessPrompt([](const std::string&, std::function<void(bool)> answer) {
        const Value name = NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleName");
        std::make_shared<PromptAnswer>(std::move(answer))
            ->show(cameraPromptTitle(name.isText() ? name.stringValue() : std::string("Velora")));
    });
}
