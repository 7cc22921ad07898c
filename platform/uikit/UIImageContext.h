// Image contexts: UIGraphicsBeginImageContextWithOptions and its friends,
// a stack of bitmap contexts on the calling thread. Drawing calls
// (DrawingContext.h, UIImage::drawInRect, a view's drawRect) go to the top
// of the stack.
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>

class UIImage;
class CGContext;
using CGContextRef = CGContext*;

// scale 0 means the main screen's scale. A size with no pixels makes no
// context (reported), as the device refused one.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
void UIGraphicsBeginImageContext(CGSize size);  // scale 1
// The image drawn so far in the top image context; null without one.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// The context drawing goes to: the top of the stack, or null.
CGContextRef UIGraphicsGetCurrentContext();
// Makes another context current for a while (drawRect of views uses it).
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();
