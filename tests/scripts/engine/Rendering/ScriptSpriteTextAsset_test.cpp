// Sprites, sorting layers, text assets and lights' colour reached from
// scripts through the engine assembly: the sprite's rectangles, border and texture, the data
// utility's UVs, padding and minimum size (worked by hand from a 64 x 32
// texture below), a sorting layer's place beside the default one, and a
// text asset's contents as characters and as bytes, and a light's colour
// read and set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Lighting/Light.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/TagManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "scripts/engine/RenderingAssets.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// Compares component by component with a tolerance for float rounding, so a failure names the
// component that differs.
void ExpectVector(const Vector4& value, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(value.x, x);
    EXPECT_FLOAT_EQ(value.y, y);
    EXPECT_FLOAT_EQ(value.z, z);
    EXPECT_FLOAT_EQ(value.w, w);
}
}

class ScriptSpriteTextAssetTest : public ScriptRenderingTest
{
protected:
    // Produces a native object of the given class, resets it and wraps it for scripts. The wrapper
    // comes back through the parameter and the native object as the result, so a test can change
    // one side and read the other. The object is passed to Keep, so the reference is good until
    // teardown and the caller must not destroy it.
    template <class Native>
    Native& Make(ZarvikObject*& wrapper)
    {
        auto* native =
            static_cast<Native*>(::Object::Produce(Native::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        native->Reset();
        wrapper = GetOrCreateScriptingWrapper(native);
        Keep(wrapper);
        return *native;
    }
};

TEST_F(ScriptSpriteTextAssetTest, TheSpritesRectanglesBorderAndTextureAndTheDataUtilitysValues)
{
    Texture2D* texture = New<Texture2D>();
    Texture2D_ctor(texture, 64, 32, nullptr);
    Keep(texture);
    ZarvikObject* wrapper = nullptr;
    ::Sprite& native = Make<::Sprite>(wrapper);
    // Sprite without :: is the script class and ::Sprite the native one; both names refer here to
    // the two sides of the same object.
    auto* sprite = reinterpret_cast<Sprite*>(wrapper);

    // Without a texture the UVs are the whole of one.
    EXPECT_EQ(Sprite_get_texture(sprite, nullptr), nullptr);
    ExpectVector(DataUtility_GetOuterUV(nullptr, sprite, nullptr), 0, 0, 1, 1);

    // The rectangle, the border and the texture rectangle all differ, so a getter that returned
    // the wrong one would be noticed. The texture rectangle is smaller than the sprite's, as if
    // empty edges had been trimmed: it spans 4 to 28 across and 2 to 14 up.
    native.SetRect(Rectf(0, 0, 32, 16));
    native.SetBorder(Vector4f(2, 3, 4, 5));
    native.SetPixelsToUnits(50);
    native.GetRenderData().texture = static_cast<::Texture2D*>(ScriptingWrapperGetCachedPtr(texture));
    native.GetRenderData().textureRect = Rectf(4, 2, 24, 12);
    native.GetRenderData().textureRectOffset = Vector2f(4, 2);

    const Rect rect = Sprite_get_rect(sprite, nullptr);
    EXPECT_FLOAT_EQ(rect.width, 32);
    EXPECT_FLOAT_EQ(rect.height, 16);
    const Rect textureRect = Sprite_get_textureRect(sprite, nullptr);
    EXPECT_FLOAT_EQ(textureRect.x, 4);
    EXPECT_FLOAT_EQ(textureRect.y, 2);
    EXPECT_FLOAT_EQ(textureRect.width, 24);
    EXPECT_FLOAT_EQ(textureRect.height, 12);
    // The packing mode is the settings' two low bits; 1, tight packing, has
    // no texture rectangle (the bits above are the packing rotation).
    struct PackingCase
    {
        uint32_t settings;
        bool rectangle;
    };
    // 1 | (4 << 2) is 17, whose two low bits are 1, so it is refused; 4 << 2 is 16, whose low bits
    // are 0, so it is accepted. A check of the whole number against 1 would wrongly let 17
    // through.
    for (const PackingCase& c : {PackingCase{0, true}, PackingCase{1, false}, PackingCase{2, true},
                                 PackingCase{3, true}, PackingCase{1 | (4 << 2), false}, PackingCase{4 << 2, true}})
    {
        native.GetRenderData().settingsRaw = c.settings;
        // The helper gives the raised exception as text, so one comparison covers both outcomes:
        // no text where a rectangle exists, the exact message where it does not.
        const std::string raised = ManagedExceptionRaisedBy([sprite] { Sprite_get_textureRect(sprite, nullptr); });
        EXPECT_EQ(raised, c.rectangle ? "" : "KovexException: Sprite is not rectangle-packed. TextureRect is invalid.")
            << "settings " << c.settings;
    }
    // The loop's last case leaves 16 in the settings; the values below are read with none of those
    // bits set.
    native.GetRenderData().settingsRaw = 0;
    ExpectVector(Sprite_get_border(sprite, nullptr), 2, 3, 4, 5);
    EXPECT_FLOAT_EQ(Sprite_get_pixelsPerUnit(sprite, nullptr), 50);
    EXPECT_EQ(Sprite_get_texture(sprite, nullptr), reinterpret_cast<Texture2D*>(texture));

    // Padding: the offset, then the rectangle less the offset and the
    // texture rectangle: 32 - (4 + 24), 16 - (2 + 12).
    ExpectVector(DataUtility_GetPadding(nullptr, sprite, nullptr), 4, 2, 4, 2);
    // Outer: the texture rectangle over the texture's 64 x 32.
    ExpectVector(DataUtility_GetOuterUV(nullptr, sprite, nullptr), 4 / 64.0f, 2 / 32.0f, 28 / 64.0f, 14 / 32.0f);
    // Inner: moved in by the border less the padding: (4 + 2 - 4) / 64,
    // (2 + 3 - 2) / 32, (28 - (4 - 4)) / 64, (14 - (5 - 2)) / 32.
    ExpectVector(DataUtility_GetInnerUV(nullptr, sprite, nullptr), 2 / 64.0f, 3 / 32.0f, 28 / 64.0f, 11 / 32.0f);
    // The minimum size is the sum of opposite borders, 2 + 4 across and 3 + 5 up. It stays in
    // pixels: the 50 pixels per unit do not divide it.
    const Vector2 minimum = DataUtility_GetMinSize(nullptr, sprite, nullptr);
    EXPECT_FLOAT_EQ(minimum.x, 6);
    EXPECT_FLOAT_EQ(minimum.y, 8);

    // A search from the end limited to position 0 can match only at the start, so this asks that
    // the text begin with the exception's name, whatever message follows.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { DataUtility_GetPadding(nullptr, nullptr, nullptr); })
                  .rfind("NullReferenceException", 0),
              0u);
}

TEST_F(ScriptSpriteTextAssetTest, ASortingLayersValueIsItsPlaceBesideTheDefaultLayer)
{
    TagManager* tags = GetTagManager();
    // Set only when no tag manager existed, so that the end of the test knows whether to destroy
    // it or leave it in place.
    TagManager* made = nullptr;
    if (tags == nullptr)
    {
        tags = made = static_cast<TagManager*>(
            ::Object::Produce(TagManager::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made->Reset();
        SetGlobalManager(kTagManager, made);
    }
    // A copy of the layers, not a reference, because the next call replaces the list it came from.
    const std::vector<SortingLayerEntry> kept = tags->GetSortingLayers();
    tags->SetSortingLayersForTests(
        {{"Back", 7, false}, {"Far back", 8, false}, {"Default", 0, false}, {"Front", 9, false}});
    struct Case
    {
        int32_t id;
        int32_t value;
    };
    // The value is the layer's index less the default layer's, which is 2 here: Back is 0 - 2 =
    // -2, Far back 1 - 2 = -1 and Front 3 - 2 = 1. The IDs play no part in the order. An unknown
    // ID gives 0, the same value as the default layer.
    for (const Case& c : {Case{7, -2}, Case{8, -1}, Case{0, 0}, Case{9, 1}, Case{12345, 0}})
        EXPECT_EQ(SortingLayer_GetLayerValueFromID(nullptr, c.id, nullptr), c.value) << "layer " << c.id;
    // Put back even after a failed EXPECT above, since those do not leave the test; an ASSERT
    // there would skip it and leave the test's layers to later tests.
    tags->SetSortingLayersForTests(kept);
    if (made != nullptr)
    {
        SetGlobalManager(kTagManager, nullptr);
        DestroySingleObject(made);
    }
}

TEST_F(ScriptSpriteTextAssetTest, ATextAssetsTextIsItsCharactersAndItsBytesAreItsUTF8)
{
    ZarvikObject* wrapper = nullptr;
    ::TextAsset& native = Make<::TextAsset>(wrapper);
    auto* asset = reinterpret_cast<TextAsset*>(wrapper);
    // Read before any contents are set, to cover the asset as Reset leaves it.
    ZarvikArray* empty = TextAsset_get_bytes(asset, nullptr);
    ASSERT_NE(empty, nullptr) << "an empty asset has an empty array, not none";
    EXPECT_EQ(zarvik_array_length(empty), 0u);

    // Ten bytes but nine characters: the accented letter takes two bytes, and the line break
    // counts as one character.
    const std::string utf8 = "caf\xc3\xa9\nline";
    native.SetScript(EngineString(utf8), false);
    ZarvikString* text = TextAsset_get_text(asset, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(zarvik_string_length(text), 9) << "\xc3\xa9 is one character";
    ZarvikArray* bytes = TextAsset_get_bytes(asset, nullptr);
    ASSERT_EQ(zarvik_array_length(bytes), utf8.size());
    // Both sides are compared as unsigned bytes, since a plain char may be signed and 0xc3 would
    // then turn negative.
    for (size_t i = 0; i < utf8.size(); ++i)
        EXPECT_EQ(zarvik::ArrayAt<uint8_t>(bytes, int64_t(i)), uint8_t(utf8[i])) << "byte " << i;
}

// The text is read up to its first NUL byte; the bytes are all of them.
TEST_F(ScriptSpriteTextAssetTest, ATextAssetsTextEndsAtItsFirstNulWhileItsBytesGoOn)
{
    ZarvikObject* wrapper = nullptr;
    ::TextAsset& native = Make<::TextAsset>(wrapper);
    auto* asset = reinterpret_cast<TextAsset*>(wrapper);
    struct Case
    {
        std::string stored;
        int characters;
    };
    // The lengths are given explicitly because a string built from the bare literal would stop at
    // its first NUL. The third case has seven bytes: three letters, two bytes for the accented one
    // and two NULs, so four characters are read. The second starts with a NUL and reads as empty
    // text, though not as null.
    const Case cases[] = {
        {std::string("ab\0cd", 5), 2},
        {std::string("\0tail", 5), 0},
        {std::string("caf\xc3\xa9\0\0", 7), 4},
        {std::string("no nul"), 6},
    };
    for (const Case& c : cases)
    {
        // Data and size are passed together for the same reason, so the bytes after a NUL reach
        // the asset.
        native.SetScript(EngineString(c.stored.data(), c.stored.size()), false);
        ZarvikString* text = TextAsset_get_text(asset, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(zarvik_string_length(text), c.characters) << c.characters;
        // The array must be as long as what was stored: 5 bytes for the first case, although its
        // text has only 2 characters.
        EXPECT_EQ(zarvik_array_length(TextAsset_get_bytes(asset, nullptr)), c.stored.size()) << c.characters;
    }
}

TEST_F(ScriptSpriteTextAssetTest, ALightsColourIsReadAndSetThroughTheEngineLight)
{
    ::Light* native = Get<::Light>(MakeGameObject({"Light"}));
    auto* light = static_cast<Light*>(GetOrCreateScriptingWrapper(native));
    // Set from the script side and read on the native light, then the other way round below, so a
    // setter and getter that shared the same mistake could not hide it from each other. The three
    // channels differ, so swapped ones would show.
    Light_set_color(light, Color{0.25f, 0.5f, 0.75f, 1.0f}, nullptr);
    EXPECT_FLOAT_EQ(native->GetColor().r, 0.25f);
    EXPECT_FLOAT_EQ(native->GetColor().g, 0.5f);
    EXPECT_FLOAT_EQ(native->GetColor().b, 0.75f);
    // Every channel changes from the value set above, so a getter returning the earlier colour
    // would fail.
    native->SetColor(ColorRGBAf(1.0f, 0.0f, 0.5f, 0.5f));
    const Color read = Light_get_color(light, nullptr);
    EXPECT_FLOAT_EQ(read.r, 1.0f);
    EXPECT_FLOAT_EQ(read.g, 0.0f);
    EXPECT_FLOAT_EQ(read.b, 0.5f);
    EXPECT_FLOAT_EQ(read.a, 0.5f);
    // A null light must raise the managed exception, not crash in native code; as with the sprite,
    // only the start of the text is compared.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { Light_get_color(nullptr, nullptr); }).rfind("NullReferenceException", 0),
              0u);
}
}
