// What a render plugin hears from the shell: the main display's surface
// once graphics are up, the main surface's re-creations (it may change the
// values first) and every presented frame after its resolve. Once it has
// the main display it hears the application's lifecycle too.
#pragma once

#include <memory>
#include <vector>

#include "Classes/KovexLifeCycleListener.h"

struct KovexDisplaySurfaceBase;
struct RenderingSurfaceParams;

class RenderPluginDelegate : public KovexLifeCycleListener, public std::enable_shared_from_this<RenderPluginDelegate>
{
public:
    // Keeps the surface and registers the delegate (when it is held by a
    // shared pointer, as setRenderDelegate holds it) as lifecycle listener.
    virtual void mainDisplayInited(KovexDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* /*params*/) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}
    KovexDisplaySurfaceBase* mainDisplaySurface() const { return mainDisplaySurface_; }

private:
    KovexDisplaySurfaceBase* mainDisplaySurface_ = nullptr;
};

// Hands every callback on to the delegates of its array, in their order.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    const std::vector<std::shared_ptr<RenderPluginDelegate>>& delegateArray() const { return delegateArray_; }
    void setDelegateArray(std::vector<std::shared_ptr<RenderPluginDelegate>> delegates)
    {
        delegateArray_ = std::move(delegates);
    }

    void mainDisplayInited(KovexDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const NSNotification& notification) override;
    void willResignActive(const NSNotification& notification) override;
    void didEnterBackground(const NSNotification& notification) override;
    void willEnterForeground(const NSNotification& notification) override;
    void willTerminate(const NSNotification& notification) override;

private:
    template <typename Call>
    void eachDelegate(Call call) const;

    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray_;
};
