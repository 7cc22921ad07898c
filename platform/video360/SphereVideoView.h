// What the two 360-degree video views share: a view that draws the frames
// of a player item on the inside of a sphere (SphereRenderer) into its
// layer's contents, so that a snapshot of the window shows the picture.
//
// The view looks where touch panning turned it, plus the device's attitude
// while it follows the sensors (DeviceAttitude). One eye fills the picture;
// two eyes share it side by side, each moved half the eye separation to its
// side. A stereo source gives each eye its own half of the frame (one eye
// alone sees the left eye's half).
//
// A display link draws at most once a refresh, only in a window, and only
// when a new frame came or what the view shows changed: drawing a snapshot
// draws nothing.
#pragma once

#include "platform/media/CVPixelBuffer.h"
#include "platform/uikit/UIView.h"
#include "platform/video360/SphereCamera.h"

#include <memory>

class AVPlayerItem;
class AVPlayerItemVideoOutput;
class CADisplayLink;
class SphereRenderer;

enum class SphereStereoSource {
    Mono,        // one picture for both eyes
    OverUnder,   // the left eye's picture above the right eye's
    SideBySide,  // the left eye's picture left of the right eye's
};

class SphereVideoView : public UIView {
public:
    static constexpr double kDefaultFieldOfView = 75;
    // Sphere units; the sphere's radius is 10.
    static constexpr double kEyeSeparation = 0.064;

    explicit SphereVideoView(CGRect frame);
    ~SphereVideoView() override;

    // Draws the frames of the item at its current time; null stops drawing
    // and clears the picture.
    void drawFramesOfItem(const std::shared_ptr<AVPlayerItem>& item);

    // Vertical, in degrees; kept between 10 and 150.
    double fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(double degrees);
    // Where touch panning has turned the view (pitch kept within +-90).
    const SphereOrientation& panning() const { return panning_; }
    void setPanning(SphereOrientation panning);
    // Where the view looks: the panning, turned by the attitude while it
    // follows the sensors.
    SphereOrientation orientation() const;
    bool twoEyes() const { return twoEyes_; }
    void setTwoEyes(bool two) { twoEyes_ = two; }
    SphereStereoSource stereoSource() const { return stereoSource_; }
    void setStereoSource(SphereStereoSource source) { stereoSource_ = source; }
    // Width over height of the picture, fitted in the middle of the bounds
    // (black around it); 0 or less fills the bounds.
    double pictureAspect() const { return pictureAspect_; }
    void setPictureAspect(double aspect) { pictureAspect_ = aspect; }
    bool followsAttitude() const { return followsAttitude_; }
    void setFollowsAttitude(bool follows) { followsAttitude_ = follows; }
    bool pansByTouch() const { return pansByTouch_; }
    void setPansByTouch(bool pans) { pansByTouch_ = pans; }
    // A paused view draws nothing until it resumes.
    bool isDrawingPaused() const { return drawingPaused_; }
    void setDrawingPaused(bool paused);

    // Takes the item's frame at its time if it is new, and draws when it
    // is or when what the view shows changed; true when it drew. Each
    // refresh of the display link calls it.
    bool drawIfNeeded();
    // Draws the frame now, as drawIfNeeded does with a new one; false when
    // nothing could be drawn (no GLES, a frame that cannot be uploaded).
    bool drawFrame(const CVPixelBufferRef& frame);
    unsigned long picturesDrawn() const { return picturesDrawn_; }

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

private:
    // What a picture was drawn with; a change draws again.
    struct Shown {
        SphereOrientation orientation;
        double fieldOfView = 0;
        bool twoEyes = false;
        SphereStereoSource source = SphereStereoSource::Mono;
        double aspect = 0;
        int width = 0, height = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown wanted() const;
    CVPixelBufferRef takeNewFrame();
    bool draw(const Shown& shown);
    void detachOutput();
    void startDisplayLink();
    void panBy(CGPoint points);

    std::weak_ptr<AVPlayerItem> item_;
    std::shared_ptr<AVPlayerItemVideoOutput> output_;
    std::shared_ptr<CADisplayLink> displayLink_;
    std::unique_ptr<SphereRenderer> renderer_;
    bool rendererFailed_ = false;
    Shown drawn_;
    bool hasPicture_ = false;
    unsigned long picturesDrawn_ = 0;

    double fieldOfView_ = kDefaultFieldOfView;
    SphereOrientation panning_;
    bool twoEyes_ = false;
    SphereStereoSource stereoSource_ = SphereStereoSource::Mono;
    double pictureAspect_ = 0;
    bool followsAttitude_ = true;
    bool pansByTouch_ = true;
    bool drawingPaused_ = false;
    bool touchPanning_ = false;
};
