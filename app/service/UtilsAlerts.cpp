// The simple alerts of Utils and the call offer.

#include "app/service/Utils.h"
#include "platform/foundation/URLEncoding.h"
#include "platform/uikit/DeviceServicesWebView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIView.h"

namespace {

// The application ships no localisation tables: a text is its own key.
std::string localized(const std::string& text) { return text; }

}  // namespace

void Utils::alertWithTitleMessage(const std::string& title, const std::string& message) {
    auto alert = std::make_shared<UIAlertView>(localized(title), localized(message), nullptr, localized("确定"));
    alert->show();
}

void Utils::alertMessage(const std::string& message) { alertWithTitleMessage("提示", message); }

void Utils::callForNumberInView(const std::string& number, const std::shared_ptr<UIView>& view) {
    if (!view) return;
    auto webView = std::make_shared<UIWebView>(CGRectZero);
    webView->setHidden(true);
    view->addSubview(webView);
    // The number stays one part of the address whatever it holds.
    webView->loadRequest(NSURLRequest::requestWithURL(
        "tel://" + URLEncoding::percentEncode(number, std::string(URLEncoding::kUnreservedCharacters) + "+")));
}
