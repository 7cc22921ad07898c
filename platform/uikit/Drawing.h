// Drawing a tree of views with Cairo: backgrounds, borders and corner radii
// (with clipping when the view clips), layer contents and sublayers, images
// by content mode, texts of labels and buttons in the CJK font, custom
// drawRect, alpha and hidden honoured, subviews in order. What the headless
// screen shows is what this draws.
#pragma once

#include "platform/uikit/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>

class UIView;
class UIWindow;
class UIImage;
class CGContext;

// Draws the view and its subviews into the context, the view's bounds
// origin at the context's current origin.
void drawViewInContext(const std::shared_ptr<UIView>& view, CGContext* context);

// The view drawn into a new image of its bounds' size at scale (0: the main
// screen's); null for a view without area.
std::shared_ptr<UIImage> snapshotViewToImage(const std::shared_ptr<UIView>& view, CGFloat scale = 0);

// The window (laid out first, and drawn even while hidden) at the main
// screen's size and scale on white, written as a PNG to path. False, with the reason in *error, when
// there is nothing to draw or the file cannot be written.
bool snapshotWindowToPNG(const std::shared_ptr<UIWindow>& window, const std::string& path,
                         std::string* error = nullptr);
// Every visible window of the application, back to front, the same way.
bool snapshotScreenToPNG(const std::string& path, std::string* error = nullptr);
// Every visible window, back to front, as the screen shows them now, at
// scale (0: the main screen's); null when no bitmap can be made.
std::shared_ptr<UIImage> snapshotScreenToImage(CGFloat scale = 0);
// Every visible window, back to front on white, drawn at scale into 32-bit
// pixels (0xXXRRGGBB, stride bytes a row), only inside area (points) and
// leaving the other pixels as they are. False when the pixels cannot be drawn into.
bool drawScreenIntoPixels(std::uint32_t* pixels, int width, int height, int stride, CGFloat scale, CGRect area);
