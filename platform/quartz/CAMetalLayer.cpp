/*
 * Passes each request for a drawable to the installed source, if a device is set.
 */
#include "platform/quartz/CAMetalLayer.h"

std::shared_ptr<CAMetalLayer> CAMetalLayer::layer() { return std::make_shared<CAMetalLayer>(); }

std::shared_ptr<CAMetalDrawable> CAMetalLayer::nextDrawable() {
    if (!device_ || !source_) return nullptr;
    return source_(*this);
}
