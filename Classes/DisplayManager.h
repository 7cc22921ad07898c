// The screens the engine renders to: one DisplayConnection per UIScreen,
// with its window, the view rendered into and the rendering-surface record,
// and the one DisplayManager that keeps them, follows screens coming and
// going and runs the frame's start, end and present over all of them. The
// main display (the device's own screen) renders every frame; an external
// one gets its window, view and surface when the engine first asks for its
// resolution. Main thread only.
#pragma once

#include "Classes/KovexDisplaySurface.h"
#include "Classes/KovexDisplaySurfaceMTL.h"
#include "platform/uikit/Geometry.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class NSNotificationCenter;
class UIScreen;
class UIView;
class UIWindow;
struct NSNotification;

class DisplayConnection
{
public:
    // The screen takes its preferred mode and overscan compensation 2.
    explicit DisplayConnection(std::shared_ptr<UIScreen> screen);
    // Releases the surface's buffers, then its context and layer.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    void createWithWindowAndView(std::shared_ptr<UIWindow> window, std::shared_ptr<UIView> view);
    // Only while no view exists: a window on the screen and a rendering view
    // (or a plain one) filling it, shown at once when asked.
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    // Makes the surface record: with OpenGL ES a context in the master
    // context's group, with Metal the selected device's queue (the main
    // display's is the one the frames' command buffers come from).
    void initRendering();
    // Brings the surface to the values and the view's drawable size.
    void recreateSurface(RenderingSurfaceParams params);
    // Prepares and shows the surface, then applies a requested resolution.
    void present();
    // Applied after the next present; only the last request counts.
    void requestRenderingResolution(CGSize size);

    const std::shared_ptr<UIScreen>& screen() const { return screen_; }
    const std::shared_ptr<UIWindow>& window() const { return window_; }
    const std::shared_ptr<UIView>& view() const { return view_; }
    CGSize screenSize() const { return screenSize_; }
    CGSize requestedRenderingSize() const { return requestedRenderingSize_; }
    KovexDisplaySurfaceBase* surface() const;
    KovexDisplaySurfaceGLES* surfaceGLES() const;
    KovexDisplaySurfaceMTL* surfaceMTL() const { return surfaceMTL_.get(); }
    void beginFrame();
    void endFrame();

private:
    std::shared_ptr<UIScreen> screen_;
    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<UIView> view_;
    CGSize screenSize_{};
    CGSize requestedRenderingSize_{-1, -1};
    bool needRecreateSurface_ = false;
    std::unique_ptr<KovexDisplaySurfaceGLES> surface_;
    std::unique_ptr<KovexDisplaySurfaceMTL> surfaceMTL_;
};

class DisplayManager
{
public:
    static void Initialize();
    static DisplayManager& Instance();
    // Drops the instance and its connections (tests launch several times).
    static void Reset();

    DisplayManager();
    ~DisplayManager();
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    void registerScreen(const std::shared_ptr<UIScreen>& screen);
    bool displayAvailable(const UIScreen* screen) const;
    DisplayConnection* display(const UIScreen* screen) const;
    std::size_t displayCount() const { return connections_.size(); }
    DisplayConnection* mainDisplay() const { return mainDisplay_; }
    // The connections that have a surface, in the order screens came.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const;
    void startFrameRendering();
    void endFrameRendering();
    void present();
    void screenDidConnect(const NSNotification& notification);
    void screenDidDisconnect(const NSNotification& notification);
    // The engine and its scripts learn of the connected screens.
    void updateDisplayListInKovex();

private:
    std::vector<std::pair<std::shared_ptr<UIScreen>, std::unique_ptr<DisplayConnection>>> connections_;
    DisplayConnection* mainDisplay_ = nullptr;
    // Kept: the manager may outlive the process's default center.
    std::shared_ptr<NSNotificationCenter> center_;
};

// The shell side of the engine's display queries.
int KovexDisplayCount();
bool KovexDisplayAvailable(const UIScreen* screen);
void KovexEnsureDisplaySurface(DisplayConnection& connection);
void KovexDisplaySystemResolution(const UIScreen* screen, int* width, int* height);
void KovexDisplayRenderingResolution(const UIScreen* screen, int* width, int* height);
std::shared_ptr<EAGLContext> KovexGetMainDisplayEAGLContext();
void KovexStartDisplayFrameRendering();
// nativeScale, 1 when it is not a number.
float KovexScreenScale(const UIScreen& screen);
// The context every display's context shares its objects with.
std::shared_ptr<EAGLContext> KovexGetMasterEAGLContext();
void KovexInitMainDisplayRendering();
