// Small platform answers the shell and the engine read: the idle timer, the
// launch storyboard's name, the fallback fonts, and the player and quality settings the shell builds its views,
// surfaces, sensors and display link from. The engine's clock is
// GetTimeSinceStartup (platform/system/MonotonicClock.h); the file system's
// no-backup flags are KovexApplyNoBackupFlags (Runtime/Files/Platform).
#pragma once

#include <cstdint>

bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
// The Info.plist's "UILaunchStoryboardName", read once; null when absent.
const char* GetLaunchStoryboardName();
const char* const* GetSystemFallbackFontNames();

bool KovexDisableDepthAndStencilBuffers();
bool KovexUseOSAutorotation();
int32_t KovexAccelerometerFrequency();
int32_t KovexAppInBackgroundBehavior();
// The current quality level's anti-aliasing (the default without quality
// settings), within 0..4.
int32_t KovexAntiAliasingSamples(int32_t defaultSamples);
bool KovexIsLinearColorSpace();
// The scripts' target frame rate within 30 (none or below 1) .. 60.
int32_t KovexDisplayLinkFrameRate();
// The same for a given target (-1 when scripts set none).
int32_t KovexDisplayLinkFrameRateFor(int32_t target);

// Forgets the launch storyboard's name (tests change the bundle).
void ResetLaunchStoryboardNameCache();
