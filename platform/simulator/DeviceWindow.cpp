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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr double kPumpInterval = 1.0 / 60;  // events and frames at most this often
constexpr CGFloat kWheelStep = 40;          // points a wheel notch scrolls

// The largest scale, in halves from 0.5 to 2, at which the screen's points
// fit the display with room for the window's frame. Worked out again when
// the device turns, so that the landscape window fits as well.
double fittingScale(SDL_Window* window, CGSize points) {
    SDL_Rect usable{};
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    const double fit = std::min((usable.w - 40) / points.width, (usable.h - 60) / points.height);
    return std::clamp(std::floor(fit * 2) / 2, 0.5, 2.0);
}

int pixelsOf(CGFloat points, double scale) { return static_cast<int>(std::lround(points * scale)); }

}  // namespace

// The window shows the screen through SDL's window surface (shared memory
// on X11), drawn by Cairo at the window's own scale: no OpenGL context is
// ever made current on the main thread, so the engine's device and the
// 360-degree views make their own EGL contexts current there.
struct DeviceWindow::Impl {
    DeviceWindowOptions options;
    SDL_Window* window = nullptr;
    CGSize points{};
    double scale = 1;
    std::size_t shownSignature = 0;
    std::vector<ScreenMark> shownMarks;  // the views as last drawn
    SDL_Surface* drawnSurface = nullptr;
    bool dirty = true;  // the whole screen is drawn again: an input came, the window changed
    int screenshots = 0;
    DeviceFinger finger;
    std::shared_ptr<NSTimer> timer;

    ~Impl() {
        if (timer) timer->invalidate();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The window follows the screen's size in points (it turns with the
    // device), at the scale that fits the display that way round, centred.
    void followScreenSize() {
        const CGSize now = UIScreen::mainScreen()->bounds().size;
        if (now.width == points.width && now.height == points.height) return;
        points = now;
        scale = fittingScale(window, points);
        SDL_SetWindowSize(window, pixelsOf(points.width, scale), pixelsOf(points.height, scale));
        SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        dirty = true;
    }

    // A window pixel to a screen point.
    CGPoint pointAt(int x, int y) const {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (width <= 0 || height <= 0) return CGPointMake(x / scale, y / scale);
        return CGPointMake(x * points.width / width, y * points.height / height);
    }

    // The screen drawn again inside area (points; the whole screen when
    // null): straight into the window's pixels where they are 32-bit xRGB,
    // through a converting blit of the whole screen otherwise.
    void draw(CGRect area) {
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target || points.width <= 0) return;
        // A new surface (the window was resized) holds nothing yet.
        if (target != drawnSurface || CGRectIsNull(area)) area = CGRectMake(0, 0, points.width, points.height);
        drawnSurface = target;
        const double pixelScale = target->w / points.width;
        const bool xrgb =
            target->format->format == SDL_PIXELFORMAT_RGB888 || target->format->format == SDL_PIXELFORMAT_ARGB8888;
        if (xrgb && SDL_LockSurface(target) == 0) {
            const bool drawn = drawScreenIntoPixels(static_cast<std::uint32_t*>(target->pixels), target->w, target->h,
                                                    target->pitch, pixelScale, area);
            SDL_UnlockSurface(target);
            if (drawn) {
                const int left = static_cast<int>(std::floor(area.origin.x * pixelScale));
                const int top = static_cast<int>(std::floor(area.origin.y * pixelScale));
                SDL_Rect rect{left, top, static_cast<int>(std::ceil(CGRectGetMaxX(area) * pixelScale)) - left,
                              static_cast<int>(std::ceil(CGRectGetMaxY(area) * pixelScale)) - top};
                SDL_UpdateWindowSurfaceRects(window, &rect, 1);
                return;
            }
        }
        blitWholeScreen(target, pixelScale);
    }

    void blitWholeScreen(SDL_Surface* target, double pixelScale) {
        auto image = snapshotScreenToImage(pixelScale);
        if (!image) return;
        // Only read: the surface is the blit's source.
        void* pixels = const_cast<std::uint32_t*>(image->argbPixels().data());
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(pixels, image->pixelWidth(), image->pixelHeight(), 32,
                                                                image->pixelWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!frame) return;
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        if (frame->w == target->w && frame->h == target->h) SDL_BlitSurface(frame, nullptr, target, nullptr);
        else SDL_BlitScaled(frame, nullptr, target, nullptr);
        SDL_FreeSurface(frame);
        SDL_UpdateWindowSurface(window);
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
        case SDLK_ESCAPE:
            if (!options.onBack || !options.onBack()) goBackOnce();
            break;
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

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            if (options.onClose) options.onClose();
            return;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) finger.press(pointAt(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (!finger.isDown()) return;
            finger.drag(pointAt(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) finger.release(pointAt(event.button.x, event.button.y));
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            scrollAtPoint(pointAt(x, y), -event.wheel.x * kWheelStep, -event.wheel.y * kWheelStep);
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
    // The window's surface must be the X server's shared memory, not a
    // texture of an OpenGL renderer SDL would otherwise make for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    impl->points = UIScreen::mainScreen()->bounds().size;
    impl->scale = fittingScale(nullptr, impl->points);
    impl->window = SDL_CreateWindow(impl->options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    pixelsOf(impl->points.width, impl->scale),
                                    pixelsOf(impl->points.height, impl->scale), SDL_WINDOW_SHOWN);
    if (!impl->window) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_StartTextInput();
    std::unique_ptr<DeviceWindow> window(new DeviceWindow(std::move(impl)));
    DeviceWindow* self = window.get();
    window->impl_->timer = NSTimer::scheduledTimerWithTimeInterval(
        kPumpInterval, [self] { self->pump(); }, true);
    return window;
}

// Idle, only the views that changed are drawn again (an animated icon
// costs its own few points, not the whole screen); after an input, or when
// the window changed, the whole screen is.
void DeviceWindow::pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) impl_->handle(event);
    impl_->followScreenSize();
    const std::size_t signature = screenSignature();
    if (signature == impl_->shownSignature && !impl_->dirty) return;
    impl_->shownSignature = signature;
    auto marks = screenMarks();
    const CGRect area = impl_->dirty ? CGRectNull : changedScreenRect(impl_->shownMarks, marks);
    impl_->shownMarks = std::move(marks);
    if (!impl_->dirty && CGRectIsNull(area)) return;  // a change nothing shows
    impl_->dirty = false;
    impl_->draw(area);
}

bool desktopDisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}
