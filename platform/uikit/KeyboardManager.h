// KeyboardManager: the component that keeps the edited text field clear of
// the keyboard. The headless screen has no keyboard to avoid, so it keeps
// only its switches, which the application sets at start-up.
#pragma once

#include <memory>

class KeyboardManager {
public:
    static const std::shared_ptr<KeyboardManager>& sharedManager();

    bool isEnabled() const { return enable_; }
    void setEnable(bool enable) { enable_ = enable; }
    // The bar with previous, next and done above the keyboard.
    bool isEnableAutoToolbar() const { return enableAutoToolbar_; }
    void setEnableAutoToolbar(bool enable) { enableAutoToolbar_ = enable; }

private:
    bool enable_ = true;
    bool enableAutoToolbar_ = true;
};
