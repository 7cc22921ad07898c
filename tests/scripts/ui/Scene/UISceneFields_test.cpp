// UI components saved in a first level by the engine's data writer load
// with their values: an image's fill settings and sprite-free defaults, a
// raw image's texture rectangle, a shadow's colour and distance, a text's
// string and font through its properties, and the
// run-time fields (the override sprite, the alpha threshold) keep their
// constructor defaults because they are not stored.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/Font.h"
#include "platform/zarvik/Metadata.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Font.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/PropertyUpdate.h"
#include "scripts/ui/UIObjects.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"

namespace KovexEngine::UI
{
namespace
{
// Describe writes one scripted object per entry into the level, and a setter on each entry fills
// the managed instance's fields before they are stored. Once the player has loaded that level, the
// tests find an instance by its game object's name and compare its fields with what the setter
// wrote, with constructor defaults, or with corrected values. The names are the only link between
// the entries and the tests. Set and Loaded both cast the managed instance to T unchecked, so T
// must match the class named in the entry.
template <class T>
std::function<void(::MonoBehaviour&)> Set(std::function<void(T&)> set)
{
    // The setter is captured by value because the returned callback outlives the temporary it was
    // built from. The instance is dereferenced at once, so it must exist when the callback runs.
    return [set](::MonoBehaviour& behaviour) { set(*reinterpret_cast<T*>(behaviour.GetInstance())); };
}

class UISceneFieldsTest : public BootedPlayerTest
{
protected:
    void Describe(EngineDataDescription& description) override
    {
        // Describe runs again for each test's fixture, but a function's static is initialised once
        // per process, so the assemblies are registered only on the first run.
        static const bool registered = []
        {
            RegisterKovexEngineAssembly();
            RegisterUIAssembly();
            return true;
        }();
        (void)registered;
        // The scripting runtime may still be up from an earlier test. If starting it fails,
        // ASSERT_TRUE returns from Describe alone, leaving the description unfilled.
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        PublishObjectScripting();
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            manager = static_cast<MonoManager*>(
                ::Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        std::vector<EngineString>& names = manager->GetAssemblyNames();
        // An existing manager may still hold names from an earlier test. Clearing first keeps the
        // list at exactly two entries, and it is complete before AwakeFromLoad.
        names.clear();
        names.push_back(EngineString("KovexEngine.dll"));
        names.push_back(EngineString("KovexEngine.UI.dll"));
        manager->AwakeFromLoad(0);

        description.scriptAssemblies = {"KovexEngine.dll", "KovexEngine.UI.dll"};
        // One level holds the three classes, each behaviour with its own
        // class's stored fields.
        description.firstLevelScripts = {
            {"Drop", "KovexEngine.UI", "Shadow", "KovexEngine.UI.dll",
             Set<ShadowObject>(
                 [](ShadowObject& shadow)
                 {
                     // The loaded distance can be told from a default: a newly made shadow has x =
                     // 1, and this one stores 3.
                     shadow.m_EffectColor = {0, 0, 1, 1};
                     shadow.m_EffectDistance = {3, -4};
                     shadow.m_UseGraphicAlpha = false;
                 })},
            {"Fill", "KovexEngine.UI", "Image", "KovexEngine.UI.dll",
             Set<ImageObject>(
                 [](ImageObject& image)
                 {
                     image.m_Type = ImageType::Filled;
                     image.m_FillMethod = FillMethod::Horizontal;
                     image.m_FillAmount = 0.3f;
                     // Origin 1 is valid for a horizontal fill and 0.3 lies within 0..1, so
                     // loading must leave both alone.
                     image.m_FillOrigin = 1;
                     image.m_FillClockwise = false;
                     image.m_Color = {1, 0, 0, 0.5f};
                     image.m_RaycastTarget = false;
                     // Set on the instance being saved, but expected to be lost: the loaded image
                     // must show 1, not 0.25.
                     image.m_AlphaHitThreshold = 0.25f;
                 })},
            // Fill settings out of range, as older or hand-edited data holds.
            {"Overfilled", "KovexEngine.UI", "Image", "KovexEngine.UI.dll",
             Set<ImageObject>(
                 [](ImageObject& image)
                 {
                     // Both values are too high for this method: origin 6 must load as 0 and
                     // amount 1.5 as 1.
                     image.m_FillMethod = FillMethod::Radial90;
                     image.m_FillOrigin = 6;
                     image.m_FillAmount = 1.5f;
                 })},
            {"Underfilled", "KovexEngine.UI", "Image", "KovexEngine.UI.dll",
             Set<ImageObject>(
                 [](ImageObject& image)
                 {
                     // The low end of the amount: -0.5 must load as 0. Origin 2 is one that a
                     // vertical fill does not have, so it becomes 0 as well.
                     image.m_FillMethod = FillMethod::Vertical;
                     image.m_FillOrigin = 2;
                     image.m_FillAmount = -0.5f;
                 })},
            {"Video", "KovexEngine.UI", "RawImage", "KovexEngine.UI.dll",
             Set<RawImageObject>(
                 [](RawImageObject& raw) {
                     // The order is x, y, width, height: the right half of the texture at full
                     // height.
                     raw.m_UVRect = {0.5f, 0, 0.5f, 1};
                 })},
            {"Label", "KovexEngine.UI", "Text", "KovexEngine.UI.dll",
             Set<TextObject>([](TextObject& text) { text.m_Text = zarvik_string_new("hello"); })},
        };
    }

    // The managed wrapper of the named game object.
    KovexEngine::GameObject* GameObjectNamed(const char* name)
    {
        // The search goes through behaviours rather than game objects, so an object without a
        // script is not found and gives null.
        dynamic_array<::Object*> found(MemLabel::DynamicArray);
        ::Object::FindObjectsOfType(kClassMonoBehaviour, found);
        for (::Object* object : found)
        {
            auto* behaviour = static_cast<::MonoBehaviour*>(object);
            if (behaviour->GetGameObjectPtr() != nullptr && std::string(behaviour->GetGameObject().GetName()) == name)
                return reinterpret_cast<KovexEngine::GameObject*>(
                    GetOrCreateScriptingWrapper(&behaviour->GetGameObject()));
        }
        return nullptr;
    }

    // The loaded instance of the behaviour on the named game object.
    template <class T>
    T* Loaded(const char* gameObject)
    {
        dynamic_array<::Object*> found(MemLabel::DynamicArray);
        ::Object::FindObjectsOfType(kClassMonoBehaviour, found);
        for (::Object* object : found)
        {
            auto* behaviour = static_cast<::MonoBehaviour*>(object);
            // The first behaviour on the named object is returned whatever its class, so the
            // result is certain only while that object carries a single behaviour.
            if (behaviour->GetGameObjectPtr() != nullptr &&
                std::string(behaviour->GetGameObject().GetName()) == gameObject)
                return reinterpret_cast<T*>(behaviour->GetInstance());
        }
        return nullptr;
    }
};

TEST_F(UISceneFieldsTest, StoredValuesLoadAndRunTimeFieldsKeepTheirDefaults)
{
    // Looked up before the shadow is added below. After that, "Fill" carries two behaviours and
    // the look-up by name could return either.
    ImageObject* image = Loaded<ImageObject>("Fill");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_Type, ImageType::Filled);
    EXPECT_EQ(image->m_FillMethod, FillMethod::Horizontal);
    // Exact comparison works because the same float literal is stored and read back with no
    // arithmetic in between.
    EXPECT_EQ(image->m_FillAmount, 0.3f);
    EXPECT_EQ(image->m_FillOrigin, 1);
    EXPECT_FALSE(image->m_FillClockwise);
    EXPECT_TRUE(image->m_FillCenter) << "a default that was stored as it was";
    EXPECT_EQ(image->m_Color.r, 1.0f);
    EXPECT_EQ(image->m_Color.a, 0.5f);
    EXPECT_FALSE(image->m_RaycastTarget);
    EXPECT_EQ(image->m_AlphaHitThreshold, 1.0f) << "not stored: the constructor's value";

    // GetOrAddComponent finds the loaded image and adds a missing shadow once.
    KovexEngine::GameObject* owner = GameObjectNamed("Fill");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(GetOrAddComponent<ImageObject>(owner), image);
    ShadowObject* added = GetOrAddComponent<ShadowObject>(owner);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_EffectDistance.x, 1.0f) << "a new component with its constructor's defaults";
    // The second call must return the shadow just added, not attach another.
    EXPECT_EQ(GetOrAddComponent<ShadowObject>(owner), added);
}

// Loading corrects an image's fill: an origin its method has not becomes
// 0, the amount is clamped to 0..1.
TEST_F(UISceneFieldsTest, LoadedFillSettingsOutOfRangeAreCorrected)
{
    struct Case
    {
        const char* name;
        int32_t origin;
        float amount;
    };
    // "Fill" is the control: its settings are in range, so the correction must not touch them.
    for (const Case& c : {Case{"Overfilled", 0, 1.0f}, Case{"Underfilled", 0, 0.0f}, Case{"Fill", 1, 0.3f}})
    {
        ImageObject* image = Loaded<ImageObject>(c.name);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->m_FillOrigin, c.origin) << c.name;
        EXPECT_EQ(image->m_FillAmount, c.amount) << c.name;
    }
}

TEST_F(UISceneFieldsTest, TheTextureRectangleLoads)
{
    RawImageObject* raw = Loaded<RawImageObject>("Video");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->m_UVRect.x, 0.5f);
    EXPECT_EQ(raw->m_UVRect.width, 0.5f);
    EXPECT_EQ(raw->m_UVRect.height, 1.0f);
    // The entry never sets a colour, so this is the constructor's value.
    EXPECT_EQ(raw->m_Color.g, 1.0f);
}

TEST_F(UISceneFieldsTest, ColourDistanceAndAlphaFlagLoad)
{
    ShadowObject* shadow = Loaded<ShadowObject>("Drop");
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->m_EffectColor.b, 1.0f);
    EXPECT_EQ(shadow->m_EffectDistance.x, 3.0f);
    EXPECT_EQ(shadow->m_EffectDistance.y, -4.0f);
    EXPECT_FALSE(shadow->m_UseGraphicAlpha);
}

// Scripts read and set a loaded text's string and font through its
// properties, each setter through the text's logic; a null string is
// stored as the empty one.
TEST_F(UISceneFieldsTest, ATextsStringAndFontAreProperties)
{
    TextObject* text = Loaded<TextObject>("Label");
    ASSERT_NE(text, nullptr);
    const ZarvikMethod* getText = zarvik_class_get_method_from_name(TextObject::zarvik_class, "get_text", 0);
    ASSERT_NE(getText, nullptr);
    EXPECT_TRUE(getText->flags & kZarvikMethodVirtual) << "scripts may override it";
    // The count of -1 matches any number of parameters, so one loop covers the getter and both
    // setters.
    for (const char* name : {"get_font", "set_font", "set_text"})
        EXPECT_NE(zarvik_class_get_method_from_name(TextObject::zarvik_class, name, -1), nullptr) << name;

    EXPECT_EQ(zarvik::Utf8Of(Text_get_text(text, nullptr)), "hello");
    Text_set_text(text, zarvik_string_new("bye"), nullptr);
    EXPECT_EQ(zarvik::Utf8Of(text->m_Text), "bye");
    Text_set_text(text, nullptr, nullptr);
    // Checked before the text is compared, so that a stored null cannot pass for an empty string.
    ASSERT_NE(text->m_Text, nullptr) << "a null string is stored as the empty one";
    EXPECT_EQ(zarvik::Utf8Of(text->m_Text), "");

    auto* font = static_cast<::Font*>(::Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
    font->Reset();
    auto* managed = reinterpret_cast<KovexEngine::Font*>(GetOrCreateScriptingWrapper(font));
    ASSERT_NE(managed, nullptr);
    Text_set_font(text, managed, nullptr);
    EXPECT_EQ(Text_get_font(text, nullptr), managed);
    // The setter must reach the font data object too, holding the same wrapper that the getter
    // returns.
    EXPECT_EQ(text->m_FontData->m_Font, managed);
    // The text lets go of the font before the native object is destroyed below.
    Text_set_font(text, nullptr, nullptr);
    EXPECT_EQ(Text_get_font(text, nullptr), nullptr);
    DestroySingleObject(font);
}
}
}
