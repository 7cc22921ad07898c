// KeyboardManager: the one instance.
#include "platform/uikit/KeyboardManager.h"

// The static local is built once, on first use, even across threads.
const std::shared_ptr<KeyboardManager>& KeyboardManager::sharedManager() {
    static const auto manager = std::make_shared<KeyboardManager>();
    return manager;
}
