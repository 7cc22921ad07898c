// What an EAGL context renders into for the screen: the layer a view gives
// (CAEAGLLayer in platform/quartz). There is no window here: the context
// gives the drawable's renderbuffer plain RGBA storage of the drawable's
// pixel size, and presenting reads that renderbuffer back and hands the
// pixels to the drawable, which keeps them as what the screen shows.
#pragma once

#include "platform/gles/RGBAImage.h"

#include <string>

inline constexpr const char* kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";
inline constexpr const char* kEAGLColorFormatRGB565 = "EAGLColorFormat565";
inline constexpr const char* kEAGLColorFormatSRGBA8 = "EAGLColorFormatSRGBA8";

// kEAGLDrawablePropertyRetainedBacking and kEAGLDrawablePropertyColorFormat.
struct EAGLDrawableProperties {
    bool retainedBacking = false;
    std::string colorFormat = kEAGLColorFormatRGBA8;
};

class EAGLDrawable {
public:
    virtual ~EAGLDrawable() = default;
    // The renderbuffer's size: points times scale, rounded.
    virtual int drawablePixelWidth() const = 0;
    virtual int drawablePixelHeight() const = 0;
    virtual EAGLDrawableProperties drawableProperties() const = 0;
    // A presented frame, top row first.
    virtual void drawablePresented(RGBAImage frame) = 0;
};
