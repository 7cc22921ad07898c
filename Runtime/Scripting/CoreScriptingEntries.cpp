// The engine assembly's entries of the core scripting record, in the order
// they are looked up and stored. Unchecked entries are optional parts of the
// engine assembly: their absence is not worth a message.
#include "Runtime/Scripting/ScriptingClasses.h"

namespace
{
using Record = CoreScriptingClasses;

constexpr const char* kEngine = "KovexEngine";
constexpr const char* kDirector = "KovexEngine.Experimental.Director";
// No platform condition surrounds the rows of this namespace, so the table holds them whatever the
// target. OnDemandResourcesRequest is the unchecked one among them; the banner, interstitial and
// notification rows are checked.
constexpr const char* kIOS = "KovexEngine.iOS";
// The rows under this namespace, CommandBuffer, GraphicsDeviceType, ReflectionProbeBlendInfo and
// SphericalHarmonicsL2, are all unchecked. Their record fields may be left without a class, which
// code that reads one has to allow for.
constexpr const char* kRendering = "KovexEngine.Rendering";
// Used for FormerlySerializedAsAttribute only. ISerializationCallbackReceiver, SerializeField and
// SerializePrivateVariables are entered under kEngine, so a row must not be moved here on the
// strength of its name.
constexpr const char* kSerialization = "KovexEngine.Serialization";
// Shared by the GameCenterMethod helper and by the class rows for GameCenterPlatform and the four
// Gc data classes. The helper and the GameCenterPlatform class row have to change together if the
// managed class is moved or renamed.
constexpr const char* kGameCenter = "KovexEngine.SocialPlatforms.GameCenter";
// Passed as the last argument, so that an optional row can be told at sight from a checked one.
// Leaving the argument out means checked, so a forgotten flag errs towards treating the class or
// method as required.
constexpr bool kUnchecked = false;

// Makes a row that resolves a class. The member pointer names the record field meant for the
// result, so code walking the table can store through it without a switch over names, and its type
// makes passing a method field a compile error. The Camera row, for instance, becomes namespace
// KovexEngine, name Camera, no method name, checked false, the camera field and no method field.
constexpr CoreScriptingEntry ClassEntry(const char* nameSpace, const char* name, ScriptingClassPtr Record::*member,
                                        bool checked = true)
{
    // Filled by position, so this order has to follow the field order of CoreScriptingEntry. The
    // two member pointers differ in type and can't be swapped unnoticed, but the three leading
    // strings can. The null method name and null method field mark the row as a class row.
    return {nameSpace, name, nullptr, checked, member, nullptr};
}

// Makes a row that resolves a method by class and name. It carries its own class name and needs no
// class row beside it: Application, AudioSettings and StackTraceUtility have method rows alone.
// The row holds no parameter count or signature, so by itself it can't tell two overloads of one
// name apart.
constexpr CoreScriptingEntry MethodEntry(const char* nameSpace, const char* className, const char* methodName,
                                         ScriptingMethodPtr Record::*member, bool checked = true)
{
    // The mirror image of a class row: the class field is null and the method field is set, so
    // either kind fills exactly one of the two. The row for FireOnPreCull, for instance, holds
    // KovexEngine, Camera, FireOnPreCull, true, null and the cameraFireOnPreCull field.
    return {nameSpace, className, methodName, checked, nullptr, member};
}

// The social platform's callbacks, all on one class.
constexpr CoreScriptingEntry GameCenterMethod(const char* methodName, ScriptingMethodPtr Record::*member)
{
    // No checked argument is passed on, so each callback entered through this helper is a checked
    // row. An optional callback needs a direct call of MethodEntry with kUnchecked.
    return MethodEntry(kGameCenter, "GameCenterPlatform", methodName, member);
}

// The helpers are constexpr and their arguments constants, so the array is filled at compile time
// and can be read even while static objects of other files are being constructed. Checking is set
// for the single row, not for the class: Camera and Display are unchecked while their methods are
// checked, and ISerializationCallbackReceiver is checked while its two methods are not. A new
// field in the record gets nothing from this table until a row names it. Coroutine.cpp compares
// the classes of yielded objects with the coroutine, waitForSeconds, waitForFixedUpdate and
// waitForEndOfFrame fields.
const CoreScriptingEntry kEntries[] = {
    ClassEntry(kEngine, "_AndroidJNIHelper", &Record::androidJNIHelperInternal, kUnchecked),
    ClassEntry(kEngine, "AndroidJNIHelper", &Record::androidJNIHelper, kUnchecked),
    ClassEntry(kEngine, "AnimationCurve", &Record::animationCurve),
    ClassEntry(kEngine, "Animator", &Record::animator, kUnchecked),
    MethodEntry(kEngine, "Application", "CallLogCallback", &Record::callLogCallback),
    ClassEntry(kEngine, "AssemblyIsEditorAssembly", &Record::assemblyIsEditorAssembly),
    ClassEntry(kEngine, "AssetBundleCreateRequest", &Record::assetBundleCreateRequest),
    ClassEntry(kEngine, "AssetBundleRequest", &Record::assetBundleRequest),
    ClassEntry(kEngine, "AsyncOperation", &Record::asyncOperation),
    MethodEntry(kEngine, "AttributeHelperEngine", "CheckIsEditorScript",
                &Record::attributeHelperEngineCheckIsEditorScript),
    MethodEntry(kEngine, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion",
                &Record::getParentTypeDisallowingMultipleInclusion),
    MethodEntry(kEngine, "AttributeHelperEngine", "GetRequiredComponents", &Record::getRequiredComponents),
    MethodEntry(kEngine, "AudioSettings", "InvokeOnAudioConfigurationChanged",
                &Record::audioSettingsInvokeOnAudioConfigurationChanged),
    ClassEntry(kEngine, "BitStream", &Record::bitStream),
    ClassEntry(kEngine, "BoneWeight", &Record::boneWeight, kUnchecked),
    ClassEntry(kEngine, "Bounds", &Record::bounds, kUnchecked),
    ClassEntry(kEngine, "CacheIndex", &Record::cacheIndex, kUnchecked),
    ClassEntry(kEngine, "Camera", &Record::camera, kUnchecked),
    MethodEntry(kEngine, "Camera", "FireOnPostRender", &Record::cameraFireOnPostRender),
    MethodEntry(kEngine, "Camera", "FireOnPreCull", &Record::cameraFireOnPreCull),
    MethodEntry(kEngine, "Camera", "FireOnPreRender", &Record::cameraFireOnPreRender),
    ClassEntry(kEngine, "Color", &Record::color, kUnchecked),
    ClassEntry(kEngine, "Color32", &Record::color32, kUnchecked),
    ClassEntry(kEngine, "Component", &Record::component),
    ClassEntry(kEngine, "Coroutine", &Record::coroutine),
    MethodEntry(kEngine, "CullingGroup", "SendEvents", &Record::cullingGroupSendEvents),
    ClassEntry(kEngine, "Display", &Record::display, kUnchecked),
    MethodEntry(kEngine, "Display", "FireDisplaysUpdated", &Record::displayFireDisplaysUpdated),
    MethodEntry(kEngine, "Display", "RecreateDisplayList", &Record::displayRecreateDisplayList),
    ClassEntry(kDirector, "Playable", &Record::playable),
    ClassEntry(kEngine, "Gradient", &Record::gradient),
    ClassEntry(kEngine, "GradientAlphaKey", &Record::gradientAlphaKey, kUnchecked),
    ClassEntry(kEngine, "GradientColorKey", &Record::gradientColorKey, kUnchecked),
    ClassEntry(kEngine, "HideInInspector", &Record::hideInInspector, kUnchecked),
    ClassEntry(kEngine, "HostData", &Record::hostData),
    ClassEntry(kEngine, "ImageEffectOpaque", &Record::imageEffectOpaque, kUnchecked),
    ClassEntry(kEngine, "ImageEffectTransformsToLDR", &Record::imageEffectTransformsToLDR, kUnchecked),
    ClassEntry(kIOS, "ADBannerView", &Record::adBannerView),
    MethodEntry(kIOS, "ADBannerView", "FireBannerFailedToLoad", &Record::adBannerViewFireBannerFailedToLoad),
    MethodEntry(kIOS, "ADBannerView", "FireBannerWasClicked", &Record::adBannerViewFireBannerWasClicked),
    MethodEntry(kIOS, "ADBannerView", "FireBannerWasLoaded", &Record::adBannerViewFireBannerWasLoaded),
    ClassEntry(kIOS, "ADInterstitialAd", &Record::adInterstitialAd),
    MethodEntry(kIOS, "ADInterstitialAd", "FireInterstitialWasLoaded",
                &Record::adInterstitialAdFireInterstitialWasLoaded),
    MethodEntry(kIOS, "ADInterstitialAd", "FireInterstitialWasViewed",
                &Record::adInterstitialAdFireInterstitialWasViewed),
    ClassEntry(kIOS, "LocalNotification", &Record::localNotification),
    ClassEntry(kIOS, "OnDemandResourcesRequest", &Record::onDemandResourcesRequest, kUnchecked),
    ClassEntry(kIOS, "RemoteNotification", &Record::remoteNotification),
    ClassEntry(kEngine, "ISerializationCallbackReceiver", &Record::serializationCallbackReceiver),
    MethodEntry(kEngine, "ISerializationCallbackReceiver", "OnAfterDeserialize", &Record::onAfterDeserialize,
                kUnchecked),
    MethodEntry(kEngine, "ISerializationCallbackReceiver", "OnBeforeSerialize", &Record::onBeforeSerialize, kUnchecked),
    ClassEntry(kEngine, "Keyframe", &Record::keyframe),
    ClassEntry(kEngine, "LayerMask", &Record::layerMask, kUnchecked),
    ClassEntry(kEngine, "LOD", &Record::lod, kUnchecked),
    ClassEntry(kEngine, "Matrix4x4", &Record::matrix4x4, kUnchecked),
    ClassEntry(kEngine, "MonoBehaviour", &Record::monoBehaviour),
    ClassEntry(kEngine, "NetworkMessageInfo", &Record::networkMessageInfo),
    ClassEntry(kEngine, "NetworkPlayer", &Record::networkPlayer),
    ClassEntry(kEngine, "NetworkViewID", &Record::networkViewID),
    ClassEntry(kEngine, "Object", &Record::engineObject),
    ClassEntry(kEngine, "ProceduralPropertyDescription", &Record::proceduralPropertyDescription, kUnchecked),
    ClassEntry(kEngine, "Quaternion", &Record::quaternion, kUnchecked),
    ClassEntry(kEngine, "Rect", &Record::rect, kUnchecked),
    ClassEntry(kEngine, "RectOffset", &Record::rectOffset, kUnchecked),
    MethodEntry(kEngine, "RectTransform", "SendReapplyDrivenProperties",
                &Record::rectTransformSendReapplyDrivenProperties),
    ClassEntry(kRendering, "CommandBuffer", &Record::commandBuffer, kUnchecked),
    ClassEntry(kRendering, "GraphicsDeviceType", &Record::graphicsDeviceType, kUnchecked),
    ClassEntry(kRendering, "ReflectionProbeBlendInfo", &Record::reflectionProbeBlendInfo, kUnchecked),
    ClassEntry(kRendering, "SphericalHarmonicsL2", &Record::sphericalHarmonicsL2, kUnchecked),
    ClassEntry(kEngine, "RenderTexture", &Record::renderTexture, kUnchecked),
    ClassEntry(kEngine, "Resolution", &Record::resolution, kUnchecked),
    ClassEntry(kEngine, "ResourceRequest", &Record::resourceRequest),
    ClassEntry(kEngine, "RPC", &Record::rpc),
    ClassEntry(kEngine, "ScriptableObject", &Record::scriptableObject),
    MethodEntry(kEngine, "SendMouseEvents", "DoSendMouseEvents", &Record::sendMouseEventsDoSendMouseEvents),
    MethodEntry(kEngine, "SendMouseEvents", "SetMouseMoved", &Record::sendMouseEventsSetMouseMoved),
    ClassEntry(kSerialization, "FormerlySerializedAsAttribute", &Record::formerlySerializedAsAttribute),
    ClassEntry(kEngine, "SerializeField", &Record::serializeField, kUnchecked),
    ClassEntry(kEngine, "SerializePrivateVariables", &Record::serializePrivateVariables, kUnchecked),
    ClassEntry(kEngine, "SetupCoroutine", &Record::setupCoroutine),
    MethodEntry(kEngine, "SetupCoroutine", "InvokeMember", &Record::setupCoroutineInvokeMember),
    ClassEntry(kEngine, "SharedBetweenAnimatorsAttribute", &Record::sharedBetweenAnimatorsAttribute),
    ClassEntry(kGameCenter, "GameCenterPlatform", &Record::gameCenterPlatform),
    GameCenterMethod("AchievementCallbackWrapper", &Record::gameCenterAchievementCallbackWrapper),
    GameCenterMethod("AuthenticateCallbackWrapper", &Record::gameCenterAuthenticateCallbackWrapper),
    GameCenterMethod("ClearAchievementDescriptions", &Record::gameCenterClearAchievementDescriptions),
    GameCenterMethod("ClearFriends", &Record::gameCenterClearFriends),
    GameCenterMethod("ClearUsers", &Record::gameCenterClearUsers),
    GameCenterMethod("LeaderboardCallbackWrapper", &Record::gameCenterLeaderboardCallbackWrapper),
    GameCenterMethod("PopulateLocalUser", &Record::gameCenterPopulateLocalUser),
    GameCenterMethod("ProgressCallbackWrapper", &Record::gameCenterProgressCallbackWrapper),
    GameCenterMethod("SafeSetUserImage", &Record::gameCenterSafeSetUserImage),
    GameCenterMethod("ScoreCallbackWrapper", &Record::gameCenterScoreCallbackWrapper),
    GameCenterMethod("ScoreLoaderCallbackWrapper", &Record::gameCenterScoreLoaderCallbackWrapper),
    GameCenterMethod("SetAchievementDescription", &Record::gameCenterSetAchievementDescription),
    GameCenterMethod("SetAchievementDescriptionImage", &Record::gameCenterSetAchievementDescriptionImage),
    GameCenterMethod("SetFriendImage", &Record::gameCenterSetFriendImage),
    GameCenterMethod("SetFriends", &Record::gameCenterSetFriends),
    GameCenterMethod("SetUser", &Record::gameCenterSetUser),
    GameCenterMethod("SetUserImage", &Record::gameCenterSetUserImage),
    GameCenterMethod("TriggerAchievementDescriptionCallback", &Record::gameCenterTriggerAchievementDescriptionCallback),
    GameCenterMethod("TriggerFriendsCallbackWrapper", &Record::gameCenterTriggerFriendsCallbackWrapper),
    GameCenterMethod("TriggerResetAchievementCallback", &Record::gameCenterTriggerResetAchievementCallback),
    GameCenterMethod("TriggerUsersCallbackWrapper", &Record::gameCenterTriggerUsersCallbackWrapper),
    ClassEntry(kGameCenter, "GcAchievementData", &Record::gcAchievementData),
    ClassEntry(kGameCenter, "GcAchievementDescriptionData", &Record::gcAchievementDescriptionData),
    ClassEntry(kGameCenter, "GcScoreData", &Record::gcScoreData),
    ClassEntry(kGameCenter, "GcUserProfileData", &Record::gcUserProfileData),
    MethodEntry(kEngine, "StackTraceUtility", "ExtractStackTrace", &Record::extractStackTrace),
    MethodEntry(kEngine, "StackTraceUtility", "PostprocessStacktrace", &Record::postprocessStacktrace),
    MethodEntry(kEngine, "StackTraceUtility", "ExtractStringFromExceptionInternal",
                &Record::extractStringFromExceptionInternal),
    MethodEntry(kEngine, "StackTraceUtility", "SetProjectFolder", &Record::setProjectFolder),
    ClassEntry(kEngine, "StateMachineBehaviour", &Record::stateMachineBehaviour),
    MethodEntry(kEngine, "UnhandledExceptionHandler", "RegisterUECatcher", &Record::registerUECatcher),
    ClassEntry(kEngine, "KovexException", &Record::kovexException),
    ClassEntry(kEngine, "Vector2", &Record::vector2, kUnchecked),
    ClassEntry(kEngine, "Vector3", &Record::vector3, kUnchecked),
    ClassEntry(kEngine, "Vector4", &Record::vector4, kUnchecked),
    ClassEntry(kEngine, "WaitForEndOfFrame", &Record::waitForEndOfFrame),
    ClassEntry(kEngine, "WaitForFixedUpdate", &Record::waitForFixedUpdate),
    ClassEntry(kEngine, "WaitForSeconds", &Record::waitForSeconds),
    ClassEntry(kEngine, "WWW", &Record::www, kUnchecked),
};
}

// The array has internal linkage, so other files reach it through this function. The span is a
// view that owns nothing; the rows are constant and last for the whole program, so a caller may
// keep it.
std::span<const CoreScriptingEntry> GetCoreScriptingEntries()
{
    // The span takes its length from the array's type, so rows can be added or removed without a
    // separate count to keep in step.
    return kEntries;
}
