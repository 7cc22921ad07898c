/*
 * Gives the player settings object its defaults, its stored layout and the lookups through which
 * other code reaches it. Loaded values arrive through Transfer, CheckConsistency limits two of
 * them, and AwakeAfterLoad passes the default cursor on to the cursor manager. InitializeClass
 * publishes the colour-space callback and the old field names, and PostInitializeClass makes the
 * cursor hand-over for settings that are already loaded. The free functions look the object up in
 * its global manager slot on each call, so none of them holds a pointer that could go stale.
 */
#include "Runtime/Player/PlayerSettings.h"

#include <algorithm>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/CursorManager.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

// Only the two bundle strings need setting here, because the other fields take the initialisers
// written in PlayerSettingsFields. Reset repeats both values, so a change here has to be made
// there too.
PlayerSettings::PlayerSettings(MemLabel label) : GlobalGameManager(label)
{
    bundleIdentifier = EngineString("com.Company.ProductName");
    bundleVersion = EngineString("1.0");
}

// The result is worked out anew on each call, so a settings object loaded later is picked up. The
// -1 lies outside the 0 and 1 that CheckConsistency allows, which lets a caller tell missing
// settings from gamma.
int32_t ReadPlayerColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetDesiredColorSpace() : -1;
}

void PlayerSettings::InitializeClass()
{
    // Only the function's address is passed, so the settings need not exist yet at this point.
    SetActiveColorSpaceSource(&ReadPlayerColorSpace);
    // Each pair holds the old name, then the present one. The second name has to match the key
    // used in Transfer; a value stored as enableHWStatistics, for example, ends up in
    // submitAnalytics.
    static const char* const kRenames[][2] = {
        {"defaultWebScreenWidth", "defaultScreenWidthWeb"}, {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"iPhoneBundleIdentifier", "bundleIdentifier"},     {"iPhoneBundleVersion", "bundleVersion"},
        {"enableHWStatistics", "submitAnalytics"},
    };
    for (const auto& rename : kRenames)
        RegisterAllowNameConversion(GetClassStringStatic(), rename[0], rename[1]);
}

void PlayerSettings::Reset()
{
    GlobalGameManager::Reset();
    // The constructor's aspect ratios and references stay; every other
    // field takes its default.
    const AspectRatios ratios = m_SupportedAspectRatios;
    // These copies must be taken before the assignment below, which overwrites the whole field
    // block.
    const TextureReference cursor = defaultCursor, splash = m_VirtualRealitySplashScreen, ps3 = ps3SplashScreen;
    // The cast selects the field base alone, so the GlobalGameManager part is left untouched. A
    // field added to PlayerSettingsFields is reset here through its own initialiser without
    // further code.
    static_cast<PlayerSettingsFields&>(*this) = PlayerSettingsFields();
    m_SupportedAspectRatios = ratios;
    defaultCursor = cursor;
    m_VirtualRealitySplashScreen = splash;
    ps3SplashScreen = ps3;
    // The fresh field block leaves both strings default-constructed, so the constructor's values
    // are put back by hand.
    bundleIdentifier = EngineString("com.Company.ProductName");
    bundleVersion = EngineString("1.0");
}

void PlayerSettings::CheckConsistency()
{
    // Out-of-range data moves to the nearest bound: a stored rendering path of 7 becomes 3, and -1
    // becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::PostInitializeClass()
{
    // Settings that awoke before there was a graphics device skipped the hand-over in
    // AwakeAfterLoad. This call makes it without that test, and does nothing when no settings are
    // loaded.
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->HandDefaultCursorToCursorManager();
}

void PlayerSettings::HandDefaultCursorToCursorManager() const
{
    // The texture goes over as an instance ID, which is 0 when no cursor was ever set.
    CursorManager::Get().SetDefaultCursor(defaultCursor.GetInstanceID(), cursorHotspot);
}

void PlayerSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // Under other modes, or without a graphics device, the cursor manager keeps what it has.
    if ((mode == 1 || mode == 2) && IsGfxDevice())
        HandDefaultCursorToCursorManager();
}

// Answers from the four stored flags alone; useOSAutorotation plays no part.
bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

int PlayerSettings::GetDesiredColorSpace() const
{
    // The field itself is not changed, so a project stored as linear (1) answers 0 on a device
    // without linear rendering and still keeps its 1 when written back.
    return GetGraphicsCaps().hasLinearRendering ? m_ActiveColorSpace : 0;
}

template <class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // No step below depends on the version; renamed fields are handled by the conversions entered
    // in InitializeClass.
    transfer.SetVersion(8);
    // The order of these calls is the order of the stored data, so moving, adding or dropping one
    // shifts what follows it. The Align calls belong to that layout too: they pad after bools so
    // that the next wider field starts on an aligned position.
    TRANSFER(AndroidProfiler);
    transfer.Align();
    TRANSFER(defaultScreenOrientation);
    TRANSFER(targetDevice);
    TRANSFER(useOnDemandResources);
    transfer.Align();
    TRANSFER(accelerometerFrequency);
    transfer.Align();
    TRANSFER(companyName);
    TRANSFER(productName);
    TRANSFER(defaultCursor);
    TRANSFER(cursorHotspot);
    TRANSFER(m_UnusedFlag0);
    transfer.Align();
    TRANSFER(m_VirtualRealitySplashScreen);
    TRANSFER(defaultScreenWidth);
    TRANSFER(defaultScreenHeight);
    TRANSFER(defaultScreenWidthWeb);
    TRANSFER(defaultScreenHeightWeb);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_MobileRenderingPath);
    TRANSFER(m_ActiveColorSpace);
    TRANSFER(m_MTRendering);
    TRANSFER(m_MobileMTRendering);
    TRANSFER(m_Stereoscopic3D);
    transfer.Align();
    TRANSFER(iosShowActivityIndicatorOnLoading);
    TRANSFER(androidShowActivityIndicatorOnLoading);
    TRANSFER(iosAppInBackgroundBehavior);
    TRANSFER(displayResolutionDialog);
    TRANSFER(iosAllowHTTPDownload);
    TRANSFER(allowedAutorotateToPortrait);
    TRANSFER(allowedAutorotateToPortraitUpsideDown);
    TRANSFER(allowedAutorotateToLandscapeRight);
    TRANSFER(allowedAutorotateToLandscapeLeft);
    TRANSFER(useOSAutorotation);
    TRANSFER(use32BitDisplayBuffer);
    TRANSFER(disableDepthAndStencilBuffers);
    transfer.Align();
    TRANSFER(defaultIsFullScreen);
    TRANSFER(defaultIsNativeResolution);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    // These two keys contain spaces, so they are spelled out instead of being taken from the field
    // names.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    TRANSFER(submitAnalytics);
    TRANSFER(usePlayerLog);
    TRANSFER(bakeCollisionMeshes);
    TRANSFER(forceSingleInstance);
    TRANSFER(resizableWindow);
    TRANSFER(m_UnusedFlag1);
    TRANSFER(gpuSkinning);
    TRANSFER(xboxPIXTextureCapture);
    TRANSFER(xboxEnableAvatar);
    TRANSFER(xboxEnableKinect);
    TRANSFER(xboxEnableKinectAutoTracking);
    TRANSFER(xboxEnableFitness);
    TRANSFER(visibleInBackground);
    TRANSFER(allowFullscreenSwitch);
    transfer.Align();
    TRANSFER(macFullscreenMode);
    TRANSFER(d3d9FullscreenMode);
    TRANSFER(d3d11FullscreenMode);
    transfer.Align();
    TRANSFER(xboxSpeechDB);
    TRANSFER(xboxEnableHeadOrientation);
    transfer.Align();
    TRANSFER(xboxEnableGuest);
    transfer.Align();
    TRANSFER(xboxEnablePIXSampling);
    transfer.Align();
    TRANSFER(n3dsDisableStereoscopicView);
    TRANSFER(n3dsEnableSharedListOpt);
    TRANSFER(n3dsEnableVSync);
    TRANSFER(uiUse16BitDepthBuffer);
    TRANSFER(ignoreAlphaClear);
    transfer.Align();
    TRANSFER(xboxOneResolution);
    TRANSFER(ps3SplashScreen);
    TRANSFER(videoMemoryForVertexBuffers);
    TRANSFER(psp2PowerMode);
    TRANSFER(psp2AcquireBGM);
    transfer.Align();
    TRANSFER(wiiUTVResolution);
    TRANSFER(wiiUGamePadMSAA);
    TRANSFER(wiiUSupportsNunchuk);
    TRANSFER(wiiUSupportsClassicController);
    TRANSFER(wiiUSupportsBalanceBoard);
    TRANSFER(wiiUSupportsMotionPlus);
    TRANSFER(wiiUSupportsProController);
    TRANSFER(wiiUAllowScreenCapture);
    transfer.Align();
    TRANSFER(wiiUControllerCount);
    // No Align follows here because AspectRatios ends its own Transfer with one.
    TRANSFER(m_SupportedAspectRatios);
    TRANSFER(bundleIdentifier);
    TRANSFER(bundleVersion);
    TRANSFER(preloadedAssets);
    TRANSFER(metroEnableIndependentInputSource);
    TRANSFER(metroEnableLowLatencyPresentationAPI);
    TRANSFER(xboxOneDisableKinectGpuReservation);
    transfer.Align();
    TRANSFER(virtualRealitySupported);
    transfer.Align();
    transfer.Align();
    TRANSFER(cloudProjectId);
    TRANSFER(projectName);
    TRANSFER(organizationId);
    TRANSFER(cloudEnabled);
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings& GetPlayerSettings()
{
    // There is no null test, so the manager must already be in its slot; code that may run earlier
    // uses GetPlayerSettingsPtr.
    return *static_cast<PlayerSettings*>(GetGlobalManager(kPlayerSettings));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // The dynamic_cast answers null for an empty slot and also for an object of another class.
    return dynamic_cast<PlayerSettings*>(GetGlobalManager(kPlayerSettings));
}

int GetPlayerSettingsMobileRenderingPath()
{
    return GetPlayerSettings().m_MobileRenderingPath;
}
