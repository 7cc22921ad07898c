// AVAudioSession: the application's audio session. There is no audio
// route here; the session records what the application asked of it
// (category, activation) so that tests can see it.
#pragma once

#include "platform/foundation/NSError.h"

#include <memory>
#include <mutex>
#include <string>

inline constexpr const char* AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
// The option of setActive: a deactivation tells the other audio sessions
// they may resume.
using AVAudioSessionSetActiveOptions = unsigned;
inline constexpr AVAudioSessionSetActiveOptions AVAudioSessionSetActiveOptionNotifyOthersOnDeactivation = 1;
// Posted when the route changes; never posted here, there is one route.
inline constexpr const char* AVAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";

class AVAudioSession {
public:
    static AVAudioSession& sharedInstance();

    bool setCategoryError(std::string category, std::shared_ptr<NSError>* error = nullptr);
    bool setActiveError(bool active, std::shared_ptr<NSError>* error = nullptr);
    bool setActiveWithOptionsError(bool active, AVAudioSessionSetActiveOptions options,
                                   std::shared_ptr<NSError>* error = nullptr);
    std::string category() const;
    bool isActive() const;
    // How many times it was made active.
    int activationCount() const;
    // Whether the last deactivation told the other audio sessions.
    bool lastDeactivationNotifiedOthers() const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::string category_ = AVAudioSessionCategorySoloAmbient;
    bool active_ = false;
    int activations_ = 0;
    bool lastDeactivationNotifiedOthers_ = false;
};
