/*
 * Puts the virtual clock in place for the lifetime of one object and passes its steps to the main
 * loop. A refused construction leaves installed_ false, which turns the other calls into reports
 * and keeps the destructor from removing a clock that another object installed.
 */
#include "platform/dispatch/VirtualClock.h"

#include "platform/dispatch/DispatchInternal.h"
#include "platform/dispatch/MainLoop.h"

using dispatch_internal::MainLoop;
using dispatch_internal::reportMisuse;

VirtualClock::VirtualClock() {
    if (!dispatch_internal::isMainThread()) {
        reportMisuse("a VirtualClock must be created on the main thread; the real clock stays");
        return;
    }
    if (DispatchClock::isVirtual()) {
        reportMisuse("a VirtualClock is already installed; this one does nothing");
        return;
    }
    // Start where the real clock stands, so timers already scheduled keep
    // their distance from now.
    DispatchClock::installVirtual(DispatchClock::realNanoseconds());
    installed_ = true;
}

VirtualClock::~VirtualClock() {
    if (!installed_) return;
    // Settling comes first, so work that background blocks send to the main queue still runs; what
    // remains is dropped before the real clock returns.
    MainLoop::shared().settle();
    MainLoop::shared().discardPending();
    DispatchClock::restoreReal();
}

void VirtualClock::advance(NSTimeInterval seconds) {
    if (!installed_) return reportMisuse("advance on a VirtualClock that is not installed");
    MainLoop::shared().advanceVirtual(DispatchClock::toNanoseconds(seconds));
}

void VirtualClock::settle() {
    if (!installed_) return reportMisuse("settle on a VirtualClock that is not installed");
    MainLoop::shared().settle();
}
