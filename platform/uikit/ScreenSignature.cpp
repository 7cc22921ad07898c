#include "platform/uikit/ScreenSignature.h"

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <functional>
#include <string>

namespace {

void mixInto(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::size_t hashRect(CGRect r) {
    std::hash<double> h;
    return h(r.origin.x) ^ h(r.origin.y) * 3 ^ h(r.size.width) * 7 ^ h(r.size.height) * 11;
}

// A colour as drawn: its components and pattern (a view's colour changed in
// place, the tab bar's selection line taking its tab's colour, is a change).
std::size_t hashColor(const std::shared_ptr<UIColor>& color) {
    if (!color) return 0;
    std::hash<double> h;
    return h(color->red()) ^ h(color->green()) * 3 ^ h(color->blue()) * 7 ^ h(color->alpha()) * 11 ^
           std::hash<const void*>()(color->patternImage().get()) * 13;
}

// The view's own look, its subviews apart.
std::size_t viewLookSignature(const std::shared_ptr<UIView>& view) {
    std::size_t seed = std::hash<const void*>()(view.get());
    mixInto(seed, hashRect(view->frame()));
    mixInto(seed, hashRect(view->bounds()));  // scroll offsets live in the bounds' origin
    mixInto(seed, view->isHidden() ? 1 : 2);
    mixInto(seed, std::hash<double>()(view->alpha()));
    mixInto(seed, std::hash<const void*>()(view->layer()->contents().get()));
    mixInto(seed, hashColor(view->backgroundColor()));
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) {
        mixInto(seed, std::hash<std::string>()(label->text()));
        mixInto(seed, hashColor(label->textColor()));
    }
    if (auto field = std::dynamic_pointer_cast<UITextField>(view))
        mixInto(seed, std::hash<std::string>()(field->text()));
    if (auto text = std::dynamic_pointer_cast<UITextView>(view)) mixInto(seed, std::hash<std::string>()(text->text()));
    if (auto image = std::dynamic_pointer_cast<UIImageView>(view))
        mixInto(seed, std::hash<const void*>()(image->image().get()));
    if (auto button = std::dynamic_pointer_cast<UIButton>(view)) {
        mixInto(seed, std::hash<std::string>()(button->currentTitle()));
        mixInto(seed, std::hash<const void*>()(button->currentImage().get()));
    }
    return seed;
}

// Where each view is on the screen is worked out down the tree: a subview
// sits at its frame's origin less its superview's bounds origin (a scroll
// offset). Under a transform the view's own conversion is asked instead.
void addMarks(const std::shared_ptr<UIView>& view, CGPoint superOrigin, bool transformed,
              std::vector<ScreenMark>& marks) {
    transformed = transformed || !CGAffineTransformIsIdentity(view->transform());
    const CGRect frame = view->frame(), bounds = view->bounds();
    CGRect onScreen{{superOrigin.x + frame.origin.x, superOrigin.y + frame.origin.y}, bounds.size};
    if (transformed) onScreen = view->convertRectToView(bounds, nullptr);
    marks.push_back({view.get(), viewLookSignature(view), onScreen});
    if (view->isHidden()) return;  // what it holds is not drawn
    const CGPoint origin{onScreen.origin.x - bounds.origin.x, onScreen.origin.y - bounds.origin.y};
    for (const auto& subview : view->subviews()) addMarks(subview, origin, transformed, marks);
}

CGRect unionOrFirst(CGRect a, CGRect b) { return CGRectIsNull(a) ? b : CGRectUnion(a, b); }

}  // namespace

std::size_t viewTreeSignature(const std::shared_ptr<UIView>& view) {
    std::size_t seed = viewLookSignature(view);
    for (const auto& subview : view->subviews()) mixInto(seed, viewTreeSignature(subview));
    return seed;
}

std::vector<ScreenMark> screenMarks() {
    std::vector<ScreenMark> marks;
    for (const auto& window : UIApplication::sharedApplication()->windows()) {
        window->layoutIfNeeded();
        addMarks(window, CGPointZero, false, marks);
    }
    return marks;
}

CGRect changedScreenRect(const std::vector<ScreenMark>& before, const std::vector<ScreenMark>& now) {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    if (before.size() != now.size()) return screen;
    CGRect changed = CGRectNull;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (before[i].view != now[i].view) return screen;  // views came, went or changed places
        if (before[i].look == now[i].look && CGRectEqualToRect(before[i].onScreen, now[i].onScreen)) continue;
        changed = unionOrFirst(changed, unionOrFirst(before[i].onScreen, now[i].onScreen));
    }
    if (CGRectIsNull(changed)) return changed;
    // Edges are drawn smoothed a little beyond the views' bounds.
    return CGRectIntersection(CGRectInset(changed, -2, -2), screen);
}

std::size_t screenSignature() {
    std::size_t seed = hashRect(UIScreen::mainScreen()->bounds());
    for (const auto& window : UIApplication::sharedApplication()->windows()) {
        window->layoutIfNeeded();
        mixInto(seed, viewTreeSignature(window));
        mixInto(seed, std::hash<const void*>()(window->rootViewController().get()));
    }
    return seed;
}
