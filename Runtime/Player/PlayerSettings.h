// The project's player options: names and bundle identity, default screen
// size and orientation, autorotation, rendering path and colour space, the
// iOS behaviour, the default cursor, aspect ratios, preloaded assets, and
// many options of other platforms that this player stores but never reads.
// Every stored field keeps its place in the data; the readers of the fields
// this player uses take them directly.
#pragma once

#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

// A reference to a texture, stored as the texture class's reference type
// before the texture classes exist in the engine.
struct TextureReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<Texture2D>"; }
};
template <>
struct SerializeTraits<TextureReference> : SerializeTraitsPPtr<TextureReference>
{
};

struct AspectRatios
{
    // In memory "Others" comes first; the stored order is the four named
    // ratios, then "Others".
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

// The stored fields, in stored order, with the defaults Reset gives them.
struct PlayerSettingsFields
{
    bool AndroidProfiler = false;
    int defaultScreenOrientation = 4;
    int targetDevice = 2;
    bool useOnDemandResources = false;
    int accelerometerFrequency = 60;
    EngineString companyName;
    EngineString productName;
    TextureReference defaultCursor;
    Vector2f cursorHotspot = Vector2f(0.0f, 0.0f);
    bool m_UnusedFlag0 = false;
    TextureReference m_VirtualRealitySplashScreen;
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_Stereoscopic3D = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int iosAppInBackgroundBehavior = 0;
    int displayResolutionDialog = 1;
    bool iosAllowHTTPDownload = true;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;
    bool prepareIOSForRecording = false;
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool m_UnusedFlag1 = false;
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = true;
    int macFullscreenMode = 2;
    int d3d9FullscreenMode = 1;
    int d3d11FullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = true;
    bool n3dsEnableVSync = false;
    bool uiUse16BitDepthBuffer = false;
    bool ignoreAlphaClear = false;
    int xboxOneResolution = 0;
    TextureReference ps3SplashScreen;
    int videoMemoryForVertexBuffers = 0;
    int psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    int wiiUTVResolution = 0;
    int wiiUGamePadMSAA = 1;
    bool wiiUSupportsNunchuk = false;
    bool wiiUSupportsClassicController = false;
    bool wiiUSupportsBalanceBoard = false;
    bool wiiUSupportsMotionPlus = false;
    bool wiiUSupportsProController = false;
    bool wiiUAllowScreenCapture = true;
    int wiiUControllerCount = 0;
    AspectRatios m_SupportedAspectRatios;
    EngineString bundleIdentifier;
    EngineString bundleVersion;
    std::vector<PPtr<Object>> preloadedAssets;
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool virtualRealitySupported = false;
    EngineString cloudProjectId;
    EngineString projectName;
    EngineString organizationId;
    bool cloudEnabled = false;
};

class PlayerSettings : public GlobalGameManager, public PlayerSettingsFields
{
public:
    static constexpr int kClassID = kClassPlayerSettings;

    explicit PlayerSettings(MemLabel label);
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "PlayerSettings"; }
    // Enters the older names of renamed fields.
    static void InitializeClass();
    // Once every class is set up: hands the default cursor of the loaded
    // settings to the cursor record.
    static void PostInitializeClass();

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // The default texture and hotspot go to the cursor record.
    void HandDefaultCursorToCursorManager() const;

    // Orientation 0 portrait, 1 upside down, 2 landscape right, 3 landscape
    // left; any other value is reported and answers false.
    bool GetAutorotationAllowed(int orientation) const;
    // m_ActiveColorSpace where the device renders linear, else 0 (gamma).
    int GetDesiredColorSpace() const;
    bool GetSubmitAnalytics() const { return submitAnalytics; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

PlayerSettings& GetPlayerSettings();
// Null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();
// The desired colour space of the player settings in their slot, -1 without
// them: the engine's colour-space source, published when the class initialises.
int32_t ReadPlayerColorSpace();
int GetPlayerSettingsMobileRenderingPath();
