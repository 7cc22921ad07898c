// Cairo helpers shared by the drawing code of the UIKit library (images,
// texts, colours, rounded rectangles). Internal to the library.
#pragma once

#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/NSAttributedString.h"

#include <memory>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class UIImage;
class UIColor;
struct UITextLayout;

namespace drawing_internal {

// A surface over the image's pixels (read only); the caller destroys it.
cairo_surface_t* imageSurface(const UIImage& image);
// The colour as the source; a pattern colour tiles its image.
void setSourceColor(cairo_t* cr, const UIColor& color, double alpha = 1.0);
// The whole image stretched over rect.
void paintImageInRect(cairo_t* cr, const UIImage& image, CGRect rect, double alpha);
void roundedRectPath(cairo_t* cr, CGRect rect, double radius);
// Lines placed in rect by alignment; vertically centred when asked (labels,
// buttons), else from the top. Characters without their own colour take
// defaultColor (black when null).
void drawTextLayout(cairo_t* cr, const UITextLayout& layout, CGRect rect, const std::shared_ptr<UIColor>& defaultColor,
                    NSTextAlignment alignment, bool centerVertically);

}  // namespace drawing_internal

class CALayer;
namespace drawing_internal {
// A plain layer and its sublayers at its frame (a view's layer is drawn with
// its view by drawViewInContext).
void drawLayer(cairo_t* cr, const CALayer& layer);
}  // namespace drawing_internal

namespace drawing_internal {
// Where content of size `content` goes in bounds for a content mode.
CGRect contentModeRect(CGSize content, CGRect bounds, long contentMode);
}  // namespace drawing_internal
