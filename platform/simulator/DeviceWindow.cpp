#include "platform/simulator/DeviceWindow.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/simulator/DeviceInput.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/ScreenSignature.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr double kPumpInterval = 1.0 / 60;  // events and frames at most this often
constexpr CGFloat kWheelStep = 40;          // points a wheel notch scrolls

// The largest scale, in halves from 0.5 to 2, at which the screen's points
// fit the display with room for the window's frame.
double fittingScale(CGSize points) {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    const double fit = std::min((usable.w - 40) / points.width, (usable.h - 60) / points.height);
    return std::clamp(std::floor(fit * 2) / 2, 0.5, 2.0);
}

}  // namespace

struct DeviceWindow::Impl {
    DeviceWindowOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0, textureHeight = 0;
    CGSize points{};
    double scale = 1;
    std::size_t shownSignature = 0;
    bool dirty = true;
    int screenshots = 0;
    DeviceFinger finger;
    std::shared_ptr<NSTimer> timer;

    ~Impl() {
        if (timer) timer->invalidate();
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The window follows the screen's size in points (it turns with the device).
    void followScreenSize() {
        const CGSize now = UIScreen::mainScreen()->bounds().size;
        if (now.width == points.width && now.height == points.height) return;
        points = now;
        SDL_SetWindowSize(window, static_cast<int>(std::lround(points.width * scale)),
                          static_cast<int>(std::lround(points.height * scale)));
        SDL_RenderSetLogicalSize(renderer, static_cast<int>(points.width), static_cast<int>(points.height));
        dirty = true;
    }

    void draw() {
        auto image = snapshotScreenToImage();
        if (!image) return;
        if (!texture || textureWidth != image->pixelWidth() || textureHeight != image->pixelHeight()) {
            if (texture) SDL_DestroyTexture(texture);
            textureWidth = image->pixelWidth();
            textureHeight = image->pixelHeight();
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, textureWidth,
                                        textureHeight);
            if (!texture) return;
        }
        SDL_UpdateTexture(texture, nullptr, image->argbPixels().data(), textureWidth * 4);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }

    void screenshot() {
        if (options.screenshotFolder.empty()) return;
        std::error_code ignored;
        std::filesystem::create_directories(options.screenshotFolder, ignored);
        char name[40];
        std::snprintf(name, sizeof name, "screenshot-%03d.png", ++screenshots);
        const std::string path = options.screenshotFolder + "/" + name;
        std::string error;
        if (snapshotScreenToPNG(path, &error)) std::fprintf(stderr, "velora: screenshot %s\n", path.c_str());
        else std::fprintf(stderr, "velora: screenshot failed: %s\n", error.c_str());
    }

    void key(const SDL_KeyboardEvent& event) {
        switch (event.keysym.sym) {
        case SDLK_ESCAPE: goBackOnce(); break;
        case SDLK_F5: turnDevice(-1); break;
        case SDLK_F6: turnDevice(+1); break;
        case SDLK_F12: screenshot(); break;
        case SDLK_BACKSPACE: deleteBackwardInFirstResponder(); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: pressReturnInFirstResponder(); break;
        default: return;
        }
        dirty = true;
    }

    // Event coordinates are in points: the renderer's logical size is the screen's.
    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            if (options.onClose) options.onClose();
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) finger.press(CGPointMake(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (!finger.isDown()) return;
            finger.drag(CGPointMake(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) finger.release(CGPointMake(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
            scrollAtPoint(CGPointMake(lx, ly), -event.wheel.x * kWheelStep, -event.wheel.y * kWheelStep);
            break;
        }
        case SDL_TEXTINPUT: typeIntoFirstResponder(event.text.text); break;
        case SDL_KEYDOWN: key(event.key); return;
        case SDL_WINDOWEVENT: break;
        default: return;
        }
        dirty = true;
    }
};

DeviceWindow::DeviceWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DeviceWindow::~DeviceWindow() = default;

double DeviceWindow::windowScale() const { return impl_->scale; }

std::unique_ptr<DeviceWindow> DeviceWindow::open(DeviceWindowOptions options, std::string* error) {
    // Without a session bus, SDL's bus library would start one by forking,
    // and a fork of this many-threaded process can hang in the child (seen
    // under the sanitizers). The window needs no bus: none is started.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    impl->points = UIScreen::mainScreen()->bounds().size;
    impl->scale = fittingScale(impl->points);
    impl->window = SDL_CreateWindow(impl->options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    static_cast<int>(std::lround(impl->points.width * impl->scale)),
                                    static_cast<int>(std::lround(impl->points.height * impl->scale)),
                                    SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl->window) impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
    if (!impl->window || !impl->renderer) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(impl->renderer, static_cast<int>(impl->points.width),
                             static_cast<int>(impl->points.height));
    SDL_StartTextInput();
    std::unique_ptr<DeviceWindow> window(new DeviceWindow(std::move(impl)));
    DeviceWindow* self = window.get();
    window->impl_->timer = NSTimer::scheduledTimerWithTimeInterval(
        kPumpInterval, [self] { self->pump(); }, true);
    return window;
}

void DeviceWindow::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) impl_->handle(event);
    impl_->followScreenSize();
    const std::size_t signature = screenSignature();
    if (signature != impl_->shownSignature) impl_->dirty = true;
    if (!impl_->dirty) return;
    impl_->shownSignature = signature;
    impl_->dirty = false;
    impl_->draw();
}

bool desktopDisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
