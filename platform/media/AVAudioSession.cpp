/*
 * Records category and activation requests in one shared object, with a mutex around each access
 * to its state. Every request succeeds and clears the caller's error.
 */
#include "platform/media/AVAudioSession.h"

AVAudioSession& AVAudioSession::sharedInstance() {
    static AVAudioSession session;
    return session;
}

bool AVAudioSession::setCategoryError(std::string category, std::shared_ptr<NSError>* error) {
    if (error) *error = nullptr;
    std::lock_guard lock(mutex_);
    category_ = std::move(category);
    return true;
}

bool AVAudioSession::setActiveError(bool active, std::shared_ptr<NSError>* error) {
    // No lock is taken here: the mutex is not recursive, and the called method locks it.
    return setActiveWithOptionsError(active, 0, error);
}

bool AVAudioSession::setActiveWithOptionsError(bool active, AVAudioSessionSetActiveOptions options,
                                               std::shared_ptr<NSError>* error) {
    if (error) *error = nullptr;
    std::lock_guard lock(mutex_);
    // Only a change from inactive to active counts: true, true, false, true adds 2.
    if (active && !active_) ++activations_;
    // Activating leaves the flag alone, so it keeps describing the latest deactivation.
    if (!active)
        lastDeactivationNotifiedOthers_ = (options & AVAudioSessionSetActiveOptionNotifyOthersOnDeactivation) != 0;
    active_ = active;
    return true;
}

bool AVAudioSession::lastDeactivationNotifiedOthers() const {
    std::lock_guard lock(mutex_);
    return lastDeactivationNotifiedOthers_;
}

std::string AVAudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

bool AVAudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

int AVAudioSession::activationCount() const {
    std::lock_guard lock(mutex_);
    return activations_;
}

void AVAudioSession::reset() {
    // These values repeat the member initialisers in the class and must change together with them.
    std::lock_guard lock(mutex_);
    category_ = AVAudioSessionCategorySoloAmbient;
    active_ = false;
    activations_ = 0;
    lastDeactivationNotifiedOthers_ = false;
}
