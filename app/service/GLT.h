// The application's toast operations on the progress and toast overlay
// (category `GLT` of the overlay), and the two toast styles of the
// web-service client.
#pragma once

#include "platform/dispatch/DispatchClock.h"

#include <memory>
#include <string>

class UIView;
class UIViewController;
class ProgressHUD;

namespace GLT {

// Hides, animated, the front overlay on the view of the key window's root
// view controller.
void hideInRootView();
// The text as a toast over the key window's root view: shown animated,
// hidden animated after 2 seconds, default margin and position.
void showErrorMessage(const std::string& text);
// The text as a toast in the view, without animation: margin 10, 150
// points below the centre, hidden after 0.5 seconds. It shows the text it
// is given: a tip that always read "验证码输入错误", whatever the caller
// meant to say, would tell the user something false.
void showTipMessageInView(const std::string& text, const std::shared_ptr<UIView>& view);

// The client's toast: margin 10, 150 points below the centre, hidden
// animated after 1 second.
std::shared_ptr<ProgressHUD> showServiceToast(const std::shared_ptr<UIView>& view, const std::string& text);
// The upload's toast: default margin and position, hidden after 1 second.
std::shared_ptr<ProgressHUD> showPlainToast(const std::shared_ptr<UIView>& view, const std::string& text);

// The root view controller of the key window, or of the application
// delegate's window; null when there is none (no interface yet).
std::shared_ptr<UIViewController> keyWindowRootViewController();
std::shared_ptr<UIViewController> delegateWindowRootViewController();

}  // namespace GLT
