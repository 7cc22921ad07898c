/*
 * One weak reference, shared by the whole process, records the first responder; becoming first
 * asks the current holder to resign before it takes the slot. Touches travel separately: each
 * default handler passes them to the next responder until an override keeps them or the chain
 * ends.
 */
#include "platform/uikit/UIResponder.h"

namespace {
std::weak_ptr<UIResponder>& firstResponder() {
    static std::weak_ptr<UIResponder> current;
    return current;
}
}  // namespace

UIResponder::~UIResponder() = default;

std::shared_ptr<UIResponder> UIResponder::currentFirstResponder() { return firstResponder().lock(); }

bool UIResponder::isFirstResponder() const {
    auto current = firstResponder().lock();
    return current && current.get() == this;
}

bool UIResponder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    auto current = firstResponder().lock();
    if (current.get() == this) return true;
    if (current) {
        if (!current->canResignFirstResponder()) return false;
        current->resignFirstResponder();
        // A responder that refused to go keeps its place.
        if (firstResponder().lock() == current) return false;
    }
    // The object must be owned by a shared_ptr here, otherwise weak_from_this is empty and no
    // first responder is recorded.
    firstResponder() = weak_from_this();
    return true;
}

bool UIResponder::resignFirstResponder() {
    // Only the holder clears the slot, so resigning some other responder leaves the current one in
    // place.
    if (isFirstResponder()) firstResponder().reset();
    return true;
}

void UIResponder::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}
