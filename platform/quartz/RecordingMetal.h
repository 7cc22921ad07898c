// The recording Metal double: a device whose layers hand out a new drawable
// of the layer's drawable size each time one is asked for, or none, or one
// without a texture, as a test sets. What the shell made and presented is
// read back from the device, the queue's buffers and the drawables.
#pragma once

#include "platform/quartz/CAMetalLayer.h"
#include "platform/metal/Metal.h"

#include <cstddef>
#include <memory>
#include <vector>

class RecordingMetal {
public:
    enum class Drawables { Given, None, WithoutTexture };

    RecordingMetal() : device_(std::make_shared<MTLDevice>()) {}
    const std::shared_ptr<MTLDevice>& device() const { return device_; }
    // The launch's device lookup finds this device (until the double goes).
    void makeSystemDefault() { MTLInstallSystemDefaultDevice(device_); }
    ~RecordingMetal();
    // The layer's drawables come from here from now on.
    void attach(CAMetalLayer& layer);
    void setDrawables(Drawables drawables) { drawables_ = drawables; }
    const std::vector<std::shared_ptr<CAMetalDrawable>>& handedOut() const { return handedOut_; }

private:
    std::shared_ptr<MTLDevice> device_;
    Drawables drawables_ = Drawables::Given;
    std::vector<std::shared_ptr<CAMetalDrawable>> handedOut_;
};
