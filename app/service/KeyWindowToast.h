// The application's text toasts: the overlay in text mode on the key window,
// removed when hidden.
#pragma once

#include <string>

void showKeyWindowToast(const std::string& text, double seconds);
