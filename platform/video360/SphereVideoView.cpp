/*
 * Turns a player item's frames into pictures set as the layer's contents. The display link calls
 * drawIfNeeded, which pulls a new frame through the item's output or, without one, compares the
 * present settings with those of the last picture. Both ways end in draw, which lays out the eyes
 * and hands them to the renderer. Setting an angle or a mode only stores it, and the picture
 * catches up at a later refresh. The view has to be owned by a shared_ptr, because the link
 * reaches it through weak_from_this.
 */
#include "platform/video360/SphereVideoView.h"

#include "platform/dispatch/NSRunLoop.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/AVPlayerItemVideoOutput.h"
#include "platform/quartz/CADisplayLink.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"
#include "platform/video360/DeviceAttitude.h"
#include "platform/video360/SphereRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

double clampPitch(double pitch) { return std::clamp(pitch, -90.0, 90.0); }

// Where each eye of a stereo source finds its picture.
SphereFrameRect sourceRect(SphereStereoSource source, bool rightEye) {
    switch (source) {
    case SphereStereoSource::OverUnder: return {0, rightEye ? 0.5f : 0.f, 1, 0.5f};
    case SphereStereoSource::SideBySide: return {rightEye ? 0.5f : 0.f, 0, 0.5f, 1};
    case SphereStereoSource::Mono: break;
    }
    // Mono, like a value outside the enum, gets the default rectangle, which is the whole frame.
    return {};
}

}  // namespace

SphereVideoView::SphereVideoView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::blackColor());  // before the first frame
}

SphereVideoView::~SphereVideoView() {
    // The output is detached as well, because the item may outlive the view and would go on
    // holding it.
    if (displayLink_) displayLink_->invalidate();
    detachOutput();
}

void SphereVideoView::setFieldOfView(double degrees) { fieldOfView_ = std::clamp(degrees, 10.0, 150.0); }

void SphereVideoView::setPanning(SphereOrientation panning) {
    panning.pitch = clampPitch(panning.pitch);
    panning_ = panning;
}

SphereOrientation SphereVideoView::orientation() const {
    if (!followsAttitude_) return panning_;
    const SphereOrientation& attitude = DeviceAttitude::shared().attitude();
    // The sum is clamped again, since two pitches in range can add up to one that is not: 60
    // panned plus 50 from the device gives 90, not 110. Yaw and roll are added without a limit.
    return {panning_.yaw + attitude.yaw, clampPitch(panning_.pitch + attitude.pitch), panning_.roll + attitude.roll};
}

void SphereVideoView::setDrawingPaused(bool paused) {
    drawingPaused_ = paused;
    if (displayLink_) displayLink_->setPaused(paused);
}

void SphereVideoView::detachOutput() {
    // The item is held weakly, so it may be gone already; then there is nothing to take the output
    // from and only the references are dropped.
    if (auto item = item_.lock(); item && output_) item->removeOutput(output_);
    item_.reset();
    output_.reset();
}

void SphereVideoView::drawFramesOfItem(const std::shared_ptr<AVPlayerItem>& item) {
    // Passing the item already being drawn keeps its output and the picture on screen.
    if (item && item == item_.lock()) return;
    detachOutput();
    layer()->setContents(nullptr);
    hasPicture_ = false;
    if (!item) return;
    output_ = AVPlayerItemVideoOutput::initWithPixelBufferAttributes(Value());
    if (!output_) return;
    item->addOutput(output_);
    item_ = item;
    startDisplayLink();
}

void SphereVideoView::startDisplayLink() {
    if (displayLink_) return;
    // A weak reference keeps the link's callback from holding the view alive; once the view is
    // gone the callback does nothing.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    displayLink_ = CADisplayLink::displayLinkWithTarget([weak](CADisplayLink&) {
        if (auto self = std::static_pointer_cast<SphereVideoView>(weak.lock())) self->drawIfNeeded();
    });
    // The view may have been paused before the link existed, so the stored flag is applied here.
    displayLink_->setPaused(drawingPaused_);
    displayLink_->addToRunLoopForMode(NSRunLoop::mainRunLoop(), NSRunLoopCommonModes);
}

SphereVideoView::Shown SphereVideoView::wanted() const {
    const CGFloat scale = UIScreen::mainScreen()->scale();
    const CGSize size = bounds().size;
    Shown shown;
    shown.orientation = orientation();
    shown.fieldOfView = fieldOfView_;
    shown.twoEyes = twoEyes_;
    shown.source = stereoSource_;
    shown.aspect = pictureAspect_;
    // Rounded up so that a fraction of a pixel is still covered: 33.4 points at scale 2 give 67
    // pixels.
    shown.width = static_cast<int>(std::ceil(size.width * scale));
    shown.height = static_cast<int>(std::ceil(size.height * scale));
    return shown;
}

CVPixelBufferRef SphereVideoView::takeNewFrame() {
    auto item = item_.lock();
    // A null result means "no new frame" to drawIfNeeded, whether the item is gone, not ready or
    // merely has nothing new for this time.
    if (!item || !output_ || item->status() != AVPlayerItemStatusReadyToPlay) return nullptr;
    const CMTime now = item->currentTime();
    if (!output_->hasNewPixelBufferForItemTime(now)) return nullptr;
    return output_->copyPixelBufferForItemTimeItemTimeForDisplay(now, nullptr);
}

bool SphereVideoView::drawIfNeeded() {
    if (!window()) return false;  // nobody sees it
    // A new frame is drawn without comparing settings, since its content differs even when the
    // view has not moved.
    if (CVPixelBufferRef frame = takeNewFrame()) return drawFrame(frame);
    if (!renderer_ || !renderer_->hasFrame()) return false;
    const Shown shown = wanted();
    // Without a picture there is nothing valid in drawn_ to compare with, so hasPicture_ is tested
    // first.
    if (hasPicture_ && shown == drawn_) return false;
    return draw(shown);
}

bool SphereVideoView::drawFrame(const CVPixelBufferRef& frame) {
    // The renderer is made on the first frame and attempted only once; after a failure later
    // frames return false at once instead of trying at each refresh.
    if (!renderer_ && !rendererFailed_) {
        renderer_ = SphereRenderer::make();
        rendererFailed_ = !renderer_;  // no GLES here: the picture stays black
    }
    if (!renderer_ || !renderer_->setFrame(frame)) return false;
    return draw(wanted());
}

bool SphereVideoView::draw(const Shown& shown) {
    // Needs a renderer, which both callers have checked. A view with empty bounds draws nothing
    // and keeps its last state.
    if (shown.width <= 0 || shown.height <= 0) return false;
    // The picture's area: the aspect fitted in the middle.
    int areaWidth = shown.width, areaHeight = shown.height;
    // Only one side shrinks. With aspect 2, a 1000 x 1000 view is not wider than 2000, so the
    // height becomes 500 and the picture starts at top 250. The minimum of 1 keeps the division
    // for the eye's aspect valid.
    if (shown.aspect > 0) {
        if (shown.width > shown.height * shown.aspect)
            areaWidth = std::max(1, static_cast<int>(std::lround(shown.height * shown.aspect)));
        else areaHeight = std::max(1, static_cast<int>(std::lround(shown.width / shown.aspect)));
    }
    const int left = (shown.width - areaWidth) / 2, top = (shown.height - areaHeight) / 2;
    const int eyes = shown.twoEyes ? 2 : 1;
    std::vector<SphereEyeView> views;
    for (int i = 0; i < eyes; ++i) {
        SphereEyeView view;
        // Both edges come from the same formula, so the eyes meet without a gap at odd widths:
        // 1001 pixels split into 0 to 500 and 500 to 1001.
        const int x0 = areaWidth * i / eyes, x1 = areaWidth * (i + 1) / eyes;
        view.x = left + x0;
        view.y = top;
        view.width = x1 - x0;
        view.height = areaHeight;
        view.eye.orientation = shown.orientation;
        view.eye.fieldOfView = shown.fieldOfView;
        view.eye.aspect = static_cast<double>(view.width) / areaHeight;
        view.eye.offset = eyes == 2 ? (i == 0 ? -kEyeSeparation / 2 : kEyeSeparation / 2) : 0;
        view.source = sourceRect(shown.source, i == 1);
        views.push_back(view);
    }
    std::vector<std::uint32_t> argb;
    // On failure drawn_ stays as it was, so a change of settings is still seen as one at the next
    // refresh.
    if (!renderer_->draw(shown.width, shown.height, views, argb)) return false;
    layer()->setContents(
        std::make_shared<UIImage>(shown.width, shown.height, std::move(argb), UIScreen::mainScreen()->scale()));
    drawn_ = shown;
    hasPicture_ = true;
    ++picturesDrawn_;
    return true;
}

void SphereVideoView::panBy(CGPoint points) {
    const CGFloat height = bounds().size.height;
    if (height <= 0) return;
    // The picture follows the finger: a drag over the view's height turns
    // it by the field of view.
    const double degreesPerPoint = fieldOfView_ / height;
    // With a field of view of 75 degrees and a height of 300 points, a 40 point drag turns the
    // view by 10 degrees. Going through setPanning keeps the pitch in range.
    SphereOrientation turned = panning_;
    turned.yaw += points.x * degreesPerPoint;
    turned.pitch += points.y * degreesPerPoint;
    setPanning(turned);
}

void SphereVideoView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    // Decided when touches begin and kept for the moves that follow, so switching pansByTouch_
    // during a drag does not change who handles it.
    touchPanning_ = pansByTouch_ && !touches.empty();
    if (!touchPanning_) UIView::touchesBegan(touches, event);
}

void SphereVideoView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    if (!touchPanning_ || touches.empty()) {
        UIView::touchesMoved(touches, event);
        return;
    }
    const auto self = sharedAs<UIView>();
    const CGPoint now = touches.front()->locationInView(self);
    const CGPoint before = touches.front()->previousLocationInView(self);
    panBy({now.x - before.x, now.y - before.y});
}

void SphereVideoView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    if (!touchPanning_) UIView::touchesEnded(touches, event);
    touchPanning_ = false;
}

void SphereVideoView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (!touchPanning_) UIView::touchesCancelled(touches, event);
    touchPanning_ = false;
}
