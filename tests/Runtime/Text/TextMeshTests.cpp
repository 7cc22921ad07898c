// The 3D text component: its own mesh, the placement by anchor and
// alignment, the mesh renderer it feeds, its stored form and its update when
// a font's atlas is rebuilt.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Text/TextMesh.h"
#include "tests/Runtime/Text/TextTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
class TextMeshTest : public TextTest
{
protected:
    // The components point at fonts, so the game objects are destroyed before the base class does
    // its own clearing up. The list holds game objects only, so a test may destroy a component by
    // itself without anything here being destroyed twice.
    void TearDown() override
    {
        for (Kovex::GameObject* gameObject : gameObjects)
            DestroyObjectImmediateChecked(gameObject, true);
        TextTest::TearDown();
    }
    // Each object is noted for TearDown, so tests never delete what they get from here.
    Kovex::GameObject* MakeGameObject(std::initializer_list<const char*> components)
    {
        gameObjects.push_back(CreateGameObject("Text", components));
        return gameObjects.back();
    }
    // Only sets members. Nothing is laid out until a test calls ApplyToMesh or the component's own
    // loading step does so.
    TextMesh* MakeTextMesh(Font* font, const char* text)
    {
        Kovex::GameObject* gameObject = MakeGameObject({"Transform", "TextMesh"});
        auto* textMesh = dynamic_cast<TextMesh*>(gameObject->QueryComponentExactClassID(TextMesh::kClassID));
        textMesh->m_Font = font;
        textMesh->m_Text = EngineString(text);
        return textMesh;
    }
    // The cached layout that the text mesh copied.
    const CachedTextMesh* RecordOf(const TextMesh& textMesh)
    {
        // The request holds a bare pointer to the characters, so the text is kept in the fixture.
        // When the outer vector grows it moves the inner ones, and their buffers stay where they
        // are.
        texts.push_back(U16(textMesh.m_Text.c_str()));
        // Finds the record by asking with the component's own values. Size, style and colour are
        // not passed on and keep the request's defaults, so this suits text meshes that leave
        // those alone.
        TextGeneratorRequest request;
        request.text = texts.back().data();
        request.length = int(texts.back().size());
        request.font = textMesh.m_Font;
        request.anchor = textMesh.m_Anchor;
        request.alignment = textMesh.m_Alignment;
        request.richText = textMesh.m_RichText;
        request.tabSize = textMesh.m_TabSize;
        request.lineSpacing = textMesh.m_LineSpacing;
        return GetGenerator(request);
    }

    std::vector<Kovex::GameObject*> gameObjects;
    std::vector<std::vector<uint16_t>> texts;
};

TEST_F(TextMeshTest, TheLayoutIsScaledFlippedAndPlacedByAnchorAndAlignment)
{
    Font* font = MakeGridFont();
    // In text widths and heights: where the text's bounds end up.
    struct Case
    {
        int anchor, alignment;
        float left, right, bottom, top;
    };
    // Anchors count along rows of three from the upper left: anchor % 3 is the column and anchor /
    // 3 the row. Anchor 7 is row 2, column 1, so the text spans -0.5 to 0.5 across and sits above
    // the origin, 0 to 1. Unlike in the layout, y points up here.
    const Case cases[] = {
        {0, 0, 0, 1, -1, 0}, // upper left: hangs right and down from the origin
        {4, 0, -0.5f, 0.5f, -0.5f, 0.5f},
        {8, 0, -1, 0, 0, 1}, // lower right: sits left of and above it
        {0, 1, 0, 1, -1, 0}, // centred lines still start at an upper-left anchor
        {2, 2, -1, 0, -1, 0},
        {7, 1, -0.5f, 0.5f, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << ", alignment " << c.alignment);
        // Two lines of unequal width, 90 and 30, so that alignment moves the second line within
        // the bounds.
        TextMesh* textMesh = MakeTextMesh(font, "WWW\nW");
        textMesh->m_Anchor = int16_t(c.anchor);
        textMesh->m_Alignment = int16_t(c.alignment);
        textMesh->m_CharacterSize = 2;
        textMesh->m_OffsetZ = 0.25f;
        textMesh->ApplyToMesh();
        const CachedTextMesh* record = RecordOf(*textMesh);
        ASSERT_NE(record, nullptr);
        // The font's pixel scale times the character size of 2 set above.
        const float k = font->m_PixelScale * 2;
        const float w = record->bounds.width * k, h = record->bounds.height * k;
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);

        Mesh* mesh = textMesh->GetMesh();
        ASSERT_NE(mesh, nullptr);
        const AABB& bounds = mesh->GetLocalAABB();
        // The table holds fractions of the text's size, so they are multiplied by the scaled width
        // and height before comparing.
        EXPECT_NEAR(bounds.GetMin().x, c.left * w, 1e-4f);
        EXPECT_NEAR(bounds.GetMax().x, c.right * w, 1e-4f);
        EXPECT_NEAR(bounds.GetMin().y, c.bottom * h, 1e-4f);
        EXPECT_NEAR(bounds.GetMax().y, c.top * h, 1e-4f);

        // Every vertex is the layout's, scaled by k with y flipped, moved by
        // the same offset, at the offset z.
        ASSERT_EQ(mesh->GetVertexCount(), record->mesh->GetVertexCount());
        std::vector<Vector3f> own(mesh->GetVertexCount()), laid(mesh->GetVertexCount());
        mesh->GetVertices(own.data());
        record->mesh->GetVertices(laid.data());
        // The offset is worked out from the first vertex, and the loop then asks that all vertices
        // share it. For y the flip turns the subtraction into a sum: own = -laid x k + dy gives dy
        // = own + laid x k.
        const float dx = own[0].x - laid[0].x * k, dy = own[0].y + laid[0].y * k;
        for (size_t v = 0; v < own.size(); ++v)
        {
            EXPECT_NEAR(own[v].x, laid[v].x * k + dx, 1e-4f);
            EXPECT_NEAR(own[v].y, -laid[v].y * k + dy, 1e-4f);
            EXPECT_FLOAT_EQ(own[v].z, 0.25f);
        }
        // Flipping y does not reorder the triangles: the indices have to match the layout's one by
        // one.
        dynamic_array<uint32_t> ownTriangles(MemLabel::TempAlloc), laidTriangles(MemLabel::TempAlloc);
        mesh->GetTriangles(ownTriangles);
        record->mesh->GetTriangles(laidTriangles);
        EXPECT_EQ(std::vector<uint32_t>(ownTriangles.begin(), ownTriangles.end()),
                  std::vector<uint32_t>(laidTriangles.begin(), laidTriangles.end()));
    }
}

TEST_F(TextMeshTest, TheMeshRendererDrawsTheOwnMeshWhicheverCameFirst)
{
    Font* font = MakeGridFont();
    // This text mesh gets its renderer before it is laid out; the second one below is laid out
    // first. Both orders must leave the renderer with the text's mesh.
    TextMesh* before = MakeTextMesh(font, "early");
    std::string refused;
    ASSERT_NE(AddComponent(before->GetGameObject(), MeshRenderer::kClassID, nullptr, &refused), nullptr) << refused;
    before->ApplyToMesh();

    TextMesh* after = MakeTextMesh(font, "late");
    after->ApplyToMesh();
    ASSERT_NE(AddComponent(after->GetGameObject(), MeshRenderer::kClassID, nullptr, &refused), nullptr) << refused;

    for (TextMesh* textMesh : {before, after})
    {
        auto* renderer =
            dynamic_cast<MeshRenderer*>(textMesh->GetGameObject().QueryComponentExactClassID(MeshRenderer::kClassID));
        ASSERT_NE(renderer, nullptr);
        Mesh* mesh = textMesh->GetMesh();
        EXPECT_EQ(renderer->GetSharedMeshID(), mesh->GetInstanceID());
        EXPECT_EQ(mesh->GetHideFlags(), 61u); // hidden and never saved
        EXPECT_GT(mesh->GetVertexCount(), 0u);
    }

    // The own mesh goes with its component.
    const int32_t meshID = after->GetMesh()->GetInstanceID();
    // The id was read beforehand because the component may not be touched after this call. Its
    // game object lives on until TearDown.
    DestroyObjectImmediateChecked(after, true);
    EXPECT_EQ(FindInstanceIDInMap(meshID), nullptr);
}

TEST_F(TextMeshTest, AStoredTextMeshComesBackAndLaysItselfOut)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    TextMesh* written = MakeTextMesh(font, "Kovex 偶像");
    written->m_Anchor = 4;
    written->m_Alignment = 1;
    written->m_CharacterSize = 0.5f;
    written->m_LineSpacing = 1.5f;
    written->m_TabSize = 8;
    written->m_FontSize = 24;
    written->m_FontStyle = kStyleBold;
    written->m_RichText = false;
    written->m_OffsetZ = -1;
    written->m_Color = ColorRGBA32(10, 20, 30, 40);
    const dynamic_array<uint8_t> bytes = WriteStream(*written);

    TextMesh* read = MakeTextMesh(nullptr, "");
    // Reading has to use up exactly the bytes that were written. A field of another size, or one
    // left out on one side, would show in the count or in the values below.
    ASSERT_EQ(ReadStream(*read, bytes), bytes.size());
    EXPECT_STREQ(read->m_Text.c_str(), "Kovex 偶像");
    // The font is still loaded, so the stored reference leads back to the very same object, not to
    // a copy.
    EXPECT_EQ(static_cast<Font*>(read->m_Font), font);
    EXPECT_EQ(read->m_Anchor, 4);
    EXPECT_EQ(read->m_Alignment, 1);
    EXPECT_FLOAT_EQ(read->m_CharacterSize, 0.5f);
    EXPECT_FLOAT_EQ(read->m_LineSpacing, 1.5f);
    EXPECT_FLOAT_EQ(read->m_TabSize, 8);
    EXPECT_EQ(read->m_FontSize, 24);
    EXPECT_EQ(read->m_FontStyle, int(kStyleBold));
    EXPECT_FALSE(read->m_RichText);
    EXPECT_FLOAT_EQ(read->m_OffsetZ, -1);
    EXPECT_EQ(read->m_Color, ColorRGBA32(10, 20, 30, 40));

    // No ApplyToMesh is called here: waking after the load has to do the layout by itself.
    read->AwakeAfterLoad(0);
    Mesh* mesh = read->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // "Kovex " is 6 units and the two ideographs are one UTF-16 unit each, 8 in all, though they
    // take three bytes each in UTF-8.
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 8 + 4);
    std::vector<ColorRGBA32> colours(mesh->GetVertexCount());
    mesh->GetColors32(colours.data());
    EXPECT_EQ(colours[0], ColorRGBA32(10, 20, 30, 40));
}

TEST_F(TextMeshTest, AnAtlasRebuildLaysEveryTextMeshOutAgain)
{
    Font* font = LoadDynamicFont(kDejaVuSansPath, 16);
    TextMesh* textMesh = MakeTextMesh(font, "rebuilt");
    textMesh->ApplyToMesh();
    Mesh* mesh = textMesh->GetMesh();
    const uint32_t vertexCount = mesh->GetVertexCount();
    // Seven letters and the end quad. The count is kept for comparison because the mesh is emptied
    // next.
    ASSERT_EQ(vertexCount, 4u * 7 + 4);
    mesh->Clear(false); // so that only a new layout can fill it

    // The rebuild empties the atlas and the cache; the text mesh asks for
    // its glyphs again, so the cache holds its layout once more.
    RebuildAllDynamicFontTextures();
    // Exactly one record: what was cached before the rebuild is gone, and the text mesh has asked
    // for its layout once more.
    ASSERT_EQ(GetCachedTextMeshes().size(), 1u);
    EXPECT_EQ(GetCachedTextMeshes()[0]->text, U16("rebuilt"));
    // The same mesh object is filled again, so a renderer that refers to it by id need not be
    // told.
    EXPECT_EQ(textMesh->GetMesh(), mesh);
    EXPECT_EQ(mesh->GetVertexCount(), vertexCount);
    // Size 0 and style 0 ask for the font's own size and plain style, as the text mesh did.
    EXPECT_TRUE(font->HasCharacterInTexture('r', 0, 0));
}

// Scenes are outside data: any stored value lays out without a fault.
TEST_F(TextMeshTest, StoredValuesOfAnyKindLayOutWithoutFault)
{
    Font* font = MakeGridFont();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int16_t anchor, alignment;
        float characterSize, lineSpacing, tabSize;
        int32_t fontSize, fontStyle;
    };
    // Anchors outside 0 to 8, alignments outside 0 to 2, and numbers that are NaN, huge, negative
    // or at the ends of their type.
    const Case cases[] = {
        {-7, -1, nan, nan, nan, -5, -1},
        {100, 9, 1e30f, 0, 1e30f, 100000, 99},
        {9, 3, 0, -1e30f, -1e30f, INT32_MIN, INT32_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor << ", tab size " << c.tabSize);
        TextMesh* textMesh = MakeTextMesh(font, "A\tB\nC");
        textMesh->m_Anchor = c.anchor;
        textMesh->m_Alignment = c.alignment;
        textMesh->m_CharacterSize = c.characterSize;
        textMesh->m_LineSpacing = c.lineSpacing;
        textMesh->m_TabSize = c.tabSize;
        textMesh->m_FontSize = c.fontSize;
        textMesh->m_FontStyle = c.fontStyle;
        textMesh->ApplyToMesh();
        ASSERT_NE(textMesh->GetMesh(), nullptr);
        // Only the number of vertices is checked, as it depends on the five characters alone.
        // Positions may be meaningless when the scale is not a number.
        EXPECT_EQ(textMesh->GetMesh()->GetVertexCount(), 4u * 5 + 4);
    }
    // A tab size that is no number has no stops: the pen stays.
    const CachedTextMesh* record = GetCachedTextMeshes().front();
    // Five characters and the end make six positions. Entry 1 is the pen before the tab and entry
    // 2 the pen after it, so equal x means that the tab did not move it.
    ASSERT_EQ(record->cursorPositions.size(), 6u);
    EXPECT_FLOAT_EQ(record->cursorPositions[2].x, record->cursorPositions[1].x);
}

TEST_F(TextMeshTest, WithoutAnyFontTheMeshStaysEmpty)
{
    // The test programs hold no built-in resources, so there is no font to
    // fall back on.
    TextMesh* textMesh = MakeTextMesh(nullptr, "nothing");
    // The test means something only if no fallback font turns up, so it stops here when there is
    // one.
    ASSERT_EQ(textMesh->GetFont(), nullptr);
    textMesh->ApplyToMesh();
    Mesh* mesh = textMesh->GetMesh();
    // The mesh object exists even without a font; only its contents are missing, so callers need
    // not expect a null mesh after ApplyToMesh.
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 0u);
    // Without a font no layout record is left behind in the cache either.
    EXPECT_TRUE(GetCachedTextMeshes().empty());
}
} // namespace
