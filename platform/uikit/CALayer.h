// CALayer: the drawn side of a view (corner radius, clipping, border,
// background, contents image, opacity, transform, extra sublayers) and the
// record of its animations by key.
//
// A view's own layer holds the view's geometry: the view's frame, bounds,
// center and transform read and write the layer's bounds, position and
// transform (anchor point in the middle), so changing either keeps both
// true. A view's layer has its subviews' layers among its sublayers, kept in
// step by the view; the layer draws its sublayers in that one order, over
// its own content, so a layer added after a subview lies over that subview.
#pragma once

#include "platform/uikit/CALayerAnimation.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class UIColor;
class UIImage;
class UIView;
class CGContext;
using CGColorRef = std::shared_ptr<UIColor>;

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    friend bool operator==(const CATransform3D&, const CATransform3D&) = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
CATransform3D CATransform3DScale(CATransform3D t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DTranslate(CATransform3D t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DRotate(CATransform3D t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// a then b.
CATransform3D CATransform3DConcat(CATransform3D a, CATransform3D b);
bool CATransform3DIsIdentity(CATransform3D t);
bool CATransform3DEqualToTransform(CATransform3D a, CATransform3D b);
CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform t);
// The 2D part (what drawing uses); depth is dropped.
CGAffineTransform CATransform3DGetAffineTransform(CATransform3D t);

inline constexpr const char* kCAGravityResize = "resize";
inline constexpr const char* kCAGravityResizeAspect = "resizeAspect";
inline constexpr const char* kCAGravityResizeAspectFill = "resizeAspectFill";
inline constexpr const char* kCAGravityCenter = "center";

class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    CALayer();
    virtual ~CALayer();
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;
    static std::shared_ptr<CALayer> layer();

    // Geometry.
    CGRect bounds() const { return bounds_; }
    void setBounds(CGRect bounds);
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);
    CGPoint anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(CGPoint anchor);
    // The bounding box of the transformed bounds, placed by position and
    // anchor point. Setting it with a transform that is not the identity
    // keeps the transform and sets position and bounds size from frame.
    CGRect frame() const;
    void setFrame(CGRect frame);
    CATransform3D transform() const { return transform_; }
    void setTransform(CATransform3D transform);
    CGAffineTransform affineTransform() const;
    void setAffineTransform(CGAffineTransform transform);
    CGFloat zPosition() const { return zPosition_; }
    void setZPosition(CGFloat z) { zPosition_ = z; }

    // Look.
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) { cornerRadius_ = radius; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width) { borderWidth_ = width; }
    // Black by default, as on the device.
    const CGColorRef& borderColor() const { return borderColor_; }
    void setBorderColor(CGColorRef color) { borderColor_ = std::move(color); }
    const CGColorRef& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(CGColorRef color) { backgroundColor_ = std::move(color); }
    float opacity() const { return opacity_; }
    void setOpacity(float opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // A layer that makes its picture itself (a rendering surface's) answers it here.
    virtual const std::shared_ptr<UIImage>& contents() const { return contents_; }
    void setContents(std::shared_ptr<UIImage> image) { contents_ = std::move(image); }
    const std::string& contentsGravity() const { return contentsGravity_; }
    void setContentsGravity(std::string gravity) { contentsGravity_ = std::move(gravity); }
    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat scale) { contentsScale_ = scale; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Shadow: recorded, not drawn.
    const CGColorRef& shadowColor() const { return shadowColor_; }
    void setShadowColor(CGColorRef color) { shadowColor_ = std::move(color); }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset) { shadowOffset_ = offset; }
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity) { shadowOpacity_ = opacity; }
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius) { shadowRadius_ = radius; }

    // Tree of layers; a view's subviews' layers are in it too (their
    // delegate() is the subview).
    std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling);
    void insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling);
    void removeFromSuperlayer();

    // The view whose layer this is; null for a plain layer.
    std::shared_ptr<UIView> delegate() const;

    // Animations by key. Adding under a key already used replaces that one;
    // an empty key adds an animation that no key finds.
    void addAnimationForKey(const std::shared_ptr<CAAnimation>& animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    void setNeedsDisplay() {}
    // Draws the layer (and, for a view's layer, the view with its subviews)
    // into the context at the context's origin.
    void renderInContext(CGContext* context);

private:
    friend class UIView;
    void boundsSizeChanged(CGSize oldSize);

    CGRect bounds_{};
    CGPoint position_{};
    CGPoint anchorPoint_{0.5, 0.5};
    CATransform3D transform_{};
    CGFloat zPosition_ = 0;
    CGFloat cornerRadius_ = 0;
    bool masksToBounds_ = false;
    CGFloat borderWidth_ = 0;
    CGColorRef borderColor_;
    CGColorRef backgroundColor_;
    float opacity_ = 1;
    bool hidden_ = false;
    std::shared_ptr<UIImage> contents_;
    std::string contentsGravity_ = kCAGravityResize;
    CGFloat contentsScale_ = 1;
    std::string name_;
    CGColorRef shadowColor_;
    CGSize shadowOffset_{0, -3};
    float shadowOpacity_ = 0;
    CGFloat shadowRadius_ = 3;
    std::weak_ptr<CALayer> superlayer_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    UIView* view_ = nullptr;  // the owning view; cleared when it goes
    std::vector<std::pair<std::string, std::shared_ptr<CAAnimation>>> animations_;
};
