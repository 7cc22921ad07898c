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
namespace
{
#define GENERATOR_KEY(name, args) "KovexEngine.TextGenerator::" name "(" args ")"
KOVEX_ICALL(kInit, GENERATOR_KEY("Init", ""), void (*)(TextGenerator*));
KOVEX_ICALL(kDisposeNative, GENERATOR_KEY("Dispose_cpp", ""), void (*)(TextGenerator*));
KOVEX_ICALL(kPopulate,
            GENERATOR_KEY("INTERNAL_CALL_Populate_Internal_cpp",
                          "KovexEngine.TextGenerator,System.String,KovexEngine.Font,KovexEngine.Color&,System.Int32,"
                          "System.Single,System.Single,KovexEngine.FontStyle,System.Boolean,System.Boolean,"
                          "System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,KovexEngine.TextAnchor,"
                          "System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean"),
            bool (*)(TextGenerator*, ZarvikString*, Font*, Color*, int32_t, float, float, int32_t, bool, bool, int32_t,
                     int32_t, int32_t, int32_t, bool, int32_t, float, float, float, float, bool, bool));
KOVEX_ICALL(kGetVertices, GENERATOR_KEY("GetVerticesInternal", "System.Object"),
            void (*)(TextGenerator*, ZarvikObject*));
KOVEX_ICALL(kGetCharacters, GENERATOR_KEY("GetCharactersInternal", "System.Object"),
            void (*)(TextGenerator*, ZarvikObject*));
KOVEX_ICALL(kGetLines, GENERATOR_KEY("GetLinesInternal", "System.Object"), void (*)(TextGenerator*, ZarvikObject*));
KOVEX_ICALL(kGetRectExtents, GENERATOR_KEY("INTERNAL_get_rectExtents", "KovexEngine.Rect&"),
            void (*)(TextGenerator*, Rect*));
KOVEX_ICALL(kGetVertexCount, GENERATOR_KEY("get_vertexCount", ""), int32_t (*)(TextGenerator*));
KOVEX_ICALL(kGetLineCount, GENERATOR_KEY("get_lineCount", ""), int32_t (*)(TextGenerator*));
#undef GENERATOR_KEY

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
    return kPopulate.Get()(self, text, s.m_Font, &s.m_Color, s.m_FontSize, s.m_ScaleFactor, s.m_LineSpacing,
                           s.m_FontStyle, s.m_RichText, s.m_ResizeTextForBestFit, s.m_ResizeTextMinSize,
                           s.m_ResizeTextMaxSize, s.m_VerticalOverflow, s.m_HorizontalOverflow, s.m_UpdateBounds,
                           s.m_TextAnchor, s.m_GenerationExtents.x, s.m_GenerationExtents.y, s.m_Pivot.x, s.m_Pivot.y,
                           s.m_GenerateOutOfBounds, s.m_AlignByGeometry);
}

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

// Colour, then the sizes, flags and modes, then extents and pivot, the font
// last; whether out-of-bounds lines are kept takes no part.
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

// Four vertices per character and four more; one record per character and
// one more.
void TextGenerator_ctorCapacity(TextGenerator* self, int32_t initialCapacity, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    // Counted wide: a capacity near the int range asks for a list too large
    // to allocate (OutOfMemoryException) rather than wrapping round.
    const int64_t characters = std::clamp<int64_t>(int64_t(initialCapacity) + 1, 0, INT32_MAX);
    self->m_Verts = NewUIVertexList(int32_t(std::min<int64_t>(characters * 4, INT32_MAX)));
    self->m_Characters = NewUICharInfoList(int32_t(characters));
    self->m_Lines = NewUILineInfoList(kLineCapacity);
    kInit.Get()(self);
}

// The native side frees the generator and clears m_Ptr, so a second
// Dispose, or the finaliser after one, releases nothing.
void TextGenerator_Dispose(TextGenerator* self, const ZarvikMethod*)
{
    kDisposeNative.Get()(self);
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

void TextGenerator_Invalidate(TextGenerator* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_HasGenerated = false;
}

bool TextGenerator_Populate(TextGenerator* self, ZarvikString* text, TextGenerationSettings settings,
                            const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    if (self->m_HasGenerated && zarvik::SameText(text, self->m_LastString) &&
        TextGenerationSettings_Equals(&self->m_LastSettings, settings, nullptr))
        return self->m_LastValid;
    return PopulateAlways(self, text, settings);
}

float TextGenerator_GetPreferredWidth(TextGenerator* self, ZarvikString* text, TextGenerationSettings settings,
                                      const ZarvikMethod*)
{
    settings.m_HorizontalOverflow = kTextOverflow;
    settings.m_VerticalOverflow = kTextOverflow;
    settings.m_UpdateBounds = true;
    TextGenerator_Populate(self, text, settings, nullptr);
    return TextGenerator_get_rectExtents(self, nullptr).width;
}

// Wrapping stays as the caller set it.
float TextGenerator_GetPreferredHeight(TextGenerator* self, ZarvikString* text, TextGenerationSettings settings,
                                       const ZarvikMethod*)
{
    settings.m_VerticalOverflow = kTextOverflow;
    settings.m_UpdateBounds = true;
    TextGenerator_Populate(self, text, settings, nullptr);
    return TextGenerator_get_rectExtents(self, nullptr).height;
}

void TextGenerator_GetVertices(TextGenerator* self, UIVertexList* vertices, const ZarvikMethod*)
{
    kGetVertices.Get()(self, vertices);
}
void TextGenerator_GetCharacters(TextGenerator* self, UICharInfoList* characters, const ZarvikMethod*)
{
    kGetCharacters.Get()(self, characters);
}
void TextGenerator_GetLines(TextGenerator* self, UILineInfoList* lines, const ZarvikMethod*)
{
    kGetLines.Get()(self, lines);
}

UIVertexList* TextGenerator_get_verts(TextGenerator* self, const ZarvikMethod*)
{
    if (!zarvik::NullCheck(self)->m_CachedVerts)
    {
        TextGenerator_GetVertices(self, self->m_Verts, nullptr);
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

Rect TextGenerator_get_rectExtents(TextGenerator* self, const ZarvikMethod*)
{
    Rect extents;
    kGetRectExtents.Get()(self, &extents);
    return extents;
}
int32_t TextGenerator_get_vertexCount(TextGenerator* self, const ZarvikMethod*)
{
    return kGetVertexCount.Get()(self);
}
int32_t TextGenerator_get_lineCount(TextGenerator* self, const ZarvikMethod*)
{
    return kGetLineCount.Get()(self);
}

// Four vertices a character and four trailing ones.
int32_t TextGenerator_get_characterCountVisible(TextGenerator* self, const ZarvikMethod*)
{
    ZarvikString* last = zarvik::NullCheck(self)->m_LastString;
    if (last == nullptr || last->length == 0)
        return 0;
    const int32_t quads = std::max(0, (TextGenerator_get_vertexCount(self, nullptr) - 4) / 4);
    return std::min(last->length, quads);
}

void RegisterTextGenerator(ZarvikImage* image)
{
    zarvik::register_enum(image, "KovexEngine", "FontStyle", zarvik::corlib().int32);
    zarvik::register_enum(image, "KovexEngine", "TextAnchor", zarvik::corlib().int32);
    zarvik::ClassDef<TextGenerationSettings>(image, "KovexEngine", "TextGenerationSettings")
        .flags(kZarvikClassSealed)
        .field("m_Font", &TextGenerationSettings::m_Font)
        .field("m_Color", &TextGenerationSettings::m_Color)
        .field("m_FontSize", &TextGenerationSettings::m_FontSize)
        .field("m_LineSpacing", &TextGenerationSettings::m_LineSpacing)
        .field("m_RichText", &TextGenerationSettings::m_RichText)
        .field("m_ScaleFactor", &TextGenerationSettings::m_ScaleFactor)
        .field("m_FontStyle", &TextGenerationSettings::m_FontStyle)
        .field("m_TextAnchor", &TextGenerationSettings::m_TextAnchor)
        .field("m_AlignByGeometry", &TextGenerationSettings::m_AlignByGeometry)
        .field("m_ResizeTextForBestFit", &TextGenerationSettings::m_ResizeTextForBestFit)
        .field("m_ResizeTextMinSize", &TextGenerationSettings::m_ResizeTextMinSize)
        .field("m_ResizeTextMaxSize", &TextGenerationSettings::m_ResizeTextMaxSize)
        .field("m_UpdateBounds", &TextGenerationSettings::m_UpdateBounds)
        .field("m_VerticalOverflow", &TextGenerationSettings::m_VerticalOverflow)
        .field("m_HorizontalOverflow", &TextGenerationSettings::m_HorizontalOverflow)
        .field("m_GenerationExtents", &TextGenerationSettings::m_GenerationExtents)
        .field("m_Pivot", &TextGenerationSettings::m_Pivot)
        .field("m_GenerateOutOfBounds", &TextGenerationSettings::m_GenerateOutOfBounds)
        .method<&TextGenerationSettings_Equals>("Equals")
        .done();

    zarvik::ClassDef<TextGenerator> generator(image, "KovexEngine", "TextGenerator");
    generator.flags(kZarvikClassSealed)
        .field("m_Ptr", &TextGenerator::m_Ptr, kZarvikFieldPrivate)
        .field("m_LastString", &TextGenerator::m_LastString, kZarvikFieldPrivate)
        .field("m_LastSettings", &TextGenerator::m_LastSettings, kZarvikFieldPrivate)
        .field("m_HasGenerated", &TextGenerator::m_HasGenerated, kZarvikFieldPrivate)
        .field("m_LastValid", &TextGenerator::m_LastValid, kZarvikFieldPrivate)
        .field("m_Verts", &TextGenerator::m_Verts, kZarvikFieldPrivate)
        .field("m_Characters", &TextGenerator::m_Characters, kZarvikFieldPrivate)
        .field("m_Lines", &TextGenerator::m_Lines, kZarvikFieldPrivate)
        .field("m_CachedVerts", &TextGenerator::m_CachedVerts, kZarvikFieldPrivate)
        .field("m_CachedCharacters", &TextGenerator::m_CachedCharacters, kZarvikFieldPrivate)
        .field("m_CachedLines", &TextGenerator::m_CachedLines, kZarvikFieldPrivate)
        .method<&TextGenerator_ctor>(".ctor")
        .method<&TextGenerator_ctorCapacity>(".ctor")
        .virtual_method<&TextGenerator_Dispose>("Dispose");
    const ZarvikMethod* dispose = generator.last_method();
    generator.virtual_method<&TextGenerator_Finalize>("Finalize")
        .method<&TextGenerator_Invalidate>("Invalidate")
        .method<&TextGenerator_Populate>("Populate")
        .method<&TextGenerator_GetPreferredWidth>("GetPreferredWidth")
        .method<&TextGenerator_GetPreferredHeight>("GetPreferredHeight")
        .method<&TextGenerator_GetVertices>("GetVertices")
        .method<&TextGenerator_GetCharacters>("GetCharacters")
        .method<&TextGenerator_GetLines>("GetLines")
        .method<&TextGenerator_get_verts>("get_verts")
        .method<&TextGenerator_get_characters>("get_characters")
        .method<&TextGenerator_get_lines>("get_lines")
        .method<&TextGenerator_get_rectExtents>("get_rectExtents")
        .method<&TextGenerator_get_vertexCount>("get_vertexCount")
        .method<&TextGenerator_get_lineCount>("get_lineCount")
        .method<&TextGenerator_get_characterCountVisible>("get_characterCountVisible")
        .implements(zarvik::corlib().idisposable, {dispose})
        .done();
}
}
