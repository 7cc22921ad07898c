/*
 * Loads images into image views and buttons, keeping at most one table entry per view and state.
 * Each public call sets the placeholder and passes load() a closure that puts an image on its
 * view. load() cancels the entry's earlier operation, starts the new one and records it unless it
 * has already finished. The loader's callback shows each image it gets and, on the last call,
 * removes the entry and runs the completion. The table and the chosen loader have no lock, so
 * everything here has to stay on one thread.
 */
#include "platform/net/uikit/UIImageViewImageLoading.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// An image view has no state; its loads go under this one.
constexpr unsigned long kImageViewSlot = ~0ul;

// Shared by the table and the loader's callback, so the callback can report that it finished
// before load() has stored anything.
struct Load {
    std::shared_ptr<ImageLoadOperation> operation;
    bool done = false;
};

struct Slot {
    // Weak, so an entry does not keep its view alive and a new view at the same address can be
    // told from the old one.
    std::weak_ptr<const void> view;
    std::shared_ptr<Load> load;
};

using SlotKey = std::pair<const void*, unsigned long>;

// The load under way per view and state. Keyed by address, so every use
// checks that the entry's view is the live one at that address.
std::map<SlotKey, Slot>& slots() {
    static auto* table = new std::map<SlotKey, Slot>;
    return *table;
}

std::shared_ptr<ImageLoader>& chosenLoader() {
    static auto* loader = new std::shared_ptr<ImageLoader>;
    return *loader;
}

std::shared_ptr<ImageLoader> loader() { return chosenLoader() ? chosenLoader() : ImageLoader::sharedLoader(); }

void cancelSlot(const std::shared_ptr<const void>& view, unsigned long state) {
    auto found = slots().find(SlotKey{view.get(), state});
    if (found == slots().end()) return;
    // When the address now belongs to another view, the old operation is not cancelled; its entry
    // is just dropped.
    if (found->second.view.lock() == view && found->second.load->operation) found->second.load->operation->cancel();
    slots().erase(found);
}

// Shows the placeholder, loads, and hands each image to show().
void load(const std::shared_ptr<const void>& view, unsigned long state, const std::string& URL, unsigned options,
          std::function<void(const std::shared_ptr<UIImage>&)> show, UIImageLoadCompleted completed) {
    // Has to come before the load: an image from another decoder is not a UIImageCachedImage and
    // would come out as nullptr below.
    installUIImageDecoder();
    cancelSlot(view, state);
    auto current = std::make_shared<Load>();
    std::weak_ptr<const void> weakView = view;
    const SlotKey key{view.get(), state};
    auto operation =
        loader()->loadImageWithURL(URL, options, nullptr,
                                   [weakView, key, current, show = std::move(show), completed = std::move(completed)](
                                       std::shared_ptr<const CachedImage> image, const std::optional<HTTPError>& error,
                                       ImageCacheType from, bool finished, const std::string& URL) {
                                       auto view = weakView.lock();
                                       // Once the view is gone nothing is shown and the completion
                                       // is not called either.
                                       if (!view) return;
                                       std::shared_ptr<UIImage> shown = UIImageFromCachedImage(image);
                                       // A failed load brings no image, so the placeholder stays,
                                       // and the completion gets nullptr with the error.
                                       if (shown) show(shown);
                                       if (!finished) return;
                                       current->done = true;
                                       auto found = slots().find(key);
                                       // A replaced load may still finish late and must not remove
                                       // its successor's entry. Erasing before the completion runs
                                       // means a new load started there finds no finished one to
                                       // cancel.
                                       if (found != slots().end() && found->second.load == current)
                                           slots().erase(found);
                                       if (completed) completed(shown, error, from, URL);
                                   });
    current->operation = operation;
    // The loader may finish inside loadImageWithURL(), for instance from memory. Storing the entry
    // then would leave a finished load in the table that no callback removes.
    if (!current->done) slots()[key] = Slot{view, current};
}

}  // namespace

// Four bytes per pixel: 100 by 50 pixels cost 20000. The casts come first so that the product is
// computed as size_t.
std::size_t UIImageCachedImage::memoryCost() const {
    if (!image_) return 0;
    return static_cast<std::size_t>(image_->pixelWidth()) * static_cast<std::size_t>(image_->pixelHeight()) * 4;
}

std::shared_ptr<UIImage> UIImageFromCachedImage(const std::shared_ptr<const CachedImage>& image) {
    auto held = std::dynamic_pointer_cast<const UIImageCachedImage>(image);
    return held ? held->image() : nullptr;
}

void installUIImageDecoder() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        setImageDecoder([](const Value::Bytes& bytes, bool partial) -> std::shared_ptr<const CachedImage> {
            // Returning nullptr for partial bytes means the callback has nothing to show until the
            // whole image is there.
            if (partial || bytes.empty()) return nullptr;
            auto image = UIImage::imageWithData(bytes);
            if (!image) return nullptr;
            return std::make_shared<UIImageCachedImage>(std::move(image));
        });
    });
}

// Applies to loads started from now on; those under way keep the operation they have.
void setImageLoaderForViews(std::shared_ptr<ImageLoader> loader) { chosenLoader() = std::move(loader); }

void setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::string& URL) {
    setImageWithURLPlaceholderImage(view, URL, nullptr);
}

void setImageWithURLPlaceholderImage(const std::shared_ptr<UIImageView>& view, const std::string& URL,
                                     std::shared_ptr<UIImage> placeholder, unsigned options,
                                     UIImageLoadCompleted completed) {
    if (!view) return;
    // Set before load(), which may show the image before it returns; the other order would put the
    // placeholder over it.
    view->setImage(std::move(placeholder));
    // The closure lives as long as the load, so a strong pointer here would keep the view alive
    // until the load ends.
    std::weak_ptr<UIImageView> weak = view;
    load(
        view, kImageViewSlot, URL, options,
        [weak](const std::shared_ptr<UIImage>& image) {
            if (auto view = weak.lock()) {
                view->setImage(image);
                view->setNeedsLayout();
            }
        },
        std::move(completed));
}

void cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view) {
    if (view) cancelSlot(view, kImageViewSlot);
}

void setImageWithURLForStatePlaceholderImage(const std::shared_ptr<UIButton>& button, const std::string& URL,
                                             unsigned long state, std::shared_ptr<UIImage> placeholder,
                                             unsigned options, UIImageLoadCompleted completed) {
    if (!button) return;
    button->setImageForState(std::move(placeholder), state);
    std::weak_ptr<UIButton> weak = button;
    // The state is part of the key, so loads for the normal and the selected image of one button
    // run side by side.
    load(
        button, state, URL, options,
        [weak, state](const std::shared_ptr<UIImage>& image) {
            if (auto button = weak.lock()) button->setImageForState(image, state);
        },
        std::move(completed));
}

void cancelCurrentImageLoad(const std::shared_ptr<UIButton>& button, unsigned long state) {
    // Loads for the button's other states go on.
    if (button) cancelSlot(button, state);
}
