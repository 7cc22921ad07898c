/*
 * Keeps one process-wide list of connected controllers and a flag for the framework's presence.
 * The list shares ownership of each controller, so one taken out lives on while a caller still
 * holds it.
 */
#include "platform/sensors/GCController.h"

#include <algorithm>

namespace {
std::vector<std::shared_ptr<GCController>>& Connected() {
    static std::vector<std::shared_ptr<GCController>> connected;
    return connected;
}

bool g_FrameworkAvailable = true;
}

// This is the live list: connecting or disconnecting while looping over it invalidates the loop's
// iterators.
const std::vector<std::shared_ptr<GCController>>& GCController::controllers() { return Connected(); }

std::shared_ptr<GCController> GCController::connect(bool extended, bool motion) {
    auto controller = std::make_shared<GCController>();
    controller->extended_ = extended;
    controller->hasMotion_ = motion;
    Connected().push_back(controller);
    return controller;
}

void GCController::disconnect(const std::shared_ptr<GCController>& controller) { std::erase(Connected(), controller); }

void GCController::disconnectAll() { Connected().clear(); }

void GCController::pressPause() {
    if (pausedHandler_) pausedHandler_(*this);
}

bool GCFrameworkAvailable() { return g_FrameworkAvailable; }

void SetGCFrameworkAvailable(bool available) { g_FrameworkAvailable = available; }
