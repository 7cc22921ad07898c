// Target-action, the device's shape of "call this method of that object":
// controls, gesture recognisers and bar button items keep a list of these.
//
// The target is held weakly, as the device did not retain targets: an action
// whose target is gone does nothing. The member function may take nothing or
// the sender (as a shared_ptr of the sender's class or of a subclass; a
// sender of another class arrives as null). The target and the member
// function together are the key that removeTarget matches; a block has the
// key its caller gives.
//
//   button->addTargetActionForControlEvents(self, &LoginVC::loginEvent,
//                                           UIControlEventTouchUpInside);
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

template <typename Sender>
struct UITargetAction {
    const void* target = nullptr;
    std::string selector;
    std::function<void(const std::shared_ptr<Sender>&)> invoke;

    template <typename T, typename Method>
    static UITargetAction make(const std::shared_ptr<T>& target, Method method) {
        static_assert(std::is_member_function_pointer_v<Method>, "an action is a member function");
        UITargetAction action;
        action.target = static_cast<const void*>(target.get());
        action.selector = selectorKey(method);
        std::weak_ptr<T> weak = target;
        action.invoke = [weak, method](const std::shared_ptr<Sender>& sender) {
            auto strong = weak.lock();
            if (!strong) return;
            callMember(*strong, method, sender);
        };
        return action;
    }

    static UITargetAction block(std::function<void(const std::shared_ptr<Sender>&)> fn, const void* key = nullptr,
                                std::string selector = {}) {
        UITargetAction action;
        action.target = key;
        action.selector = std::move(selector);
        action.invoke = std::move(fn);
        return action;
    }

    template <typename Method>
    static std::string selectorKey(Method method) {
        std::string key(sizeof(Method), '\0');
        std::memcpy(key.data(), &method, sizeof(Method));
        return key;
    }

    // A null target matches every target; an empty selector every selector.
    bool matches(const void* otherTarget, const std::string& otherSelector) const {
        return (otherTarget == nullptr || otherTarget == target) &&
               (otherSelector.empty() || otherSelector == selector);
    }

private:
    template <typename T, typename R, typename C>
    static void callMember(T& object, R (C::*method)(), const std::shared_ptr<Sender>&) {
        (object.*method)();
    }
    template <typename T, typename R, typename C, typename Arg>
    static void callMember(T& object, R (C::*method)(Arg), const std::shared_ptr<Sender>& sender) {
        using Param = std::remove_cvref_t<Arg>;
        if constexpr (std::is_pointer_v<Param>) {
            using S = std::remove_pointer_t<Param>;
            (object.*method)(dynamic_cast<S*>(sender.get()));
        } else {
            using S = typename Param::element_type;
            (object.*method)(std::dynamic_pointer_cast<S>(sender));
        }
    }
};
