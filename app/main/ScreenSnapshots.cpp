#include "app/main/ScreenSnapshots.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// What the picture would show: the views, their frames, visibility and texts.
std::size_t treeSignature(const std::shared_ptr<UIView>& view) {
    std::size_t seed = std::hash<const void*>()(view.get());
    const CGRect frame = view->frame();
    mix(seed, std::hash<double>()(frame.origin.x) ^ std::hash<double>()(frame.origin.y) * 3 ^
                  std::hash<double>()(frame.size.width) * 7 ^ std::hash<double>()(frame.size.height) * 11);
    mix(seed, view->isHidden() ? 1 : 2);
    if (auto label = std::dynamic_pointer_cast<UILabel>(view)) mix(seed, std::hash<std::string>()(label->text()));
    for (const auto& subview : view->subviews()) mix(seed, treeSignature(subview));
    return seed;
}

}  // namespace

void startScreenSnapshots(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    auto last = std::make_shared<std::size_t>(0);
    auto count = std::make_shared<int>(0);
    NSTimer::scheduledTimerWithTimeInterval(0.1, [folder, last, count] {
        auto window = UIApplication::sharedApplication()->keyWindow();
        if (!window) return;
        window->layoutIfNeeded();
        std::size_t signature = treeSignature(window);
        mix(signature, std::hash<const void*>()(window->rootViewController().get()));
        if (signature == *last) return;
        *last = signature;
        char name[32];
        std::snprintf(name, sizeof name, "screen-%03d.png", ++*count);
        const std::string path = folder + "/" + name;
        std::string error;
        if (snapshotWindowToPNG(window, path, &error)) std::fprintf(stderr, "velora: snapshot %s\n", path.c_str());
        else std::fprintf(stderr, "velora: snapshot failed: %s\n", error.c_str());
    }, true);
}
