// What a render plugin hears from the shell: the main display's surface
// once graphics are up, the main surface's re-creations (it may change the
// values first) and every presented frame after its resolve.
#pragma once

struct KovexDisplaySurfaceBase;
struct RenderingSurfaceParams;

class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate() = default;
    virtual void mainDisplayInited(KovexDisplaySurfaceBase* surface) { mainDisplaySurface_ = surface; }
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}
    KovexDisplaySurfaceBase* mainDisplaySurface() const { return mainDisplaySurface_; }

private:
    KovexDisplaySurfaceBase* mainDisplaySurface_ = nullptr;
};
