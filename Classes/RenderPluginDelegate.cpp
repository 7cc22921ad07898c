/*
 * Tells render plugins about the main display. RenderPluginDelegate keeps the surface and signs up
 * for lifecycle notifications; RenderPluginArrayDelegate is itself such a delegate and passes each
 * call overridden here to its array through eachDelegate().
 */
#include "Classes/RenderPluginDelegate.h"

void RenderPluginDelegate::mainDisplayInited(KovexDisplaySurfaceBase* surface)
{
    mainDisplaySurface_ = surface;
    // lock() gives null when no shared pointer owns the delegate, and the registration ignores
    // null, so such a delegate keeps the surface but is not registered.
    KovexRegisterLifeCycleListener(weak_from_this().lock());
}

// Empty entries are skipped. Since the loop walks a copy, a delegate removed during a call still
// hears that call, and one added hears the next.
template <typename Call>
void RenderPluginArrayDelegate::eachDelegate(Call call) const
{
    // A copy: a delegate may change the array while it hears a call.
    const std::vector<std::shared_ptr<RenderPluginDelegate>> delegates = delegateArray_;
    for (const std::shared_ptr<RenderPluginDelegate>& delegate : delegates)
        if (delegate)
            call(*delegate);
}

void RenderPluginArrayDelegate::mainDisplayInited(KovexDisplaySurfaceBase* surface)
{
    // Registers the array itself, which is how the lifecycle methods below come to be called.
    RenderPluginDelegate::mainDisplayInited(surface);
    eachDelegate([surface](RenderPluginDelegate& delegate) { delegate.mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // All delegates get the same pointer, so a later one sees the values an earlier one changed.
    eachDelegate([params](RenderPluginDelegate& delegate) { delegate.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    eachDelegate([](RenderPluginDelegate& delegate) { delegate.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    eachDelegate([](RenderPluginDelegate& delegate) { delegate.onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive(const NSNotification& notification)
{
    eachDelegate([&notification](RenderPluginDelegate& delegate) { delegate.didBecomeActive(notification); });
}

void RenderPluginArrayDelegate::willResignActive(const NSNotification& notification)
{
    eachDelegate([&notification](RenderPluginDelegate& delegate) { delegate.willResignActive(notification); });
}

void RenderPluginArrayDelegate::didEnterBackground(const NSNotification& notification)
{
    eachDelegate([&notification](RenderPluginDelegate& delegate) { delegate.didEnterBackground(notification); });
}

void RenderPluginArrayDelegate::willEnterForeground(const NSNotification& notification)
{
    eachDelegate([&notification](RenderPluginDelegate& delegate) { delegate.willEnterForeground(notification); });
}

void RenderPluginArrayDelegate::willTerminate(const NSNotification& notification)
{
    eachDelegate([&notification](RenderPluginDelegate& delegate) { delegate.willTerminate(notification); });
}
