// The engine's record of the managed classes and methods it uses by name,
// and the core library's classes beside it, over the engine's real assembly:
// a normal start finds every entry and logs no failed lookup, and an entry
// that is gone is reported by the checked lookup's exact message (or not at
// all for an optional one) and left null.
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "platform/zarvik/Metadata.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace
{
// Every entry in lookup order, as the engine documents them: names below
// KovexEngine, "()" for a method, "*" for an entry looked up without a
// message. Read apart from the engine's own table, to check it.
const char* const kDocumentedEntries[] = {
    "_AndroidJNIHelper*",
    "AndroidJNIHelper*",
    "AnimationCurve",
    "Animator*",
    "Application.CallLogCallback()",
    "AssemblyIsEditorAssembly",
    "AssetBundleCreateRequest",
    "AssetBundleRequest",
    "AsyncOperation",
    "AttributeHelperEngine.CheckIsEditorScript()",
    "AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion()",
    "AttributeHelperEngine.GetRequiredComponents()",
    "AudioSettings.InvokeOnAudioConfigurationChanged()",
    "BitStream",
    "BoneWeight*",
    "Bounds*",
    "CacheIndex*",
    "Camera*",
    "Camera.FireOnPostRender()",
    "Camera.FireOnPreCull()",
    "Camera.FireOnPreRender()",
    "Color*",
    "Color32*",
    "Component",
    "Coroutine",
    "CullingGroup.SendEvents()",
    "Display*",
    "Display.FireDisplaysUpdated()",
    "Display.RecreateDisplayList()",
    "Experimental.Director.Playable",
    "Gradient",
    "GradientAlphaKey*",
    "GradientColorKey*",
    "HideInInspector*",
    "HostData",
    "ImageEffectOpaque*",
    "ImageEffectTransformsToLDR*",
    "iOS.ADBannerView",
    "iOS.ADBannerView.FireBannerFailedToLoad()",
    "iOS.ADBannerView.FireBannerWasClicked()",
    "iOS.ADBannerView.FireBannerWasLoaded()",
    "iOS.ADInterstitialAd",
    "iOS.ADInterstitialAd.FireInterstitialWasLoaded()",
    "iOS.ADInterstitialAd.FireInterstitialWasViewed()",
    "iOS.LocalNotification",
    "iOS.OnDemandResourcesRequest*",
    "iOS.RemoteNotification",
    "ISerializationCallbackReceiver",
    "ISerializationCallbackReceiver.OnAfterDeserialize()*",
    "ISerializationCallbackReceiver.OnBeforeSerialize()*",
    "Keyframe",
    "LayerMask*",
    "LOD*",
    "Matrix4x4*",
    "MonoBehaviour",
    "NetworkMessageInfo",
    "NetworkPlayer",
    "NetworkViewID",
    "Object",
    "ProceduralPropertyDescription*",
    "Quaternion*",
    "Rect*",
    "RectOffset*",
    "RectTransform.SendReapplyDrivenProperties()",
    "Rendering.CommandBuffer*",
    "Rendering.GraphicsDeviceType*",
    "Rendering.ReflectionProbeBlendInfo*",
    "Rendering.SphericalHarmonicsL2*",
    "RenderTexture*",
    "Resolution*",
    "ResourceRequest",
    "RPC",
    "ScriptableObject",
    "SendMouseEvents.DoSendMouseEvents()",
    "SendMouseEvents.SetMouseMoved()",
    "Serialization.FormerlySerializedAsAttribute",
    "SerializeField*",
    "SerializePrivateVariables*",
    "SetupCoroutine",
    "SetupCoroutine.InvokeMember()",
    "SharedBetweenAnimatorsAttribute",
    "SocialPlatforms.GameCenter.GameCenterPlatform",
    "SocialPlatforms.GameCenter.GameCenterPlatform.AchievementCallbackWrapper()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.AuthenticateCallbackWrapper()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.ClearAchievementDescriptions()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.ClearFriends()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.ClearUsers()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.LeaderboardCallbackWrapper()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.PopulateLocalUser()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.ProgressCallbackWrapper()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.SafeSetUserImage()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.ScoreCallbackWrapper()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.ScoreLoaderCallbackWrapper()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.SetAchievementDescription()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.SetAchievementDescriptionImage()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.SetFriendImage()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.SetFriends()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.SetUser()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.SetUserImage()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.TriggerAchievementDescriptionCallback()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.TriggerFriendsCallbackWrapper()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.TriggerResetAchievementCallback()",
    "SocialPlatforms.GameCenter.GameCenterPlatform.TriggerUsersCallbackWrapper()",
    "SocialPlatforms.GameCenter.GcAchievementData",
    "SocialPlatforms.GameCenter.GcAchievementDescriptionData",
    "SocialPlatforms.GameCenter.GcScoreData",
    "SocialPlatforms.GameCenter.GcUserProfileData",
    "StackTraceUtility.ExtractStackTrace()",
    "StackTraceUtility.PostprocessStacktrace()",
    "StackTraceUtility.ExtractStringFromExceptionInternal()",
    "StackTraceUtility.SetProjectFolder()",
    "StateMachineBehaviour",
    "UnhandledExceptionHandler.RegisterUECatcher()",
    "KovexException",
    "Vector2*",
    "Vector3*",
    "Vector4*",
    "WaitForEndOfFrame",
    "WaitForFixedUpdate",
    "WaitForSeconds",
    "WWW*",
};

struct DocumentedEntry
{
    std::string nameSpace, className, methodName;
    bool checked;
};

DocumentedEntry Parse(std::string text)
{
    DocumentedEntry entry;
    entry.checked = text.back() != '*';
    if (!entry.checked)
        text.pop_back();
    std::string path = "KovexEngine." + text;
    if (path.ends_with("()"))
    {
        path.resize(path.size() - 2);
        entry.methodName = path.substr(path.rfind('.') + 1);
        path.resize(path.rfind('.'));
    }
    entry.className = path.substr(path.rfind('.') + 1);
    entry.nameSpace = path.substr(0, path.rfind('.'));
    return entry;
}

// Hides a class or a method from its image for the test's length, by name.
class Hidden
{
public:
    Hidden(ZarvikImage* image, const char* nameSpace, const char* className, const char* methodName)
    {
        ZarvikClass* klass = zarvik_class_from_name(image, nameSpace, className);
        if (klass != nullptr && methodName != nullptr)
            if (const ZarvikMethod* method = zarvik_class_get_method_from_name(klass, methodName, -1))
                m_Name = &const_cast<ZarvikMethod*>(method)->name;
        if (klass != nullptr && methodName == nullptr)
            m_Name = &klass->name;
        if (m_Name != nullptr)
        {
            m_Saved = *m_Name;
            *m_Name += "Gone";
        }
    }
    ~Hidden()
    {
        if (m_Name != nullptr)
            *m_Name = m_Saved;
    }
    bool Hid() const { return m_Name != nullptr; }

private:
    std::string* m_Name = nullptr;
    std::string m_Saved;
};

class CoreScriptingRecordTest : public EngineScriptsTest
{
protected:
    // The failed lookups logged after the first entries.
    std::vector<std::string> LookupFailures(size_t after = 0) const
    {
        std::vector<std::string> failures;
        const std::vector<ApiLogEntry> entries = Entries();
        for (size_t i = after; i < entries.size(); ++i)
            if (entries[i].message.find("Unable to find") != std::string::npos)
                failures.push_back(entries[i].message);
        return failures;
    }
};

TEST_F(CoreScriptingRecordTest, ANormalStartFindsEveryEntryAndLogsNoFailedLookup)
{
    GetMonoManagerPtr()->AwakeFromLoad(0);
    EXPECT_EQ(LookupFailures(), std::vector<std::string>());

    // The documented checked entries, each found in the loaded assemblies
    // through the checked lookups, which log nothing.
    for (const char* text : kDocumentedEntries)
    {
        const DocumentedEntry entry = Parse(text);
        if (!entry.checked)
            continue;
        const bool found =
            entry.methodName.empty()
                ? GetScriptingClassChecked("KovexEngine.dll", entry.nameSpace.c_str(), entry.className.c_str()) !=
                      nullptr
                : GetScriptingMethodChecked("KovexEngine.dll", entry.nameSpace.c_str(), entry.className.c_str(),
                                            entry.methodName.c_str()) != nullptr;
        EXPECT_TRUE(found) << text;
    }
    EXPECT_EQ(LookupFailures(), std::vector<std::string>());
}

TEST_F(CoreScriptingRecordTest, TheRecordHoldsEveryEntryInOrderAndOfItsLookupKind)
{
    GetMonoManagerPtr()->AwakeFromLoad(0);
    // The engine's table holds them all, in this order, of this lookup kind,
    // and the record filled at start has every one.
    const auto entries = GetCoreScriptingEntries();
    ASSERT_EQ(entries.size(), std::size(kDocumentedEntries));
    const CoreScriptingClasses& record = GetCoreScriptingClasses();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const DocumentedEntry expected = Parse(kDocumentedEntries[i]);
        const CoreScriptingEntry& entry = entries[i];
        EXPECT_EQ(entry.nameSpace, expected.nameSpace) << kDocumentedEntries[i];
        EXPECT_EQ(entry.className, expected.className) << kDocumentedEntries[i];
        EXPECT_EQ(entry.methodName != nullptr ? entry.methodName : "", expected.methodName) << kDocumentedEntries[i];
        EXPECT_EQ(entry.checked, expected.checked) << kDocumentedEntries[i];
        if (entry.methodName == nullptr)
            EXPECT_EQ(record.*entry.klass, GetScriptingClass("KovexEngine.dll", entry.nameSpace, entry.className))
                << kDocumentedEntries[i];
        else
            EXPECT_EQ(record.*entry.method,
                      GetScriptingMethod("KovexEngine.dll", entry.nameSpace, entry.className, entry.methodName))
                << kDocumentedEntries[i];
        const bool stored =
            entry.methodName == nullptr ? record.*entry.klass != nullptr : record.*entry.method != nullptr;
        if (entry.checked)
        {
            EXPECT_TRUE(stored) << kDocumentedEntries[i];
        }
    }

    // An entry that is gone stays null; the others are still found.
    {
        Hidden hidden(zarvik_class_get_image(record.engineObject), "KovexEngine", "AssemblyIsEditorAssembly", nullptr);
        ASSERT_TRUE(hidden.Hid());
        FillCoreScriptingClasses();
        EXPECT_EQ(GetCoreScriptingClasses().assemblyIsEditorAssembly, nullptr);
        EXPECT_NE(GetCoreScriptingClasses().gameCenterSafeSetUserImage, nullptr);
    }
    FillCoreScriptingClasses();
    EXPECT_NE(GetCoreScriptingClasses().assemblyIsEditorAssembly, nullptr);
}

TEST_F(CoreScriptingRecordTest, TheCoreLibraryHasTheUntypedCollectionsAndDates)
{
    GetMonoManagerPtr()->AwakeFromLoad(0);
    EXPECT_EQ(LookupFailures(), std::vector<std::string>());
    const CommonScriptingClasses& common = GetScriptingManager().GetCommonClasses();
    ASSERT_NE(common.hashtable, nullptr);
    ASSERT_NE(common.arrayList, nullptr);
    ASSERT_NE(common.iList, nullptr);
    ASSERT_NE(common.iDictionary, nullptr);
    ASSERT_NE(common.dateTime, nullptr);
    EXPECT_TRUE(zarvik_class_is_subclass_of(common.arrayList, common.iList, true));
    EXPECT_TRUE(zarvik_class_is_subclass_of(common.hashtable, common.iDictionary, true));
    EXPECT_FALSE(zarvik_class_is_subclass_of(common.arrayList, common.iDictionary, true));

    // Through the interface slots, an ArrayList's own methods answer.
    ZarvikObject* list = zarvik_object_new(common.arrayList);
    zarvik_runtime_invoke(zarvik_class_get_method_from_name(common.arrayList, ".ctor", 0), list, nullptr, nullptr);
    const ZarvikMethod* count =
        zarvik_object_get_virtual_method(list, zarvik_class_get_method_from_name(common.iList, "get_Count", 0));
    ASSERT_EQ(count, zarvik_class_get_method_from_name(common.arrayList, "get_Count", 0));
}

TEST_F(CoreScriptingRecordTest, AMissingEntryLogsTheCheckedLookupsMessageOrNothingWhenOptional)
{
    struct Case
    {
        bool coreLibrary;
        const char* nameSpace;
        const char* className;
        const char* methodName;
        const char* message; // null: nothing logged
    };
    const Case cases[] = {
        {false, "KovexEngine", "AssemblyIsEditorAssembly", nullptr,
         "Unable to find type [KovexEngine.dll]KovexEngine.AssemblyIsEditorAssembly"},
        {false, "KovexEngine", "AnimationCurve", nullptr,
         "Unable to find type [KovexEngine.dll]KovexEngine.AnimationCurve"},
        {false, "KovexEngine", "Gradient", nullptr, "Unable to find type [KovexEngine.dll]KovexEngine.Gradient"},
        {false, "KovexEngine", "Camera", "FireOnPreCull",
         "Unable to find method FireOnPreCull in [KovexEngine.dll]KovexEngine.Camera"},
        {false, "KovexEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", "PopulateLocalUser",
         "Unable to find method PopulateLocalUser in "
         "[KovexEngine.dll]KovexEngine.SocialPlatforms.GameCenter.GameCenterPlatform"},
        {false, "KovexEngine", "Vector3", nullptr, nullptr},
        {false, "KovexEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize", nullptr},
        {true, "System.Collections", "Hashtable", nullptr,
         "Unable to find type [mscorlib.dll]System.Collections.Hashtable"},
        {true, "System.Collections", "ArrayList", nullptr,
         "Unable to find type [mscorlib.dll]System.Collections.ArrayList"},
        {true, "System.Collections", "IList", nullptr, "Unable to find type [mscorlib.dll]System.Collections.IList"},
        {true, "System.Collections", "IDictionary", nullptr,
         "Unable to find type [mscorlib.dll]System.Collections.IDictionary"},
        {true, "System", "DateTime", nullptr, "Unable to find type [mscorlib.dll]System.DateTime"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + "." + (c.methodName != nullptr ? c.methodName : ""));
        ZarvikImage* image =
            c.coreLibrary ? zarvik_get_corlib() : zarvik_class_get_image(GetCoreScriptingClasses().engineObject);
        const size_t before = Entries().size();
        {
            Hidden hidden(image, c.nameSpace, c.className, c.methodName);
            EXPECT_TRUE(hidden.Hid());
            CommonScriptingClasses common;
            FillCoreLibraryScriptingClasses(common); // refills the record first
        }
        FillCoreScriptingClasses();
        if (c.message != nullptr)
            EXPECT_EQ(LookupFailures(before), std::vector<std::string>{c.message});
        else
            EXPECT_EQ(LookupFailures(before), std::vector<std::string>());
    }
}
}
