// The account screens' text toasts: the overlay in text mode, removed when
// hidden. Styled toasts use margin 10 and sit 150 points below the centre;
// plain ones keep the overlay's defaults.
#pragma once

#include <memory>
#include <string>

class UIView;

enum class ToastStyle { plain, styled };

void showAccountToast(const std::shared_ptr<UIView>& view, const std::string& text, double seconds, bool animated,
                      ToastStyle style);
// On the key window, animated and styled (the forms' local validation).
void showKeyWindowTextToast(const std::string& text, double seconds);
