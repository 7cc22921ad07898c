#include "platform/uikit/ScreenSignature.h"

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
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

}  // namespace

std::size_t viewTreeSignature(const std::shared_ptr<UIView>& view) {
    std::size_t seed = std::hash<const void*>()(view.get());
    mixInto(seed, hashRect(view->frame()));
    mixInto(seed, hashRect(view->bounds()));  // scroll offsets live in the bounds' origin
    mixInto(seed, view->isHidden() ? 1 : 2);
    mixInto(seed, std::hash<double>()(view->alpha()));
    mixInto(seed, std::hash<const void*>()(view->layer()->contents().get()));
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) mixInto(seed, std::hash<std::string>()(label->text()));
    if (auto field = std::dynamic_pointer_cast<UITextField>(view))
        mixInto(seed, std::hash<std::string>()(field->text()));
    if (auto text = std::dynamic_pointer_cast<UITextView>(view)) mixInto(seed, std::hash<std::string>()(text->text()));
    if (auto image = std::dynamic_pointer_cast<UIImageView>(view))
        mixInto(seed, std::hash<const void*>()(image->image().get()));
    if (auto button = std::dynamic_pointer_cast<UIButton>(view)) {
        mixInto(seed, std::hash<std::string>()(button->currentTitle()));
        mixInto(seed, std::hash<const void*>()(button->currentImage().get()));
    }
    for (const auto& subview : view->subviews()) mixInto(seed, viewTreeSignature(subview));
    return seed;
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
