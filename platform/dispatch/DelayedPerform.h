// Delayed performs: NSObject's performSelector:withObject:afterDelay: and
// cancelPreviousPerformRequestsWithTarget:, on the main run loop.
//
// A request is a timer of the main run loop that runs its action once. The
// target is only a key for cancelling: the action itself says what runs.
// The shared_ptr forms hold the target weakly, so a screen that is gone
// when the delay ends is not called. Cancelling by selector matches the
// selector's name; the argument is part of the action and not compared.
#pragma once

#include "platform/dispatch/DispatchClock.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

// Any thread; the action runs on the main thread after delay seconds of the
// seam's clock (a negative delay counts as none).
void performSelectorAfterDelay(const void* target, std::string selector, std::function<void()> action,
                               NSTimeInterval delay);

template <typename T>
void performSelectorAfterDelay(const std::shared_ptr<T>& target, std::string selector,
                               std::type_identity_t<std::function<void(T&)>> action, NSTimeInterval delay) {
    std::weak_ptr<T> weak = target;
    performSelectorAfterDelay(
        static_cast<const void*>(target.get()), std::move(selector),
        [weak, action = std::move(action)] {
            if (auto strong = weak.lock()) action(*strong);
        },
        delay);
}

// Cancels every pending request of the target, or only those of one selector.
void cancelPreviousPerformRequestsWithTarget(const void* target);
void cancelPreviousPerformRequestsWithTarget(const void* target, std::string_view selector);

template <typename T>
void cancelPreviousPerformRequestsWithTarget(const std::shared_ptr<T>& target) {
    cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(target.get()));
}

template <typename T>
void cancelPreviousPerformRequestsWithTarget(const std::shared_ptr<T>& target, std::string_view selector) {
    cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(target.get()), selector);
}
