/*
 * Turns the current source's status into flag bits and posts a notification when they differ from
 * the flags last seen. Queries ask the source afresh and leave the last seen flags alone;
 * statusMayHaveChanged() is where those are compared and replaced, whether a source, a new
 * installation or the timer calls it. One mutex guards the source and the last seen flags. It is
 * not recursive and statusSource() takes it, so the flags have to be read before locking.
 */
#include "platform/net/SCNetworkReachability.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSNotificationCenter.h"

#include <mutex>
#include <optional>

namespace {

struct ReachabilityState {
    std::mutex mutex;
    std::shared_ptr<NetworkStatusSource> source;
    // The flags last seen (std::nullopt: unreadable), once anything was seen.
    std::optional<std::optional<SCNetworkReachabilityFlags>> lastSeen;
    std::shared_ptr<NSTimer> notifier;  // main thread only
};

// Never destroyed: a notifier tick may come while the process exits.
ReachabilityState& state() {
    static auto* s = new ReachabilityState;
    return *s;
}

std::optional<SCNetworkReachabilityFlags> readFlags() {
    const NetworkStatus status = NetworkReachability::statusSource()->currentStatus();
    if (!status.readable) return std::nullopt;
    return NetworkReachability::flagsForStatus(status);
}

}  // namespace

// The last seen flags are filled in only when nothing was seen yet; otherwise the look below would
// merely record the new source's flags and post nothing. Going from Wi-Fi (flags 2) to no network
// then posts 0.
void NetworkReachability::setStatusSource(std::shared_ptr<NetworkStatusSource> source) {
    // What the old source said is what the new one is compared with.
    const auto before = readFlags();
    {
        std::lock_guard lock(state().mutex);
        if (!state().lastSeen) state().lastSeen = before;
        state().source = std::move(source);
    }
    statusMayHaveChanged();
}

std::shared_ptr<NetworkStatusSource> NetworkReachability::statusSource() {
    std::lock_guard lock(state().mutex);
    // Created on demand, which is also how a null source turns back into the machine's interfaces.
    if (!state().source) state().source = std::make_shared<InterfaceNetworkStatusSource>();
    return state().source;
}

// Wi-Fi gives 1 << 1 = 2, cellular 2 | 1 << 18 = 262146. The cellular bit is not set without the
// reachable one.
SCNetworkReachabilityFlags NetworkReachability::flagsForStatus(const NetworkStatus& status) {
    if (!status.readable || !status.reachable) return 0;
    SCNetworkReachabilityFlags flags = kSCNetworkReachabilityFlagsReachable;
    if (status.viaWWAN) flags |= kSCNetworkReachabilityFlagsIsWWAN;
    return flags;
}

bool NetworkReachability::getFlags(SCNetworkReachabilityFlags* flags) {
    const auto read = readFlags();
    // Unreadable flags are stored as 0, so only the return value tells them from no network.
    if (flags) *flags = read.value_or(0);
    return read.has_value();
}

bool NetworkReachability::isReachable() {
    SCNetworkReachabilityFlags flags = 0;
    return getFlags(&flags) && (flags & kSCNetworkReachabilityFlagsReachable);
}

bool NetworkReachability::isReachableViaWiFi() {
    SCNetworkReachabilityFlags flags = 0;
    // Anything reachable that is not cellular passes, a wired interface included.
    return getFlags(&flags) && (flags & kSCNetworkReachabilityFlagsReachable) &&
           !(flags & kSCNetworkReachabilityFlagsIsWWAN);
}

bool NetworkReachability::isReachableViaWWAN() {
    SCNetworkReachabilityFlags flags = 0;
    return getFlags(&flags) && (flags & kSCNetworkReachabilityFlagsReachable) &&
           (flags & kSCNetworkReachabilityFlagsIsWWAN);
}

void NetworkReachability::statusMayHaveChanged() {
    const auto flags = readFlags();
    {
        std::lock_guard lock(state().mutex);
        // The first look has nothing to compare with and posts nothing. Unreadable and 0 compare
        // as different, though both are posted as 0.
        const bool changed = state().lastSeen.has_value() && *state().lastSeen != flags;
        state().lastSeen = flags;
        if (!changed) return;
    }
    Value userInfo = Value::dict({{"flags", static_cast<long long>(flags.value_or(0))}});
    dispatch_async(dispatch_get_main_queue(), [userInfo] {
        NSNotificationCenter::defaultCenter()->postNotificationName(kNetworkReachabilityChangedNotification,
                                                                    static_cast<const void*>(nullptr), userInfo);
    });
}

void NetworkReachability::startNotifier() {
    if (state().notifier) return;
    // If flags were seen before, a change since then is posted here.
    statusMayHaveChanged();  // the state to compare later looks with
    state().notifier = NSTimer::scheduledTimerWithTimeInterval(
        kNotifierInterval, [] { statusMayHaveChanged(); }, true);
}

void NetworkReachability::stopNotifier() {
    if (!state().notifier) return;
    state().notifier->invalidate();
    // Dropping the timer lets startNotifier() make a new one; the last seen flags stay for it to
    // compare with.
    state().notifier.reset();
}
