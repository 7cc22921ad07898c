/*
 * Turns a string and its font settings into quads for the UI mesh and keeps the result in step
 * with the font's texture. Setters write the string or the font record and mark vertices or layout
 * dirty; OnPopulateMesh then builds a settings record, has the drawing generator lay the string
 * out, and scales and aligns its vertices. Preferred sizes take the same settings through the
 * second generator. FontUpdateTracker files texts under their current font, so a text must be
 * untracked before its font changes and tracked again afterwards.
 */
#include "scripts/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/ui/PropertyUpdate.h"

namespace KovexEngine::UI
{
void FontDataObject_ctor(FontDataObject* self, const ZarvikMethod*)
{
    self->m_Font = nullptr;
    self->m_FontSize = 14;
    self->m_FontStyle = 0;
    self->m_BestFit = false;
    self->m_MinSize = 10;
    self->m_MaxSize = 40;
    self->m_Alignment = 0;
    self->m_AlignByGeometry = false;
    self->m_RichText = true;
    self->m_HorizontalOverflow = 0;
    self->m_VerticalOverflow = 0;
    self->m_LineSpacing = 1.0f;
}

FontDataObject* FontData_get_defaultFontData(ZarvikObject*, const ZarvikMethod*)
{
    auto* data = reinterpret_cast<FontDataObject*>(zarvik_object_new(FontDataObject::zarvik_class));
    FontDataObject_ctor(data, nullptr);
    return data;
}

// The size is clamped first because it bounds the other two, which also keeps each clamp's lower
// limit at or below its upper one. A stored size of 20 with minimum 30 and maximum 10 becomes 20,
// 20 and 20.
void FontData_OnAfterDeserialize(FontDataObject* self, const ZarvikMethod*)
{
    self->m_FontSize = std::clamp(self->m_FontSize, 0, 300);
    self->m_MinSize = std::clamp(self->m_MinSize, 0, self->m_FontSize);
    self->m_MaxSize = std::clamp(self->m_MaxSize, self->m_FontSize, 300);
}

void TextObject_ctor(TextObject* self, const ZarvikMethod*)
{
    MaskableGraphicObject_ctor(self, nullptr);
    self->m_FontData = FontData_get_defaultFontData(nullptr, nullptr);
    self->m_Text = zarvik_string_new("");
}

// Floats are compared exactly, with no tolerance, so the slightest change of scale or extents
// makes two records differ.
bool TextGenerationSettings::operator==(const TextGenerationSettings& o) const
{
    return font == o.font && color.r == o.color.r && color.g == o.color.g && color.b == o.color.b &&
           color.a == o.color.a && fontSize == o.fontSize && lineSpacing == o.lineSpacing && richText == o.richText &&
           scaleFactor == o.scaleFactor && fontStyle == o.fontStyle && textAnchor == o.textAnchor &&
           alignByGeometry == o.alignByGeometry && resizeTextForBestFit == o.resizeTextForBestFit &&
           resizeTextMinSize == o.resizeTextMinSize && resizeTextMaxSize == o.resizeTextMaxSize &&
           updateBounds == o.updateBounds && verticalOverflow == o.verticalOverflow &&
           horizontalOverflow == o.horizontalOverflow && generationExtents.x == o.generationExtents.x &&
           generationExtents.y == o.generationExtents.y && pivot.x == o.pivot.x && pivot.y == o.pivot.y &&
           generateOutOfBounds == o.generateOutOfBounds;
}

// Bound form: string and font record live in the given object, which must outlive this one, and
// the m_Owned members for them stay unused.
Text::Text(TextObject& bound) : MaskableGraphic(bound), m_Bound(&bound)
{
    m_UseLegacyMeshGeneration = false;
}

// Standalone form: m_Bound stays null, which is what sends fontData(), text() and set_text() to
// the owned members. The base is built on *owned before the pointer is moved, and m_Owned then
// keeps that object alive.
Text::Text(std::shared_ptr<TextObject> owned) : MaskableGraphic(*owned)
{
    m_UseLegacyMeshGeneration = false;
    m_OwnedFontData = MakeUIObject<FontDataObject>(&FontDataObject_ctor);
    m_Owned = std::move(owned);
}

// Only the base part of the object is constructed, without a font record or string, since the
// standalone form keeps both in its own members.
Text::Text()
    : Text(MakeUIObject<TextObject>(+[](TextObject* self, const ZarvikMethod*)
                                    { MaskableGraphicObject_ctor(self, nullptr); }))
{
}

Text::~Text()
{
    // The tracker holds raw pointers. Untracking reads the font through fontData(), which still
    // works here because members are destroyed after this body.
    FontUpdateTracker::UntrackText(this);
}

// Although const, this may store a new default record in the bound object, so later calls return
// the same one.
FontDataObject& Text::fontData() const
{
    if (m_Bound == nullptr)
        return *m_OwnedFontData;
    // Data without a record (written by hand) gets the default one.
    if (m_Bound->m_FontData == nullptr)
        m_Bound->m_FontData = FontData_get_defaultFontData(nullptr, nullptr);
    return *m_Bound->m_FontData;
}

std::string Text::text() const
{
    if (m_Bound == nullptr)
        return m_OwnedText;
    return zarvik::Utf8Of(m_Bound->m_Text);
}

void Text::set_text(const std::string& value)
{
    const std::string current = text();
    if (value.empty())
    {
        if (current.empty())
            return;
    }
    else if (value == current)
    {
        return;
    }
    if (m_Bound != nullptr)
        m_Bound->m_Text = zarvik_string_new(value.c_str());
    else
        m_OwnedText = value;
    SetVerticesDirty();
    // Clearing a text marks only its vertices; the layout is marked just when the new string has
    // content.
    if (!value.empty())
        SetLayoutDirty();
}

void Text::set_font(Object* value)
{
    FontDataObject& data = fontData();
    if (Object_op_Equality(nullptr, data.m_Font, value, nullptr))
        return;
    // Untracking looks the list up by the current font, so it has to come before the assignment;
    // afterwards it would search under the new font and leave the text in the old list.
    FontUpdateTracker::UntrackText(this);
    data.m_Font = value;
    FontUpdateTracker::TrackText(this);
    SetAllDirty();
}

// The field is a reference into the font record, so SetValue writes it in place; when it reports
// no change, nothing is marked dirty.
template <class T>
void Text::SetFontDataValue(T& field, T value, bool layout)
{
    if (!SetValue(field, value))
        return;
    SetVerticesDirty();
    if (layout)
        SetLayoutDirty();
}

void Text::set_fontSize(int32_t value)
{
    SetFontDataValue(fontData().m_FontSize, value, true);
}
void Text::set_alignment(int32_t value)
{
    SetFontDataValue(fontData().m_Alignment, value, true);
}
void Text::set_alignByGeometry(bool value)
{
    SetFontDataValue(fontData().m_AlignByGeometry, value, false);
}
void Text::set_lineSpacing(float value)
{
    SetFontDataValue(fontData().m_LineSpacing, value, true);
}
void Text::set_richText(bool value)
{
    SetFontDataValue(fontData().m_RichText, value, true);
}
void Text::set_bestFit(bool value)
{
    SetFontDataValue(fontData().m_BestFit, value, true);
}
void Text::set_horizontalOverflow(int32_t value)
{
    SetFontDataValue(fontData().m_HorizontalOverflow, value, true);
}
void Text::set_verticalOverflow(int32_t value)
{
    SetFontDataValue(fontData().m_VerticalOverflow, value, true);
}
void Text::set_bestFitMinSize(int32_t value)
{
    SetFontDataValue(fontData().m_MinSize, value, true);
}
void Text::set_bestFitMaxSize(int32_t value)
{
    SetFontDataValue(fontData().m_MaxSize, value, true);
}
void Text::set_fontStyle(int32_t value)
{
    SetFontDataValue(fontData().m_FontStyle, value, true);
}

// Generator pixels per local unit. A dynamic font is laid out at the canvas scale, while a bitmap
// font is scaled from its own size: a font of size 32 shown at 16 gives 2, so its vertices are
// halved.
float Text::pixelsPerUnit() const
{
    if (host.canvas.canvas == nullptr || !host.canvas.alive)
        return 1.0f;
    if (!HasFont() || !fontInfo)
        return canvasScaleFactor;
    const FontInfo info = fontInfo(fontData().m_Font);
    if (info.dynamic)
        return canvasScaleFactor;
    // Keeps the division below away from zero and from negative sizes.
    if (fontData().m_FontSize <= 0 || info.fontSize <= 0)
        return 1.0f;
    return static_cast<float>(info.fontSize) / static_cast<float>(fontData().m_FontSize);
}

// The font's live texture comes first, since the glyph UVs refer to it, then the material's
// texture, then the base class's choice.
Object* Text::mainTexture() const
{
    if (HasFont() && fontInfo)
        if (Object* texture = fontInfo(fontData().m_Font).mainTexture; Alive(texture))
            return texture;
    if (Object* texture = MaterialTexture())
        return texture;
    return Graphic::mainTexture();
}

TextGenerationSettings Text::GetGenerationSettings(Vector2 extents) const
{
    const FontDataObject& data = fontData();
    TextGenerationSettings settings;
    settings.generationExtents = extents;
    // Without a fontInfo hook a live font counts as dynamic. For other fonts the three sizes stay
    // 0, and the size ratio reaches the generator through scaleFactor instead.
    const bool dynamic = HasFont() && (!fontInfo || fontInfo(data.m_Font).dynamic);
    if (dynamic)
    {
        settings.fontSize = data.m_FontSize;
        settings.resizeTextMinSize = data.m_MinSize;
        settings.resizeTextMaxSize = data.m_MaxSize;
    }
    settings.textAnchor = data.m_Alignment;
    settings.alignByGeometry = data.m_AlignByGeometry;
    // The callers divide the generator's results by this same number to get back to local units.
    settings.scaleFactor = pixelsPerUnit();
    settings.color = m_Color;
    settings.font = data.m_Font;
    settings.pivot = host.pivot;
    settings.richText = data.m_RichText;
    settings.lineSpacing = data.m_LineSpacing;
    settings.fontStyle = data.m_FontStyle;
    settings.resizeTextForBestFit = data.m_BestFit;
    settings.updateBounds = false;
    settings.horizontalOverflow = data.m_HorizontalOverflow;
    settings.verticalOverflow = data.m_VerticalOverflow;
    settings.generateOutOfBounds = false;
    return settings;
}

// Anchors run row by row from the top left: 0 gives (0, 1), 4 the centre (0.5, 0.5) and 8 the
// bottom right (1, 0). A number outside 0 to 8 gives (0, 0).
Vector2 Text::GetTextAnchorPivot(int32_t anchor)
{
    static const Vector2 pivots[9] = {{0, 1},    {0.5f, 1}, {1, 1},    {0, 0.5f}, {0.5f, 0.5f},
                                      {1, 0.5f}, {0, 0},    {0.5f, 0}, {1, 0}};
    return anchor >= 0 && anchor < 9 ? pivots[anchor] : Vector2{0, 0};
}

TextGenerator& Text::cachedTextGenerator()
{
    if (!m_TextCache)
    {
        // This counts UTF-8 bytes, so text beyond ASCII asks for more than its number of
        // characters. The capacity is chosen once, at first use, and makeGenerator must be set by
        // then, as calling an empty std::function throws.
        const int length = static_cast<int>(text().size());
        m_TextCache = makeGenerator(length != 0 ? length : 50);
    }
    return *m_TextCache;
}

TextGenerator& Text::cachedTextGeneratorForLayout()
{
    if (!m_TextCacheForLayout)
        m_TextCacheForLayout = makeGenerator(50);
    return *m_TextCacheForLayout;
}

float Text::preferredWidth()
{
    // Zero extents keep the current rect out of the query, so the answer does not depend on the
    // width the text has now.
    const TextGenerationSettings settings = GetGenerationSettings({0, 0});
    return cachedTextGeneratorForLayout().GetPreferredWidth(text(), settings) / pixelsPerUnit();
}

float Text::preferredHeight()
{
    // The height depends on the rect's current width, so the width has to be settled before this
    // is asked.
    const TextGenerationSettings settings = GetGenerationSettings({host.rect.width, 0});
    return cachedTextGeneratorForLayout().GetPreferredHeight(text(), settings) / pixelsPerUnit();
}

// Without a live font the base is not called, so the geometry is left as it was.
void Text::UpdateGeometry()
{
    if (HasFont())
        Graphic::UpdateGeometry();
}

void Text::OnPopulateMesh(VertexHelper& vh)
{
    if (!HasFont())
        return;
    // Populating can make the font rebuild its texture and call FontTextureChanged on this very
    // text. The flag makes that call return early, so the result being read here is not
    // invalidated; it must be lowered again on the way out.
    m_DisableFontTextureRebuiltCallback = true;
    const Rect r = host.rect;
    const TextGenerationSettings settings = GetGenerationSettings({r.width, r.height});
    TextGenerator& generator = cachedTextGenerator();
    generator.Populate(text(), settings);

    const Vector2 pivot = GetTextAnchorPivot(fontData().m_Alignment);
    // The point of the rect that the text is anchored to: with x -50, width 100 and a centred
    // anchor, the x is -50 + 100 * 0.5 = 0. The whole text shifts by whatever moves this point
    // onto a pixel, so the glyphs keep their spacing.
    const Vector2 reference{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
    const Vector2 snapped = PixelAdjustPoint(reference);
    const Vector2 offset{snapped.x - reference.x, snapped.y - reference.y};
    // Compares the squared length, so shifts shorter than about 0.00001 units are skipped.
    const bool moved = offset.x * offset.x + offset.y * offset.y >= 9.9999994e-11f;

    const std::vector<UIVertex>& verts = generator.verts();
    const float unitsPerPixel = 1.0f / pixelsPerUnit();
    // Leaves out the four trailing vertices: 12 vertices give a count of 8, two quads. The cast to
    // int comes before the subtraction, so an empty result gives -4 and the loop does not run,
    // where size_t would wrap round.
    const int count = static_cast<int>(verts.size()) - 4;
    vh.Clear();
    for (int i = 0; i < count; ++i)
    {
        const int slot = i & 3;
        m_TempVerts[slot] = verts[static_cast<size_t>(i)];
        Vector3& p = m_TempVerts[slot].position;
        // Scaling comes before the offset, which is already in local units.
        p = {p.x * unitsPerPixel, p.y * unitsPerPixel, p.z * unitsPerPixel};
        if (moved)
        {
            p.x += offset.x;
            p.y += offset.y;
        }
        // The slot runs 0 to 3 and a quad is added on its fourth vertex, so an incomplete last
        // group is not drawn.
        if (slot == 3)
            vh.AddUIVertexQuad(m_TempVerts);
    }
    m_DisableFontTextureRebuiltCallback = false;
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is untracked and is not told of atlas rebuilds, so its last result may hold
    // old UVs.
    if (m_TextCache)
        m_TextCache->Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

void Text::FontTextureChanged()
{
    if (IsDestroyed())
    {
        FontUpdateTracker::UntrackText(this);
        return;
    }
    if (m_DisableFontTextureRebuiltCallback)
        return;
    // Done before the active check, so an inactive text also lays itself out anew when it is next
    // drawn.
    if (m_TextCache)
        m_TextCache->Invalidate();
    if (!IsActive())
        return;
    // While the registry is working through a rebuild the mesh is updated at once; otherwise the
    // text is marked dirty and waits for the next one.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

// A font has an entry only while it has texts, because subscribed() takes a non-empty map to mean
// listening.
std::unordered_map<Object*, std::vector<Text*>>& FontUpdateTracker::Texts()
{
    static std::unordered_map<Object*, std::vector<Text*>> texts;
    return texts;
}

std::function<void(bool listen)>& FontUpdateTracker::onSubscriptionChanged()
{
    static std::function<void(bool)> hook;
    return hook;
}

void FontUpdateTracker::TrackText(Text* text)
{
    if (text == nullptr || !Alive(text->font()))
        return;
    // Read before the lookup below, since operator[] inserts the font's entry and would make
    // subscribed() true already.
    const bool wasListening = subscribed();
    std::vector<Text*>& list = Texts()[text->font()];
    if (!wasListening && onSubscriptionChanged())
        onSubscriptionChanged()(true);
    // set_font tracks a text without asking whether it is enabled, so a later OnEnable can track
    // it again; the check keeps it from being told twice.
    if (std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

void FontUpdateTracker::UntrackText(Text* text)
{
    if (text == nullptr || !Alive(text->font()))
        return;
    auto found = Texts().find(text->font());
    if (found == Texts().end())
        return;
    std::vector<Text*>& list = found->second;
    list.erase(std::remove(list.begin(), list.end(), text), list.end());
    // Dropping the empty list is what lets subscribed() turn false when the last font leaves, and
    // the hook below then hears false.
    if (list.empty())
        Texts().erase(found);
    if (!subscribed() && onSubscriptionChanged())
        onSubscriptionChanged()(false);
}

void FontUpdateTracker::RebuildForFont(Object* font)
{
    auto found = Texts().find(font);
    if (found == Texts().end())
        return;
    // A text may untrack itself while it is told.
    const std::vector<Text*> texts = found->second;
    // Untracking a font's last text erases its map entry, so neither found nor the list behind it
    // may be used from here on.
    for (Text* text : texts)
        text->FontTextureChanged();
}
}
