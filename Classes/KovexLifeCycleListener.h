// Hears the application's lifecycle notifications: launch, becoming active,
// resigning, going to the background, coming back and terminating. A
// listener overrides the ones it answers; the others do nothing.
#pragma once

#include <memory>

struct NSNotification;

class KovexLifeCycleListener
{
public:
    virtual ~KovexLifeCycleListener() = default;
    virtual void didFinishLaunching(const NSNotification&) {}
    virtual void didBecomeActive(const NSNotification&) {}
    virtual void willResignActive(const NSNotification&) {}
    virtual void didEnterBackground(const NSNotification&) {}
    virtual void willEnterForeground(const NSNotification&) {}
    virtual void willTerminate(const NSNotification&) {}
};

// Adds the listener, held weakly, as observer of the six lifecycle
// notifications from any sender: a listener that is gone hears nothing.
void KovexRegisterLifeCycleListener(const std::shared_ptr<KovexLifeCycleListener>& listener);
