// Text: a string drawn with a font. Its settings live in a FontData
// record; the engine's text generator lays the string out inside the rect
// and the glyph quads become UI geometry. A second generator answers the
// layout system's preferred-size queries, so a layout query never
// replaces the drawing generator's last result.
//
// FontUpdateTracker tells the enabled texts of a font when its glyph
// atlas was rebuilt, since a rebuilt atlas moves every glyph's UVs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/MaskableGraphic.h"

namespace KovexEngine::UI
{
// The settings record handed to the text generator; equal when every
// field is.
struct TextGenerationSettings
{
    Object* font = nullptr;
    Color color{1, 1, 1, 1};
    int32_t fontSize = 0;
    float lineSpacing = 1;
    bool richText = true;
    float scaleFactor = 1;
    int32_t fontStyle = 0;
    int32_t textAnchor = 0;
    bool alignByGeometry = false;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    bool updateBounds = false;
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    Vector2 generationExtents{0, 0};
    Vector2 pivot{0, 0};
    bool generateOutOfBounds = false;
    bool operator==(const TextGenerationSettings& o) const;
};

// The engine's text generator as the text component uses it.
class TextGenerator
{
public:
    virtual ~TextGenerator() = default;
    // Lays the string out; a repeat of the last text and settings reuses
    // the last result.
    virtual void Populate(const std::string& text, const TextGenerationSettings& settings) = 0;
    virtual void Invalidate() = 0;
    // Four per glyph quad, then four trailing vertices that are not drawn.
    virtual const std::vector<UIVertex>& verts() const = 0;
    virtual float GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings) = 0;
    virtual float GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings) = 0;
};

// What the text reads of a live font.
struct FontInfo
{
    bool dynamic = true;
    int fontSize = 0;              // the font's own size (bitmap fonts)
    Object* mainTexture = nullptr; // of the font's material, when it has one
};

class Text : public MaskableGraphic, public ILayoutSizeSource
{
public:
    Text();
    explicit Text(TextObject& object);
    ~Text() override;

    // The font settings record (the component's, once it is bound).
    FontDataObject& fontData() const;

    // The engine's side: generators made on first use (capacity in
    // characters) and the font's facts.
    std::function<std::unique_ptr<TextGenerator>(int capacity)> makeGenerator;
    std::function<FontInfo(Object* font)> fontInfo;
    float canvasScaleFactor = 1; // of the canvas, when there is one

    Object* font() const { return fontData().m_Font; }
    void set_font(Object* value);
    std::string text() const;
    void set_text(const std::string& value);
    void set_text_null() { set_text(std::string()); }
    // The font data's settings: a setter that changes a value marks the
    // vertices and the layout dirty (alignByGeometry the vertices only).
    bool richText() const { return fontData().m_RichText; }
    void set_richText(bool value);
    bool bestFit() const { return fontData().m_BestFit; }
    void set_bestFit(bool value);
    int32_t bestFitMinSize() const { return fontData().m_MinSize; }
    void set_bestFitMinSize(int32_t value);
    int32_t bestFitMaxSize() const { return fontData().m_MaxSize; }
    void set_bestFitMaxSize(int32_t value);
    int32_t alignment() const { return fontData().m_Alignment; }
    void set_alignment(int32_t value);
    bool alignByGeometry() const { return fontData().m_AlignByGeometry; }
    void set_alignByGeometry(bool value);
    int32_t fontSize() const { return fontData().m_FontSize; }
    void set_fontSize(int32_t value);
    int32_t horizontalOverflow() const { return fontData().m_HorizontalOverflow; }
    void set_horizontalOverflow(int32_t value);
    int32_t verticalOverflow() const { return fontData().m_VerticalOverflow; }
    void set_verticalOverflow(int32_t value);
    float lineSpacing() const { return fontData().m_LineSpacing; }
    void set_lineSpacing(float value);
    int32_t fontStyle() const { return fontData().m_FontStyle; }
    void set_fontStyle(int32_t value);

    float pixelsPerUnit() const;
    Object* mainTexture() const override;
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    static Vector2 GetTextAnchorPivot(int32_t anchor);
    float preferredWidth();
    float preferredHeight();
    // What the text reports to the layout (priority 0): the generator's
    // preferred size, no minimum, not flexible. Reading it fills the layout
    // generator's cache, hence the const forms over the others.
    float preferredWidth() const override { return const_cast<Text*>(this)->preferredWidth(); }
    float preferredHeight() const override { return const_cast<Text*>(this)->preferredHeight(); }
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}
    float minWidth() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }

    TextGenerator& cachedTextGenerator();
    TextGenerator& cachedTextGeneratorForLayout();

    void UpdateGeometry() override;
    void OnPopulateMesh(VertexHelper& vh) override;
    void OnEnable() override;
    void OnDisable() override;
    void FontTextureChanged();

private:
    explicit Text(std::shared_ptr<TextObject> owned);
    bool HasFont() const { return Alive(fontData().m_Font); }
    template <class T>
    void SetFontDataValue(T& field, T value, bool layout);

    TextObject* m_Bound = nullptr; // the component's fields, when bound
    std::shared_ptr<FontDataObject> m_OwnedFontData;
    std::string m_OwnedText;
    std::unique_ptr<TextGenerator> m_TextCache, m_TextCacheForLayout;
    bool m_DisableFontTextureRebuiltCallback = false;
    UIVertex m_TempVerts[4];
};

class FontUpdateTracker
{
public:
    static void TrackText(Text* text);
    static void UntrackText(Text* text);
    static void RebuildForFont(Object* font);
    // Whether the tracker listens to the fonts' texture-rebuilt event: from
    // the first tracked font until the last one leaves.
    static bool subscribed() { return !Texts().empty(); }
    // Told true when the tracker starts listening, false when it stops; the
    // engine's side subscribes RebuildForFont to the fonts' event then.
    static std::function<void(bool listen)>& onSubscriptionChanged();
    static void Reset() { Texts().clear(); }

private:
    static std::unordered_map<Object*, std::vector<Text*>>& Texts();
};
}
