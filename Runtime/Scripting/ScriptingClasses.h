// The managed classes and methods native code uses by name: the core
// library's (CommonScriptingClasses, kept by the scripting manager) and the
// engine assembly's (CoreScriptingClasses, one global record). Entries that
// are missing stay null; every user treats null as "not available".
#pragma once

#include <span>

#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage = nullptr; // the image of KovexEngine.Object
    ScriptingClassPtr systemEnum = nullptr, iEnumerator = nullptr, systemObject = nullptr, intPtr = nullptr,
                      uInt16 = nullptr, uInt32 = nullptr, int16 = nullptr, int64 = nullptr, boolean = nullptr,
                      multicastDelegate = nullptr, hashtable = nullptr, arrayList = nullptr, dateTime = nullptr,
                      iDictionary = nullptr, iList = nullptr, byteClass = nullptr, charClass = nullptr, int32 = nullptr,
                      string = nullptr, floatClass = nullptr, floatArray = nullptr, doubleClass = nullptr;
    ScriptingMethodHandle iEnumeratorMoveNext, iEnumeratorGetCurrent, iDisposableDispose;
};

// The engine assembly's classes and methods that native code uses by name,
// one member per entry, in the order they are looked up and stored
// (GetCoreScriptingEntries).
struct CoreScriptingClasses
{
    ScriptingClassPtr androidJNIHelperInternal = nullptr; // _AndroidJNIHelper
    ScriptingClassPtr androidJNIHelper = nullptr;
    ScriptingClassPtr animationCurve = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingMethodPtr callLogCallback = nullptr; // Application.CallLogCallback
    ScriptingClassPtr assemblyIsEditorAssembly = nullptr;
    ScriptingClassPtr assetBundleCreateRequest = nullptr;
    ScriptingClassPtr assetBundleRequest = nullptr;
    ScriptingClassPtr asyncOperation = nullptr;
    ScriptingMethodPtr attributeHelperEngineCheckIsEditorScript = nullptr;
    ScriptingMethodPtr getParentTypeDisallowingMultipleInclusion = nullptr;
    ScriptingMethodPtr getRequiredComponents = nullptr;
    ScriptingMethodPtr audioSettingsInvokeOnAudioConfigurationChanged = nullptr;
    ScriptingClassPtr bitStream = nullptr;
    ScriptingClassPtr boneWeight = nullptr;
    ScriptingClassPtr bounds = nullptr;
    ScriptingClassPtr cacheIndex = nullptr;
    ScriptingClassPtr camera = nullptr;
    ScriptingMethodPtr cameraFireOnPostRender = nullptr;
    ScriptingMethodPtr cameraFireOnPreCull = nullptr;
    ScriptingMethodPtr cameraFireOnPreRender = nullptr;
    ScriptingClassPtr color = nullptr;
    ScriptingClassPtr color32 = nullptr;
    ScriptingClassPtr component = nullptr;
    ScriptingClassPtr coroutine = nullptr;
    ScriptingMethodPtr cullingGroupSendEvents = nullptr;
    ScriptingClassPtr display = nullptr;
    ScriptingMethodPtr displayFireDisplaysUpdated = nullptr;
    ScriptingMethodPtr displayRecreateDisplayList = nullptr;
    ScriptingClassPtr playable = nullptr; // Experimental.Director.Playable
    ScriptingClassPtr gradient = nullptr;
    ScriptingClassPtr gradientAlphaKey = nullptr;
    ScriptingClassPtr gradientColorKey = nullptr;
    ScriptingClassPtr hideInInspector = nullptr;
    ScriptingClassPtr hostData = nullptr;
    ScriptingClassPtr imageEffectOpaque = nullptr;
    ScriptingClassPtr imageEffectTransformsToLDR = nullptr;
    ScriptingClassPtr adBannerView = nullptr;
    ScriptingMethodPtr adBannerViewFireBannerFailedToLoad = nullptr;
    ScriptingMethodPtr adBannerViewFireBannerWasClicked = nullptr;
    ScriptingMethodPtr adBannerViewFireBannerWasLoaded = nullptr;
    ScriptingClassPtr adInterstitialAd = nullptr;
    ScriptingMethodPtr adInterstitialAdFireInterstitialWasLoaded = nullptr;
    ScriptingMethodPtr adInterstitialAdFireInterstitialWasViewed = nullptr;
    ScriptingClassPtr localNotification = nullptr;
    ScriptingClassPtr onDemandResourcesRequest = nullptr;
    ScriptingClassPtr remoteNotification = nullptr;
    ScriptingClassPtr serializationCallbackReceiver = nullptr; // ISerializationCallbackReceiver
    ScriptingMethodPtr onAfterDeserialize = nullptr;
    ScriptingMethodPtr onBeforeSerialize = nullptr;
    ScriptingClassPtr keyframe = nullptr;
    ScriptingClassPtr layerMask = nullptr;
    ScriptingClassPtr lod = nullptr;
    ScriptingClassPtr matrix4x4 = nullptr;
    ScriptingClassPtr monoBehaviour = nullptr;
    ScriptingClassPtr networkMessageInfo = nullptr;
    ScriptingClassPtr networkPlayer = nullptr;
    ScriptingClassPtr networkViewID = nullptr;
    ScriptingClassPtr engineObject = nullptr; // KovexEngine.Object
    ScriptingClassPtr proceduralPropertyDescription = nullptr;
    ScriptingClassPtr quaternion = nullptr;
    ScriptingClassPtr rect = nullptr;
    ScriptingClassPtr rectOffset = nullptr;
    ScriptingMethodPtr rectTransformSendReapplyDrivenProperties = nullptr;
    ScriptingClassPtr commandBuffer = nullptr;
    ScriptingClassPtr graphicsDeviceType = nullptr;
    ScriptingClassPtr reflectionProbeBlendInfo = nullptr;
    ScriptingClassPtr sphericalHarmonicsL2 = nullptr;
    ScriptingClassPtr renderTexture = nullptr;
    ScriptingClassPtr resolution = nullptr;
    ScriptingClassPtr resourceRequest = nullptr;
    ScriptingClassPtr rpc = nullptr;
    ScriptingClassPtr scriptableObject = nullptr;
    ScriptingMethodPtr sendMouseEventsDoSendMouseEvents = nullptr;
    ScriptingMethodPtr sendMouseEventsSetMouseMoved = nullptr;
    ScriptingClassPtr formerlySerializedAsAttribute = nullptr;
    ScriptingClassPtr serializeField = nullptr;
    ScriptingClassPtr serializePrivateVariables = nullptr;
    ScriptingClassPtr setupCoroutine = nullptr;
    ScriptingMethodPtr setupCoroutineInvokeMember = nullptr;
    ScriptingClassPtr sharedBetweenAnimatorsAttribute = nullptr;
    ScriptingClassPtr gameCenterPlatform = nullptr;
    ScriptingMethodPtr gameCenterAchievementCallbackWrapper = nullptr;
    ScriptingMethodPtr gameCenterAuthenticateCallbackWrapper = nullptr;
    ScriptingMethodPtr gameCenterClearAchievementDescriptions = nullptr;
    ScriptingMethodPtr gameCenterClearFriends = nullptr;
    ScriptingMethodPtr gameCenterClearUsers = nullptr;
    ScriptingMethodPtr gameCenterLeaderboardCallbackWrapper = nullptr;
    ScriptingMethodPtr gameCenterPopulateLocalUser = nullptr;
    ScriptingMethodPtr gameCenterProgressCallbackWrapper = nullptr;
    ScriptingMethodPtr gameCenterSafeSetUserImage = nullptr;
    ScriptingMethodPtr gameCenterScoreCallbackWrapper = nullptr;
    ScriptingMethodPtr gameCenterScoreLoaderCallbackWrapper = nullptr;
    ScriptingMethodPtr gameCenterSetAchievementDescription = nullptr;
    ScriptingMethodPtr gameCenterSetAchievementDescriptionImage = nullptr;
    ScriptingMethodPtr gameCenterSetFriendImage = nullptr;
    ScriptingMethodPtr gameCenterSetFriends = nullptr;
    ScriptingMethodPtr gameCenterSetUser = nullptr;
    ScriptingMethodPtr gameCenterSetUserImage = nullptr;
    ScriptingMethodPtr gameCenterTriggerAchievementDescriptionCallback = nullptr;
    ScriptingMethodPtr gameCenterTriggerFriendsCallbackWrapper = nullptr;
    ScriptingMethodPtr gameCenterTriggerResetAchievementCallback = nullptr;
    ScriptingMethodPtr gameCenterTriggerUsersCallbackWrapper = nullptr;
    ScriptingClassPtr gcAchievementData = nullptr;
    ScriptingClassPtr gcAchievementDescriptionData = nullptr;
    ScriptingClassPtr gcScoreData = nullptr;
    ScriptingClassPtr gcUserProfileData = nullptr;
    ScriptingMethodPtr extractStackTrace = nullptr;
    ScriptingMethodPtr postprocessStacktrace = nullptr;
    ScriptingMethodPtr extractStringFromExceptionInternal = nullptr;
    ScriptingMethodPtr setProjectFolder = nullptr;
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingMethodPtr registerUECatcher = nullptr;
    ScriptingClassPtr kovexException = nullptr;
    ScriptingClassPtr vector2 = nullptr;
    ScriptingClassPtr vector3 = nullptr;
    ScriptingClassPtr vector4 = nullptr;
    ScriptingClassPtr waitForEndOfFrame = nullptr;
    ScriptingClassPtr waitForFixedUpdate = nullptr;
    ScriptingClassPtr waitForSeconds = nullptr;
    ScriptingClassPtr www = nullptr;
    // Not an entry of the engine assembly: the core library's, for the
    // script field serializer.
    ScriptingClassPtr multicastDelegate = nullptr; // System.MulticastDelegate
};

// One entry of the record: a class (methodName null) or a method looked up
// with any parameter count, in "KovexEngine.dll". A checked entry logs its
// absence ("Unable to find type ..." or "Unable to find method ...").
struct CoreScriptingEntry
{
    const char* nameSpace;
    const char* className;
    const char* methodName;
    bool checked;
    ScriptingClassPtr CoreScriptingClasses::*klass;   // set for a class
    ScriptingMethodPtr CoreScriptingClasses::*method; // set for a method
};
// Every entry, in the order they are looked up and stored.
std::span<const CoreScriptingEntry> GetCoreScriptingEntries();

// The record, filled from the loaded assemblies on first use.
const CoreScriptingClasses& GetCoreScriptingClasses();
// Builds a new record now (start-up runs this through the fill callbacks).
void FillCoreScriptingClasses();
// For a program that brings its classes without an engine assembly.
void SetCoreScriptingClasses(const CoreScriptingClasses& classes);

typedef void (*ScriptingClassesCallback)();
constexpr int kMaxScriptingClassesCallbacks = 64;
// Fill callbacks run, in registration order, whenever the common classes are
// refilled; the clear callbacks are kept but not run by this system.
void RegisterCommonScriptingClassesCallbacks(ScriptingClassesCallback fill, ScriptingClassesCallback clear);
void RunCommonScriptingClassesFillCallbacks();
// Forgets every registration (tests).
void ClearCommonScriptingClassesCallbacks();

// Runs the fill callbacks, then looks the core library's classes up.
void FillCoreLibraryScriptingClasses(CommonScriptingClasses& common);
