/*
 * Lays out text through the native generator and remembers the last request, so that an equal one
 * is answered from the stored result. Populate compares text and settings with the remembered
 * pair; on a difference the settings are adjusted to the font, the native side runs and the cached
 * flags are dropped. The list getters copy from the native side when first asked and reuse their
 * list afterwards. The preferred size functions go through the same Populate with changed
 * settings, so measuring can replace the remembered layout.
 */
#include "scripts/engine/TextGenerator.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Math/Mathf.h"

namespace KovexEngine
{
#include "scripts/engine/TextGenerationSettings.bindings.inc"
#include "scripts/engine/TextGenerator.bindings.inc"

namespace
{
constexpr int32_t kDefaultCapacity = 50;
constexpr int32_t kLineCapacity = 20;
constexpr const char* kSizeAndStyleWarning = "Font size and style overrides are only supported for dynamic fonts.";
constexpr const char* kBestFitWarning = "Best fit is only supported for dynamic fonts.";

bool Approximately(float a, float b)
{
    MathfClassInit();
    return Mathf_Approximately(nullptr, a, b, nullptr);
}

bool CompareColors(Color a, Color b)
{
    return Approximately(a.r, b.r) && Approximately(a.g, b.g) && Approximately(a.b, b.b) && Approximately(a.a, b.a);
}

bool CompareVector2(Vector2 a, Vector2 b)
{
    return Approximately(a.x, b.x) && Approximately(a.y, b.y);
}

void LogWarning(const char* message)
{
    Debug_LogWarning(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message)), nullptr);
}

// Size, style and best fit are for dynamic fonts only: for any other font
// (none included) they are reset, with a warning each.
TextGenerationSettings ValidatedSettings(TextGenerationSettings settings)
{
    // The font is tested with the engine's own inequality operator, and first, so that the dynamic
    // query is made only on a font that passed.
    if (Object_op_Inequality(nullptr, settings.m_Font, nullptr, nullptr) && Font_get_dynamic(settings.m_Font, nullptr))
        return settings;
    if (settings.m_FontSize != 0 || settings.m_FontStyle != 0)
    {
        LogWarning(kSizeAndStyleWarning);
        settings.m_FontSize = 0;
        settings.m_FontStyle = 0;
    }
    if (settings.m_ResizeTextForBestFit)
    {
        LogWarning(kBestFitWarning);
        settings.m_ResizeTextForBestFit = false;
    }
    return settings;
}

bool PopulateInternal(TextGenerator* self, ZarvikString* text, TextGenerationSettings s)
{
    return TextGenerator_Populate_Internal_cpp(
        self, text, s.m_Font, s.m_Color, s.m_FontSize, s.m_ScaleFactor, s.m_LineSpacing, s.m_FontStyle, s.m_RichText,
        s.m_ResizeTextForBestFit, s.m_ResizeTextMinSize, s.m_ResizeTextMaxSize, s.m_VerticalOverflow,
        s.m_HorizontalOverflow, s.m_UpdateBounds, s.m_TextAnchor, s.m_GenerationExtents.x, s.m_GenerationExtents.y,
        s.m_Pivot.x, s.m_Pivot.y, s.m_GenerateOutOfBounds, s.m_AlignByGeometry);
}

// Runs the native generator unconditionally. The settings are remembered as the caller gave them,
// not as validated: with size 20 on a non-dynamic font the native side gets 0 but 20 is stored, so
// the same call next time matches and neither lays out nor warns again. Clearing the cached flags
// makes each list getter fetch afresh.
bool PopulateAlways(TextGenerator* self, ZarvikString* text, const TextGenerationSettings& settings)
{
    self->m_LastString = text;
    self->m_HasGenerated = true;
    self->m_CachedVerts = false;
    self->m_CachedCharacters = false;
    self->m_CachedLines = false;
    self->m_LastSettings = settings;
    self->m_LastValid = PopulateInternal(self, text, ValidatedSettings(settings));
    return self->m_LastValid;
}
}

// Floats, colours and vectors match within Mathf's tolerance, integers and flags exactly. The
// fonts go through the engine's equality operator, which runs only when the tests before it have
// passed.
bool TextGenerationSettings_Equals(TextGenerationSettings* self, TextGenerationSettings o, const ZarvikMethod*)
{
    const TextGenerationSettings& s = *self;
    return CompareColors(s.m_Color, o.m_Color) && s.m_FontSize == o.m_FontSize &&
           Approximately(s.m_ScaleFactor, o.m_ScaleFactor) && s.m_ResizeTextMinSize == o.m_ResizeTextMinSize &&
           s.m_ResizeTextMaxSize == o.m_ResizeTextMaxSize && Approximately(s.m_LineSpacing, o.m_LineSpacing) &&
           s.m_FontStyle == o.m_FontStyle && s.m_RichText == o.m_RichText && s.m_TextAnchor == o.m_TextAnchor &&
           s.m_AlignByGeometry == o.m_AlignByGeometry && s.m_ResizeTextForBestFit == o.m_ResizeTextForBestFit &&
           s.m_UpdateBounds == o.m_UpdateBounds && s.m_HorizontalOverflow == o.m_HorizontalOverflow &&
           s.m_VerticalOverflow == o.m_VerticalOverflow &&
           CompareVector2(s.m_GenerationExtents, o.m_GenerationExtents) && CompareVector2(s.m_Pivot, o.m_Pivot) &&
           Object_op_Equality(nullptr, s.m_Font, o.m_Font, nullptr);
}

void TextGenerator_ctor(TextGenerator* self, const ZarvikMethod*)
{
    TextGenerator_ctorCapacity(self, kDefaultCapacity, nullptr);
}

void TextGenerator_ctorCapacity(TextGenerator* self, int32_t initialCapacity, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    // Counted wide: a capacity near the int range asks for a list too large
    // to allocate (OutOfMemoryException) rather than wrapping round.
    const int64_t characters = std::clamp<int64_t>(int64_t(initialCapacity) + 1, 0, INT32_MAX);
    // Four vertices go with each character: the default capacity of 50 gives 51 characters and 204
    // vertices, while a capacity of -1 or less gives 0 for both.
    self->m_Verts = NewUIVertexList(int32_t(std::min<int64_t>(characters * 4, INT32_MAX)));
    self->m_Characters = NewUICharInfoList(int32_t(characters));
    self->m_Lines = NewUILineInfoList(kLineCapacity);
    TextGenerator_Init(self);
}

void TextGenerator_Finalize(TextGenerator* self, const ZarvikMethod*)
{
    std::optional<zarvik::ManagedException> raised;
    try
    {
        TextGenerator_Dispose(self, nullptr);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised.emplace(exception);
    }
    // System.Object's finaliser does nothing; then the region's exception.
    if (raised)
        throw *raised;
}

// Only the flag is cleared, so the remembered text, settings and lists stay as they were; the next
// Populate then runs the native generator even if its input is unchanged.
void TextGenerator_Invalidate(TextGenerator* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_HasGenerated = false;
}

bool TextGenerator_Populate(TextGenerator* self, ZarvikString* text, TextGenerationSettings settings,
                            const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    // The flag comes first, so nothing is compared before the first generation. A match returns
    // the earlier verdict even if that was false: a failed layout is not tried again until the
    // input changes or Invalidate is called.
    if (self->m_HasGenerated && zarvik::SameText(text, self->m_LastString) &&
        TextGenerationSettings_Equals(&self->m_LastSettings, settings, nullptr))
        return self->m_LastValid;
    return PopulateAlways(self, text, settings);
}

float TextGenerator_GetPreferredWidth(TextGenerator* self, ZarvikString* text, TextGenerationSettings settings,
                                      const ZarvikMethod*)
{
    // Overflow in both directions keeps the extents from wrapping or cutting the text, so the
    // unbroken lines are measured. The settings are a by-value copy, which leaves the caller's
    // record untouched.
    settings.m_HorizontalOverflow = kTextOverflow;
    settings.m_VerticalOverflow = kTextOverflow;
    settings.m_UpdateBounds = true;
    TextGenerator_Populate(self, text, settings, nullptr);
    return TextGenerator_get_rectExtents(self, nullptr).width;
}

float TextGenerator_GetPreferredHeight(TextGenerator* self, ZarvikString* text, TextGenerationSettings settings,
                                       const ZarvikMethod*)
{
    // Horizontal overflow stays as the caller set it, because wrapping at the given width decides
    // the number of lines and so the height.
    settings.m_VerticalOverflow = kTextOverflow;
    settings.m_UpdateBounds = true;
    TextGenerator_Populate(self, text, settings, nullptr);
    return TextGenerator_get_rectExtents(self, nullptr).height;
}

UIVertexList* TextGenerator_get_verts(TextGenerator* self, const ZarvikMethod*)
{
    if (!zarvik::NullCheck(self)->m_CachedVerts)
    {
        TextGenerator_GetVertices(self, self->m_Verts, nullptr);
        // Set only after the fetch, so if that raises, the next call fetches again. The list
        // returned is the generator's own, not a copy.
        self->m_CachedVerts = true;
    }
    return self->m_Verts;
}
UICharInfoList* TextGenerator_get_characters(TextGenerator* self, const ZarvikMethod*)
{
    if (!zarvik::NullCheck(self)->m_CachedCharacters)
    {
        TextGenerator_GetCharacters(self, self->m_Characters, nullptr);
        self->m_CachedCharacters = true;
    }
    return self->m_Characters;
}
UILineInfoList* TextGenerator_get_lines(TextGenerator* self, const ZarvikMethod*)
{
    if (!zarvik::NullCheck(self)->m_CachedLines)
    {
        TextGenerator_GetLines(self, self->m_Lines, nullptr);
        self->m_CachedLines = true;
    }
    return self->m_Lines;
}

int32_t TextGenerator_get_characterCountVisible(TextGenerator* self, const ZarvikMethod*)
{
    ZarvikString* last = zarvik::NullCheck(self)->m_LastString;
    if (last == nullptr || last->length == 0)
        return 0;
    // Four vertices make a quad, and one quad is left out of the count: 24 vertices give (24 - 4)
    // / 4 = 5. With no vertices the quotient is -1, which max lifts to 0. The text length caps the
    // result.
    const int32_t quads = std::max(0, (TextGenerator_get_vertexCount(self, nullptr) - 4) / 4);
    return std::min(last->length, quads);
}

void RegisterTextGenerator(ZarvikImage* image)
{
    // The enums go first, as the settings record registered next has a field of each.
    zarvik::register_enum(image, "KovexEngine", "FontStyle", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TextAnchor", zarvik::corlib().int32);
    RegisterTextGenerationSettings(image);
    DeclareTextGeneratorClass(image);
    RegisterTextGeneratorMethods();
}
}
