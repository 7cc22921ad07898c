/*
 * Checks Text against a recording generator, a scripted font and plain counters, so no real font
 * engine or renderer takes part. Place wires a text to these. A test then changes the text or its
 * font data, and the change travels through the dirty marks and a canvas pass, or straight through
 * OnPopulateMesh, to the generator, whose vertices come back as a mesh. The generator's records
 * and the mesh are compared with worked values. The canvas update registry and the font tracker
 * are process-wide, so the fixture resets both around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripts/engine/Canvas.h"
#include "scripts/ui/Text.h"
#include "scripts/ui/UIAssembly.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI
{
namespace
{
// An Object whose m_CachedPtr is not null. It points at the object itself, so a copy would still
// point at its source; use these by address.
struct LiveObject : Object
{
    LiveObject() : Object{} { m_CachedPtr = this; }
};
// Two distinct fonts with static lifetime: Place gives g_Font to its texts, while g_Atlas belongs
// to no text.
LiveObject g_Font, g_Atlas;
// Only the address matters here: it identifies the canvas in Place.
const int kTextCanvas = 5;

// A generator that records what it was asked and answers with a fixed
// layout: one glyph quad per character at x = 10 i, 10 wide and 20 high,
// then the four trailing vertices.
class FakeGenerator : public TextGenerator
{
public:
    void Populate(const std::string& text, const TextGenerationSettings& settings) override
    {
        ++populations;
        lastText = text;
        lastSettings = settings;
        // Without this a second population would append its quads to those of the first.
        m_Verts.clear();
        // The bound is inclusive, which yields the trailing quad: "ab" gives three quads, 12
        // vertices, the last quad starting at x = 20.
        for (size_t i = 0; i <= text.size(); ++i)
        {
            const float x = 10.0f * static_cast<float>(i);
            // The corners run bottom left, top left, top right, bottom right, so vertex 4 i + 2 is
            // the top right one of glyph i.
            for (Vector2 corner : {Vector2{x, 0}, Vector2{x, 20}, Vector2{x + 10, 20}, Vector2{x + 10, 0}})
            {
                UIVertex v;
                v.position = {corner.x, corner.y, 0};
                m_Verts.push_back(v);
            }
        }
    }
    // Counts the call and keeps the vertices, so a test sees that Text asked for a fresh layout
    // without the fake changing its answer.
    void Invalidate() override { ++invalidations; }
    const std::vector<UIVertex>& verts() const override { return m_Verts; }
    // The answer is in generated pixels, before Text divides by its pixels per unit. The settings
    // are recorded so that a test can read the extents asked for, and the query does not count as
    // a population.
    float GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings) override
    {
        lastSettings = settings;
        return 10.0f * static_cast<float>(text.size());
    }
    // A fixed height whatever the text, so a test's expected value depends on the scale alone.
    float GetPreferredHeight(const std::string&, const TextGenerationSettings& settings) override
    {
        lastSettings = settings;
        return 40.0f;
    }

    int populations = 0, invalidations = 0;
    std::string lastText;
    TextGenerationSettings lastSettings;

private:
    std::vector<UIVertex> m_Verts;
};

class TextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entries left by an earlier test would otherwise take part in this test's canvas passes
        // and subscription checks.
        CanvasUpdateRegistry::instance().Reset();
        FontUpdateTracker::Reset();
    }
    void TearDown() override
    {
        CanvasUpdateRegistry::instance().Reset();
        FontUpdateTracker::Reset();
    }
    // A text on a canvas with a dynamic font; generators are recorded.
    void Place(Text& text, Rect rect = {-50, -10, 100, 20})
    {
        text.host.rect = rect;
        text.host.canvas = {&kTextCanvas, true};
        // One counter serves all texts placed by a test, so a test with two texts has to carry the
        // first one's marks along.
        text.host.markLayoutForRebuild = [this] { ++layoutMarks; };
        // Runs when the text first needs a generator, not in Place. The text owns the result; the
        // pointer kept in generators is valid only while the text keeps that generator.
        text.makeGenerator = [this](int capacity)
        {
            capacities.push_back(capacity);
            auto generator = std::make_unique<FakeGenerator>();
            generators.push_back(generator.get());
            return generator;
        };
        // Reads the fixture's font at the time of the call, so changing font in mid-test affects
        // texts already placed.
        text.fontInfo = [this](Object*) { return font; };
        // Written straight into the font data rather than through a setter, so placing a text
        // marks nothing dirty.
        text.fontData().m_Font = &g_Font;
    }
    // Calls OnPopulateMesh directly, so the text needs neither a dirty mark nor a renderer nor a
    // canvas pass to yield its mesh.
    MeshStreams Mesh(Text& text)
    {
        VertexHelper vh;
        text.OnPopulateMesh(vh);
        MeshStreams mesh;
        vh.FillMesh(mesh);
        return mesh;
    }
    FontInfo font;
    int layoutMarks = 0;
    std::vector<int> capacities;
    // Not owned, and in order of creation: which index is the layout generator depends on what the
    // test asks for first.
    std::vector<FakeGenerator*> generators;
    UITestLog log;
};

TEST_F(TextTest, GeneratorSettingsComeFromTheFontDataAndTheGraphic)
{
    Text text;
    Place(text);
    text.canvasScaleFactor = 2;
    text.m_Color = {1, 0, 0, 1};
    text.host.pivot = {0.25f, 0.75f};
    FontDataObject& data = text.fontData();
    data.m_FontSize = 18;
    data.m_MinSize = 12;
    data.m_MaxSize = 30;
    data.m_Alignment = 4;
    data.m_BestFit = true;
    data.m_LineSpacing = 1.5f;
    data.m_HorizontalOverflow = 1;
    data.m_FontStyle = 2;
    const TextGenerationSettings s = text.GetGenerationSettings({100, 20});
    EXPECT_EQ(s.font, &g_Font);
    EXPECT_EQ(s.fontSize, 18);
    EXPECT_EQ(s.resizeTextMinSize, 12);
    EXPECT_EQ(s.resizeTextMaxSize, 30);
    EXPECT_TRUE(s.resizeTextForBestFit);
    EXPECT_EQ(s.textAnchor, 4);
    EXPECT_EQ(s.lineSpacing, 1.5f);
    EXPECT_EQ(s.horizontalOverflow, 1);
    EXPECT_EQ(s.fontStyle, 2);
    EXPECT_EQ(s.scaleFactor, 2.0f);
    EXPECT_EQ(s.color.g, 0.0f);
    EXPECT_EQ(s.pivot.y, 0.75f);
    EXPECT_EQ(s.generationExtents.x, 100.0f);
    EXPECT_TRUE(s.richText);
    EXPECT_FALSE(s.updateBounds);
    EXPECT_FALSE(s.generateOutOfBounds);

    // For a bitmap font the size and the best-fit limits are sent as 0, although the font data
    // still holds 18 and 30.
    font.dynamic = false;
    font.fontSize = 32;
    const TextGenerationSettings bitmap = text.GetGenerationSettings({100, 20});
    EXPECT_EQ(bitmap.fontSize, 0) << "sizes go only to dynamic fonts";
    EXPECT_EQ(bitmap.resizeTextMaxSize, 0);
    EXPECT_FALSE(bitmap == s);
    // Equal settings after switching back show that they are built from the current state at each
    // call and that the bitmap case left the font data alone.
    font.dynamic = true;
    EXPECT_TRUE(s == text.GetGenerationSettings({100, 20}));
}

// A dynamic font follows the canvas scale. A bitmap font uses its own size over the size asked
// for, here 32 / 16 = 2.
TEST_F(TextTest, PixelsPerUnitFollowsTheCanvasAndBitmapFonts)
{
    Text text;
    Place(text);
    text.canvasScaleFactor = 2;
    EXPECT_EQ(text.pixelsPerUnit(), 2.0f);
    font.dynamic = false;
    font.fontSize = 32;
    text.fontData().m_FontSize = 16;
    EXPECT_EQ(text.pixelsPerUnit(), 2.0f);
    // A size of 0 gives no ratio to divide by. The answer is 1, not the canvas's 2, so a bitmap
    // font does not fall back on the canvas scale.
    text.fontData().m_FontSize = 0;
    EXPECT_EQ(text.pixelsPerUnit(), 1.0f);
    // The ratio would be 32 / 16 = 2 again, but the missing canvas decides first.
    text.host.canvas = {};
    text.fontData().m_FontSize = 16;
    EXPECT_EQ(text.pixelsPerUnit(), 1.0f) << "no canvas";
}

TEST_F(TextTest, GlyphQuadsAreScaledBackAndTheTrailingQuadDropped)
{
    Text text;
    Place(text);
    text.canvasScaleFactor = 2;
    text.set_text("ab");
    const MeshStreams mesh = Mesh(text);
    ASSERT_EQ(mesh.vertices.size(), 8u) << "two glyphs; the trailing four are not drawn";
    // Each quad becomes two triangles, 0 1 2 and 2 3 0; the second glyph repeats the pattern with
    // 4 added.
    EXPECT_EQ(mesh.triangles, (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    // Vertex 2 is the top right corner of "a", generated at (10, 20); vertex 6 is that of "b", at
    // (20, 20). Over 2 pixels per unit they give x = 5 and y = 10.
    EXPECT_FLOAT_EQ(mesh.vertices[2].x, 5.0f) << "positions halved on a canvas scaled by 2";
    EXPECT_FLOAT_EQ(mesh.vertices[6].y, 10.0f);
    ASSERT_EQ(generators.size(), 1u);
    EXPECT_EQ(generators[0]->lastText, "ab");
    // The drawing generator is created with the length of the text as its capacity.
    EXPECT_EQ(capacities, (std::vector<int>{2}));
    // The extents are the rect's size in units, 100 by 20, not multiplied by the scale, which
    // travels separately in scaleFactor.
    EXPECT_EQ(generators[0]->lastSettings.generationExtents.x, 100.0f);
    EXPECT_EQ(generators[0]->lastSettings.generationExtents.y, 20.0f);
}

TEST_F(TextTest, PixelPerfectCanvasesMoveTheWholeTextOntoAPixel)
{
    Text text;
    // The left edge is a quarter off the pixel grid: the rect's middle is -50.25 + 50 = -0.25
    // across and -10 + 10 = 0 up.
    Place(text, {-50.25f, -10, 100, 20});
    text.fontData().m_Alignment = 4; // middle centre: reference (-0.25, 0)
    text.host.pixelPerfect = true;
    // A start value the text cannot ask for here, so the checks below fail if the callback is not
    // called.
    Vector2 asked{99, 99};
    text.host.pixelAdjustPoint = [&](Vector2 p)
    {
        asked = p;
        return Vector2{std::round(p.x), std::round(p.y)};
    };
    text.set_text("a");
    const MeshStreams mesh = Mesh(text);
    EXPECT_FLOAT_EQ(asked.x, -0.25f);
    EXPECT_FLOAT_EQ(asked.y, 0.0f);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // Rounding moves the reference from -0.25 to 0, a shift of 0.25, and the same shift is added
    // to the vertex generated at x = 0.
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 0.25f);
    EXPECT_FLOAT_EQ(Text::GetTextAnchorPivot(4).x, 0.5f);
    EXPECT_FLOAT_EQ(Text::GetTextAnchorPivot(0).y, 1.0f);
    // Anchors run from 0 to 8, row by row from the upper left; 9 is past the last and gets 0
    // across.
    EXPECT_FLOAT_EQ(Text::GetTextAnchorPivot(9).x, 0.0f);
}

TEST_F(TextTest, SettersMarkWhatTheyChange)
{
    Text text;
    Place(text);
    // The text is already empty, so setting null changes nothing and marks nothing.
    text.set_text_null();
    EXPECT_FALSE(text.verticesDirty());
    EXPECT_EQ(layoutMarks, 0);
    text.set_text("hello");
    EXPECT_TRUE(text.verticesDirty());
    EXPECT_EQ(layoutMarks, 1);
    text.set_text("");
    EXPECT_EQ(layoutMarks, 1) << "emptying marks vertices only";
    EXPECT_EQ(text.text(), "");

    Canvas_SendWillRenderCanvases(nullptr, nullptr); // clears the dirt (no renderer)
    Text other;
    Place(other);
    int vertices = 0;
    other.RegisterDirtyVerticesCallback([&] { ++vertices; });
    // Aligning by geometry moves glyphs without changing the preferred size, so vertices are
    // marked and layout is not; the layout count stays at the 1 left by the first text.
    other.set_alignByGeometry(true);
    EXPECT_EQ(vertices, 1);
    EXPECT_EQ(layoutMarks, 1);
    other.set_fontSize(20);
    EXPECT_EQ(vertices, 2);
    EXPECT_EQ(layoutMarks, 2);
    // Both setters return early on an unchanged value, so neither counter moves.
    other.set_fontSize(20);
    other.set_alignByGeometry(true);
    EXPECT_EQ(vertices, 2);
    EXPECT_EQ(layoutMarks, 2);
}

// Each font setting through its property: the getter reads the font data,
// a changed value is stored and marks vertices and layout dirty, the same
// value again marks nothing.
TEST_F(TextTest, EachFontSettingHasAGetterAndASetterThatMarksVerticesAndLayout)
{
    struct Case
    {
        const char* name;
        std::function<void(Text&)> set;
        std::function<bool(const Text&)> stored;
    };
    // Each value has to differ from the default, or the first set would mark nothing: the size
    // goes from 14 to 32, the best-fit minimum from 10 to 7, and rich text, on by default, is
    // turned off.
    const Case cases[] = {
        {"richText", [](Text& t) { t.set_richText(false); }, [](const Text& t) { return !t.richText(); }},
        {"bestFit", [](Text& t) { t.set_bestFit(true); }, [](const Text& t) { return t.bestFit(); }},
        {"bestFitMinSize", [](Text& t) { t.set_bestFitMinSize(7); },
         [](const Text& t) { return t.bestFitMinSize() == 7 && t.fontData().m_MinSize == 7; }},
        {"bestFitMaxSize", [](Text& t) { t.set_bestFitMaxSize(90); },
         [](const Text& t) { return t.bestFitMaxSize() == 90 && t.fontData().m_MaxSize == 90; }},
        {"alignment", [](Text& t) { t.set_alignment(4); }, [](const Text& t) { return t.alignment() == 4; }},
        {"fontSize", [](Text& t) { t.set_fontSize(32); }, [](const Text& t) { return t.fontSize() == 32; }},
        {"horizontalOverflow", [](Text& t) { t.set_horizontalOverflow(1); },
         [](const Text& t) { return t.horizontalOverflow() == 1; }},
        {"verticalOverflow", [](Text& t) { t.set_verticalOverflow(1); },
         [](const Text& t) { return t.verticalOverflow() == 1; }},
        {"lineSpacing", [](Text& t) { t.set_lineSpacing(1.5f); },
         [](const Text& t) { return t.lineSpacing() == 1.5f; }},
        {"fontStyle", [](Text& t) { t.set_fontStyle(2); },
         [](const Text& t) { return t.fontStyle() == 2 && t.fontData().m_FontStyle == 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Text text;
        Place(text);
        // Flushes whatever earlier steps queued, so that the counts below come from the setter
        // alone.
        Canvas_SendWillRenderCanvases(nullptr, nullptr);
        // The counter belongs to the fixture and still holds the previous case's mark; vertices is
        // local and starts at 0 by itself.
        layoutMarks = 0;
        int vertices = 0;
        text.RegisterDirtyVerticesCallback([&] { ++vertices; });
        c.set(text);
        EXPECT_TRUE(c.stored(text));
        EXPECT_EQ(vertices, 1);
        EXPECT_EQ(layoutMarks, 1);
        c.set(text);
        EXPECT_EQ(vertices, 1) << "the same value again marks nothing";
        EXPECT_EQ(layoutMarks, 1);
    }
}

TEST_F(TextTest, PreferredSizesUseTheLayoutGenerator)
{
    Text text;
    Place(text, {0, 0, 70, 20});
    text.canvasScaleFactor = 2;
    text.set_text("abcd");
    EXPECT_FLOAT_EQ(text.preferredWidth(), 20.0f) << "40 generated pixels over 2 pixels per unit";
    ASSERT_EQ(generators.size(), 1u);
    // The width is asked for with zero extents, so the rect's 70 does not limit it.
    EXPECT_EQ(generators[0]->lastSettings.generationExtents.x, 0.0f);
    EXPECT_FLOAT_EQ(text.preferredHeight(), 20.0f);
    EXPECT_EQ(generators[0]->lastSettings.generationExtents.x, 70.0f) << "the height wraps at the rect's width";
    EXPECT_EQ(generators[0]->populations, 0) << "layout queries never populate the drawing generator";
    Mesh(text);
    ASSERT_EQ(generators.size(), 2u) << "drawing has its own generator";
    // The layout generator came first and was asked for a capacity of 50; the drawing one gets the
    // text's length, 4.
    EXPECT_EQ(capacities, (std::vector<int>{50, 4}));
}

TEST_F(TextTest, FontDataDefaultsAndLoadClamps)
{
    FontDataObject data{};
    FontDataObject_ctor(&data, nullptr);
    EXPECT_EQ(data.m_FontSize, 14);
    EXPECT_FALSE(data.m_BestFit);
    EXPECT_EQ(data.m_MinSize, 10);
    EXPECT_EQ(data.m_MaxSize, 40);
    EXPECT_TRUE(data.m_RichText);
    EXPECT_EQ(data.m_LineSpacing, 1.0f);
    struct Case
    {
        int size, min, max, expectSize, expectMin, expectMax;
    };
    // In the first case 500 and 600 come down to the limit of 300 and the maximum of 20 is raised
    // to 300. In the second the negatives become 0 and 10 stays. The third is already in order and
    // passes unchanged.
    for (const Case& c : {Case{500, 600, 20, 300, 300, 300}, Case{-5, -1, 10, 0, 0, 10}, Case{20, 5, 30, 20, 5, 30}})
    {
        data.m_FontSize = c.size;
        data.m_MinSize = c.min;
        data.m_MaxSize = c.max;
        FontData_OnAfterDeserialize(&data, nullptr);
        EXPECT_EQ(data.m_FontSize, c.expectSize);
        EXPECT_EQ(data.m_MinSize, c.expectMin);
        EXPECT_EQ(data.m_MaxSize, c.expectMax);
    }
}

TEST_F(TextTest, TheTrackerFollowsEnabledTextsOfLiveFonts)
{
    std::vector<bool> listening; // what the fonts' event was told
    // The hook is process-wide and the new one refers to a local vector, so it has to be put back
    // before the test returns. The checks in between are EXPECTs, which do not leave the test
    // early.
    const auto saved = FontUpdateTracker::onSubscriptionChanged();
    FontUpdateTracker::onSubscriptionChanged() = [&](bool on) { listening.push_back(on); };
    Text a, b, fontless;
    Place(a);
    Place(b);
    fontless.fontData().m_Font = nullptr;
    FontUpdateTracker::TrackText(&fontless);
    EXPECT_FALSE(FontUpdateTracker::subscribed());
    a.OnEnable();
    // The text is already tracked from OnEnable. It must count once: held twice, it would keep the
    // subscription alive after both texts are disabled.
    FontUpdateTracker::TrackText(&a);
    b.OnEnable();
    EXPECT_TRUE(FontUpdateTracker::subscribed());
    a.OnDisable();
    // The other text still uses the same font, so the subscription outlives the first one to
    // leave.
    EXPECT_TRUE(FontUpdateTracker::subscribed());
    b.OnDisable();
    EXPECT_FALSE(FontUpdateTracker::subscribed());
    FontUpdateTracker::RebuildForFont(&g_Atlas); // no texts: nothing
    EXPECT_EQ(listening, (std::vector<bool>{true, false})) << "subscribed by the first font, unsubscribed by the last";
    FontUpdateTracker::onSubscriptionChanged() = saved;
}

TEST_F(TextTest, AnAtlasRebuildRegeneratesAtOnceOnlyInsideTheStages)
{
    // Only SetMesh is counted: one call stands for one regeneration that reached the renderer.
    struct Renderer : CanvasRendererTarget
    {
        void SetMesh(const MeshStreams&) override { ++meshes; }
        void SetMaterial(Object*, int) override {}
        void SetTexture(Object*) override {}
        void Clear() override {}
        int meshes = 0;
    } renderer;
    Text text;
    Place(text);
    text.host.renderer = &renderer;
    text.set_text("a");
    text.OnEnable();
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(renderer.meshes, 1);

    FontUpdateTracker::RebuildForFont(&g_Font);
    EXPECT_TRUE(text.verticesDirty()) << "outside the stages: marked fully dirty";
    EXPECT_EQ(renderer.meshes, 1);
    EXPECT_EQ(generators[0]->invalidations, 1) << "the rebuild forgets the last layout";
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(renderer.meshes, 2);

    // Calls the font rebuild from within a canvas pass, at the PreRender stage, which a test
    // cannot reach from outside.
    struct Trigger : ICanvasElement
    {
        void Rebuild(CanvasUpdate stage) override
        {
            if (stage == CanvasUpdate::PreRender)
                FontUpdateTracker::RebuildForFont(&g_Font);
        }
        int TransformDepth() const override { return 0; }
        void LayoutComplete() override {}
        void GraphicUpdateComplete() override {}
        bool IsDestroyed() const override { return false; }
        std::string Describe() const override { return "trigger"; }
    } trigger;
    // The text itself is clean at this point, so a third mesh can come only from the rebuild that
    // the trigger starts.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(&trigger);
    Canvas_SendWillRenderCanvases(nullptr, nullptr);
    EXPECT_EQ(renderer.meshes, 3) << "inside the graphic stage: regenerated at once";
    EXPECT_TRUE(log.errors.empty());
    // Takes the text out of the tracker while it is still alive.
    text.OnDisable();
}
}
}
