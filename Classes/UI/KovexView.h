// The view the engine draws the main display into. Its layer is the EAGL
// or Metal layer of the rendering API chosen at launch; it keeps the
// drawable's pixel size and the engine's content orientation up to date on
// every layout and rotation, rebuilds the main display's surface when a
// setting or the size changed, and hands every touch to the engine.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class CALayer;
struct KovexDisplaySurfaceBase;
struct RenderingSurfaceParams;

// A view whose layer is of the class InitializeForAPI chose.
class KovexRenderingView : public UIView
{
public:
    using LayerClass = std::shared_ptr<CALayer> (*)();

    // EAGL layers for the OpenGL ES APIs, Metal layers for Metal, none
    // (a plain layer) for anything else. Runs before the first view is made.
    static void InitializeForAPI(int api);
    // A new layer of the chosen class; nullptr when none was chosen.
    static std::shared_ptr<CALayer> layerClass();

    explicit KovexRenderingView(CGRect frame);
};

// Subviews that follow the engine view's bounds (overlays) answer this.
class KovexViewLayoutFollower
{
public:
    virtual ~KovexViewLayoutFollower() = default;
    virtual void onKovexUpdateViewLayout() = 0;
};

class KovexView final : public KovexRenderingView
{
public:
    // The main screen's bounds at its scale.
    static std::shared_ptr<KovexView> initFromMainScreen();
    KovexView(CGRect frame, float scale);
    explicit KovexView(CGRect frame) : KovexView(frame, 1.0f) {}

    // Records the size in points and reports the pixel size; the engine
    // answers the content orientation it settled on.
    void onUpdateSurfaceSize(CGSize size);
    void layoutSubviews() override;
    // Turns the content orientation with the interface (0 from: not given).
    void willRotateToOrientationFromOrientation(int to, int from);
    // Rebuilds after a rotation that changed the size, and draws at once.
    void didRotate();
    // Rebuilds only when the size or a surface setting changed.
    void recreateGLESSurfaceIfNeeded();
    // Whether the surface already has the wanted values; the samples count
    // only where the surface's API multisamples.
    static bool surfaceMatches(const KovexDisplaySurfaceBase& surface, const RenderingSurfaceParams& wanted);
    void recreateGLESSurface();

    // Every phase goes to the engine's touch entry point; never to the
    // next responder.
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

    int contentOrientation() const { return curOrientation_; }
    CGSize surfaceSize() const { return surfaceSize_; }
    bool needsSurfaceRecreation() const { return recreateView_; }

private:
    CGSize surfaceSize_{};
    int curOrientation_ = 0;
    bool recreateView_ = false;
};
