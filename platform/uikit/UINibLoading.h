// Nibs: layout files a bundle ships ("name.nib"), loaded into views.
//
// A nib here is a keyed archive (KeyedArchive.h) whose root is the array of
// its top-level objects, each a view in its encoded form:
//
//   "$class"            "UIView", "UIImageView" or "UILabel"
//   "frame"             [x, y, width, height] in points, each within 10^9 of
//                       0 and the size not negative (absent: all 0)
//   "backgroundColor"   [red, green, blue, alpha], each 0 to 1 (absent: none)
//   "autoresizingMask"  the UIViewAutoresizing bits (absent: 0)
//   "hidden"            true or false (absent: false)
//   "subviews"          an array of views in this same form, back to front
//   UIImageView only:
//   "image"             the name of an image of the main bundle (imageNamed);
//                       one the bundle lacks leaves the view without image
//   UILabel only:
//   "text"              the label's text
//   "textColor"         as backgroundColor (absent: black)
//   "fontSize"          the system font's size in points (absent: 17)
//   "textAlignment"     0 left, 1 centre, 2 right (absent: 0)
//
// Nothing in these nibs connects to an owner, so loading takes neither the
// owner nor the options the device's loader takes. A nib is outside data:
// anything that is not this form is refused as a whole with the reason,
// never half loaded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class NSBundle;
class UIView;

// The nib's top-level views, in order; none, and the reason in error, when
// the bundle has no such nib or it is not a nib of this form.
std::vector<std::shared_ptr<UIView>> loadNibNamed(const NSBundle& bundle, std::string_view name,
                                                  std::string* error = nullptr);
// The same for the bytes of the nib of that name.
std::vector<std::shared_ptr<UIView>> loadNibWithData(std::string_view bytes, std::string_view name,
                                                     std::string* error = nullptr);
