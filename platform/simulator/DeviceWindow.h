// The phone's screen in a desktop window, as a device simulator shows it:
// the UIKit layer's windows drawn at their points size times a scale that
// fits the display the way the device is turned (drawn by Cairo into the
// window's surface: no OpenGL context of its own), mouse press, drag and release as one finger's touches,
// the wheel as scrolling, the keyboard typing into the first responder.
// Keys: Escape goes back (the navigation bar's back, or closes a presented
// screen), F5 and F6 turn the device left and right, F12 writes a
// screenshot into the screenshot folder. Closing the window ends the run.
//
// It lives on the main run loop: a timer reads the window's events and
// draws a new frame only when the screen's fingerprint changed (a view, a
// text, a picture, a video frame) or an event came, never in a busy loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

struct DeviceWindowOptions {
    std::string title = "Velora";
    std::string screenshotFolder;   // F12 writes screenshot-NNN.png here
    std::function<void()> onClose;  // the window was closed
    // Asked first when Escape goes back; true when it took the key (the
    // application hands it to the engine's window as its back key).
    std::function<bool()> onBack;
};

class DeviceWindow {
public:
    // Null, with the reason, when no window can be opened (no display).
    static std::unique_ptr<DeviceWindow> open(DeviceWindowOptions options, std::string* error);
    ~DeviceWindow();

    DeviceWindow(const DeviceWindow&) = delete;
    DeviceWindow& operator=(const DeviceWindow&) = delete;

    // Reads the events that came and draws the screen if it changed; the
    // run-loop timer calls it, tests may call it directly.
    void pump();
    // Points to window pixels.
    double windowScale() const;

private:
    struct Impl;
    explicit DeviceWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// True when a desktop display is named in the environment (DISPLAY or
// WAYLAND_DISPLAY).
bool desktopDisplayAvailable();
