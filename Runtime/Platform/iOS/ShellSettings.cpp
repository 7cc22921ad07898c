/*
 * Answers the shell's questions from live state: the settings getters read the loaded player and
 * quality settings at each call, so a changed setting shows at the next question. Out-of-range
 * sample counts and frame rates are clamped here, before the shell sees them. Only the launch
 * storyboard's name is cached, in one function-local record that the reset empties.
 */
#include "Runtime/Platform/iOS/ShellSettings.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIApplication.h"

namespace
{
struct StoryboardName
{
    // Owned: allocated by strdup and freed by the reset. Null after a look means the key is absent
    // or not text.
    char* name = nullptr;
    bool looked = false;
};

StoryboardName& Storyboard()
{
    static StoryboardName storyboard;
    return storyboard;
}

// The settings' defaults stand in while no player settings are loaded.
const PlayerSettingsFields& PlayerFields()
{
    // Static, because the function returns a reference that has to outlive the call.
    static const PlayerSettingsFields defaults;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? static_cast<const PlayerSettingsFields&>(*settings) : defaults;
}
}

bool IsIdleTimerEnabled()
{
    return !UIApplication::sharedApplication()->isIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    UIApplication::sharedApplication()->setIdleTimerDisabled(!enabled);
}

const char* GetLaunchStoryboardName()
{
    StoryboardName& storyboard = Storyboard();
    if (!storyboard.looked)
    {
        // Set before the lookup, so an absent name is remembered too and the bundle is not asked
        // again.
        storyboard.looked = true;
        const Value& name = NSBundle::mainBundle()->objectForInfoDictionaryKey("UILaunchStoryboardName");
        if (name.isText())
            storyboard.name = strdup(name.stringValue().c_str());
    }
    return storyboard.name;
}

void ResetLaunchStoryboardNameCache()
{
    StoryboardName& storyboard = Storyboard();
    // Pointers handed out earlier by GetLaunchStoryboardName end here. Freeing null is allowed, so
    // a reset before the first look is harmless.
    std::free(storyboard.name);
    storyboard = StoryboardName();
}

const char* const* GetSystemFallbackFontNames()
{
    return KovexGetFallbackFontNames();
}

bool KovexDisableDepthAndStencilBuffers()
{
    return PlayerFields().disableDepthAndStencilBuffers;
}

bool KovexUseOSAutorotation()
{
    return PlayerFields().useOSAutorotation;
}

int32_t KovexAccelerometerFrequency()
{
    return PlayerFields().accelerometerFrequency;
}

int32_t KovexAppInBackgroundBehavior()
{
    return PlayerFields().iosAppInBackgroundBehavior;
}

int32_t KovexAntiAliasingSamples(int32_t defaultSamples)
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    int32_t samples =
        quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent().antiAliasing : defaultSamples;
    // Clamps without rounding: -1 gives 0, 3 stays 3 and 8 gives 4. The caller's default passes
    // through the same limits.
    if (samples < 0)
        samples = 0;
    return samples > 4 ? 4 : samples;
}

bool KovexIsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

int32_t KovexDisplayLinkFrameRate()
{
    return KovexDisplayLinkFrameRateFor(GetTargetFrameRate());
}

int32_t KovexDisplayLinkFrameRateFor(int32_t target)
{
    // -1 and 0 both give 30, 45 stays 45 and 120 gives 60.
    if (target < 1)
        return 30;
    return target > 60 ? 60 : target;
}
