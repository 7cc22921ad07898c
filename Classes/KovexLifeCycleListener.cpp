/*
 * Connects a listener object to the application's lifecycle: a table pairs each notification name
 * with the virtual method that answers it, and one loop registers them all with the default
 * notification centre.
 */
#include "Classes/KovexLifeCycleListener.h"

#include <utility>

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"

void KovexRegisterLifeCycleListener(const std::shared_ptr<KovexLifeCycleListener>& listener)
{
    if (!listener)
        return;
    using Method = void (KovexLifeCycleListener::*)(const NSNotification&);
    // The pointers name virtual methods of the base, so a call through one reaches the listener's
    // override.
    const std::pair<const char*, Method> names[] = {
        {UIApplicationDidFinishLaunchingNotification, &KovexLifeCycleListener::didFinishLaunching},
        {UIApplicationDidBecomeActiveNotification, &KovexLifeCycleListener::didBecomeActive},
        {UIApplicationWillResignActiveNotification, &KovexLifeCycleListener::willResignActive},
        {UIApplicationDidEnterBackgroundNotification, &KovexLifeCycleListener::didEnterBackground},
        {UIApplicationWillEnterForegroundNotification, &KovexLifeCycleListener::willEnterForeground},
        {UIApplicationWillTerminateNotification, &KovexLifeCycleListener::willTerminate},
    };
    for (const auto& [name, method] : names)
        NSNotificationCenter::defaultCenter()->addObserver(listener, method, name, nullptr);
}
