// The internal calls that load a bundle's assets: entries matched by name,
// kept only when their wrapper's class is the requested one or derives
// from it, handed back as wrappers.
#include <gtest/gtest.h>

#include "Runtime/Loading/Managed/AssetBundleBindings.h"
#include "Runtime/Loading/Objects/AssetBundle.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "tests/support/Scripting/TestScripts.h"

namespace
{
class AssetBundleBindingsTest : public ScriptingFixture
{
};

// Refers to the asset by instance ID only, so the asset has to stay alive for as long as lookups
// should find it. Entries sharing a path are kept side by side; the count of 2 for "hero" depends
// on that.
void AddEntry(AssetBundle& bundle, const std::string& path, Object& asset)
{
    AssetInfo info;
    info.asset.SetInstanceID(asset.GetInstanceID());
    bundle.m_Container.emplace(path, info);
}

TEST_F(AssetBundleBindingsTest, AssetsComeBackByNameAndRequestedClass)
{
    RegisterAssetBundleInternalCalls();
    RegisterAllInternalCalls();
    using LoadAsset = ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr);
    using LoadAll = ScriptingArrayPtr (*)(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr);
    // The lookup by name yields an untyped pointer, so the compiler can't check these signatures:
    // they must match the registered functions exactly.
    auto loadAsset = reinterpret_cast<LoadAsset>(zarvik_resolve_icall("KovexEngine.AssetBundle::LoadAsset_Internal"));
    auto loadAll =
        reinterpret_cast<LoadAll>(zarvik_resolve_icall("KovexEngine.AssetBundle::LoadAssetWithSubAssets_Internal"));
    ASSERT_NE(loadAsset, nullptr);
    ASSERT_NE(loadAll, nullptr);

    AssetBundle* bundle = MakeObject<AssetBundle>();
    Kovex::GameObject* hero = MakeGameObject("hero");
    Kovex::GameObject* villain = MakeGameObject("villain");
    AddEntry(*bundle, "hero", *hero);
    // Two assets share the path "hero", and villain appears again under a longer path: three
    // entries for two objects.
    AddEntry(*bundle, "hero", *villain);
    AddEntry(*bundle, "zz/villain", *villain);
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(bundle);
    ASSERT_NE(self, nullptr);
    ASSERT_NE(GetOrCreateScriptingWrapper(hero), nullptr);
    const TestEngineClasses& classes = GetTestEngineClasses();
    // The three requested classes are the assets' own class, a base of it, and one that neither
    // asset has.
    ScriptingObjectPtr gameObjectType = scripting_class_get_type_object(classes.gameObject);
    ScriptingObjectPtr objectType = scripting_class_get_type_object(classes.object);
    ScriptingObjectPtr transformType = scripting_class_get_type_object(classes.transform);

    // Two entries match, and the one added first wins. Comparing pointers works because asking
    // again for an object's wrapper returns the same one.
    EXPECT_EQ(loadAsset(self, scripting_string_new("hero"), gameObjectType), GetOrCreateScriptingWrapper(hero));
    // No entry's whole path is "villain", so this matches the last part of "zz/villain". It also
    // shows that a base class is accepted.
    EXPECT_EQ(loadAsset(self, scripting_string_new("villain"), objectType), GetOrCreateScriptingWrapper(villain));
    // The name matches but the class doesn't, which gives null just as an unknown name does.
    EXPECT_EQ(loadAsset(self, scripting_string_new("hero"), transformType), nullptr);
    EXPECT_EQ(loadAsset(self, scripting_string_new("nobody"), objectType), nullptr);

    ScriptingArrayPtr both = loadAll(self, scripting_string_new("hero"), gameObjectType);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(scripting_array_length(both), 2u);
    ScriptingArrayPtr everything = loadAll(self, scripting_string_new(""), objectType);
    ASSERT_NE(everything, nullptr);
    // Villain counts once for each of its two entries: results aren't merged by object.
    EXPECT_EQ(scripting_array_length(everything), 3u);
    ScriptingArrayPtr none = loadAll(self, scripting_string_new(""), transformType);
    // When nothing fits, the array call returns an empty array, where the single call returns
    // null.
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(scripting_array_length(none), 0u);

    DestroySingleObject(bundle);
    DestroyObjectImmediateChecked(hero, true);
    DestroyObjectImmediateChecked(villain, true);
}
}
