/*
 * Lets UI text be laid out by the engine's managed TextGenerator and passes the engine's font
 * texture rebuilds on to FontUpdateTracker. UseEngineText plugs both in: it gives a Text a factory
 * for EngineTextGenerator and the font reader, then sets up the listener. Each generator reaches
 * its managed object through a handle; Populate lays out a string and copies the vertices, and
 * FillLayout reads lines, characters and extents from the same managed object.
 * RegisterFontUpdateTracker has to run before the listener can be installed.
 */
#include "scripts/ui/EngineTextGenerator.h"

#include <algorithm>
#include <cstring>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "scripts/engine/Font.h"
#include "scripts/engine/Rendering.h"
#include "scripts/ui/FontUpdateTracker.bindings.h"

namespace KovexEngine::UI
{
namespace
{
// A UTF-8 string as a managed one; an empty string stays empty.
ZarvikString* ManagedText(const std::string& text)
{
    return zarvik_string_new(text.c_str());
}

// Points straight into the list's backing array, or null when there is none. The array can be
// longer than the list, so callers stop at _size. The element type is not checked and has to match
// the list's.
template <class T>
const T* ListItems(const zarvik::ListBase* list)
{
    return list != nullptr && list->_items != nullptr ? reinterpret_cast<const T*>(zarvik_array_data(list->_items))
                                                      : nullptr;
}

// Null until RegisterFontUpdateTracker has run, which the listener takes as not ready yet.
const ZarvikMethod* g_RebuildForFont = nullptr;

void FontUpdateTracker_RebuildForFont(ZarvikObject*, Font* font, const ZarvikMethod*)
{
    FontUpdateTracker::RebuildForFont(font);
}
}

EngineTextGenerator::EngineTextGenerator(int capacity)
{
    // Allocation and construction are separate steps here; the constructor call passes the
    // capacity on.
    auto* generator =
        reinterpret_cast<KovexEngine::TextGenerator*>(zarvik_object_new(KovexEngine::TextGenerator::zarvik_class));
    TextGenerator_ctorCapacity(generator, capacity, nullptr);
    m_Handle = zarvik_gchandle_new(generator, false);
}

EngineTextGenerator::~EngineTextGenerator()
{
    // Disposed before the handle is freed, since managed() finds the generator through that
    // handle.
    if (KovexEngine::TextGenerator* generator = managed())
        TextGenerator_Dispose(generator, nullptr);
    zarvik_gchandle_free(m_Handle);
}

KovexEngine::TextGenerator* EngineTextGenerator::managed() const
{
    return reinterpret_cast<KovexEngine::TextGenerator*>(zarvik_gchandle_get_target(m_Handle));
}

// The vertices are copied at once: the managed generator refills its list
// only after a population, and the copy is what the text draws.
void EngineTextGenerator::Populate(const std::string& text, const TextGenerationSettings& settings)
{
    KovexEngine::TextGenerator* generator = managed();
    // On failure the old vertices are dropped, so the text does not go on drawing its previous
    // string.
    if (!TextGenerator_Populate(generator, ManagedText(text), EngineSettings(settings), nullptr))
    {
        m_Verts.clear();
        return;
    }
    UIVertexList* list = TextGenerator_get_verts(generator, nullptr);
    const UIVertex* items = ListItems<UIVertex>(list);
    // A null array gives an empty range, and the list's size is then not read. A list of 8 in an
    // array of 16 copies 8 vertices.
    m_Verts.assign(items, items + (items != nullptr ? list->_size : 0));
}

// Affects the managed generator only; verts() still returns the last copy until the next Populate.
void EngineTextGenerator::Invalidate()
{
    TextGenerator_Invalidate(managed(), nullptr);
}

// Answered by the managed generator; the vertex copy is left alone.
float EngineTextGenerator::GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings)
{
    return TextGenerator_GetPreferredWidth(managed(), ManagedText(text), EngineSettings(settings), nullptr);
}

float EngineTextGenerator::GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings)
{
    return TextGenerator_GetPreferredHeight(managed(), ManagedText(text), EngineSettings(settings), nullptr);
}

// Replaces what the caller's layout held, so one object can be filled again and again. Call it
// after Populate, whose result it reads.
void EngineTextGenerator::FillLayout(InputTextLayout& out) const
{
    KovexEngine::TextGenerator* generator = managed();
    out.lines.clear();
    out.characters.clear();
    UILineInfoList* lines = TextGenerator_get_lines(generator, nullptr);
    if (const UILineInfo* items = ListItems<UILineInfo>(lines))
        for (int32_t i = 0; i < lines->_size; ++i)
            out.lines.push_back({items[i].startCharIdx, float(items[i].height), items[i].topY});
    UICharInfoList* characters = TextGenerator_get_characters(generator, nullptr);
    if (const UICharInfo* items = ListItems<UICharInfo>(characters))
        for (int32_t i = 0; i < characters->_size; ++i)
            out.characters.push_back({items[i].cursorPos.x, items[i].charWidth});
    out.characterCountVisible = TextGenerator_get_characterCountVisible(generator, nullptr);
    // Only the size is passed on; the rectangle's position is dropped.
    const Rect extents = TextGenerator_get_rectExtents(generator, nullptr);
    out.extents = {extents.width, extents.height};
}

// Copies field by field between two separate types of the same name, so a setting added to one has
// to be added here too.
KovexEngine::TextGenerationSettings EngineSettings(const TextGenerationSettings& s)
{
    KovexEngine::TextGenerationSettings settings{};
    // An unchecked cast: the UI's font has to be an engine Font or null.
    settings.m_Font = reinterpret_cast<Font*>(s.font);
    settings.m_Color = s.color;
    settings.m_FontSize = s.fontSize;
    settings.m_LineSpacing = s.lineSpacing;
    settings.m_RichText = s.richText;
    settings.m_ScaleFactor = s.scaleFactor;
    settings.m_FontStyle = s.fontStyle;
    settings.m_TextAnchor = s.textAnchor;
    settings.m_AlignByGeometry = s.alignByGeometry;
    settings.m_ResizeTextForBestFit = s.resizeTextForBestFit;
    settings.m_ResizeTextMinSize = s.resizeTextMinSize;
    settings.m_ResizeTextMaxSize = s.resizeTextMaxSize;
    settings.m_UpdateBounds = s.updateBounds;
    settings.m_VerticalOverflow = s.verticalOverflow;
    settings.m_HorizontalOverflow = s.horizontalOverflow;
    settings.m_GenerationExtents = s.generationExtents;
    settings.m_Pivot = s.pivot;
    settings.m_GenerateOutOfBounds = s.generateOutOfBounds;
    return settings;
}

// A null or destroyed font gives the default FontInfo; a font without a live material still gives
// its dynamic flag and size, with the texture left at its default.
FontInfo EngineFontInfo(Object* object)
{
    FontInfo info;
    auto* font = reinterpret_cast<Font*>(object);
    if (!Alive(font))
        return info;
    info.dynamic = Font_get_dynamic(font, nullptr);
    info.fontSize = Font_get_fontSize(font, nullptr);
    Material* material = Font_get_material(font, nullptr);
    if (Alive(material))
        info.mainTexture = Material_get_mainTexture(material, nullptr);
    return info;
}

// Has to run for each Text, as the hooks are set on the object; the listener behind them is
// shared.
void UseEngineText(Text& text)
{
    text.makeGenerator = [](int capacity) -> std::unique_ptr<TextGenerator>
    { return std::make_unique<EngineTextGenerator>(capacity); };
    text.fontInfo = &EngineFontInfo;
    ListenForFontTextureRebuilds();
}

#include "scripts/ui/FontUpdateTracker.bindings.inc"

void RegisterFontUpdateTracker(ZarvikImage* image)
{
    ZarvikClass* tracker = DeclareFontUpdateTrackerClass(image);
    // The 1 is the argument count: RebuildForFont takes just the font.
    g_RebuildForFont = zarvik_class_get_method_from_name(tracker, "RebuildForFont", 1);
}

void ListenForFontTextureRebuilds()
{
    static bool installed = false;
    if (installed || g_RebuildForFont == nullptr)
        return;
    // Set only once the method is known, so a call made before registration leaves a later one
    // free to install.
    installed = true;
    // One handler, kept alive by a handle, subscribed while texts are tracked.
    static const uint32_t handle = zarvik_gchandle_new(
        reinterpret_cast<ZarvikObject*>(zarvik::NewDelegate(FontAction::zarvik_class, nullptr, g_RebuildForFont)),
        false);
    auto listen = [](bool on)
    {
        // The same delegate is added and removed, so the removal matches the earlier subscription.
        auto* handler = reinterpret_cast<FontAction*>(zarvik_gchandle_get_target(handle));
        if (on)
            Font_add_textureRebuilt(nullptr, handler, nullptr);
        else
            Font_remove_textureRebuilt(nullptr, handler, nullptr);
    };
    FontUpdateTracker::onSubscriptionChanged() = listen;
    // The tracker may have subscribed before the callback was set; that change was not heard, so
    // it is made up for here.
    if (FontUpdateTracker::subscribed())
        listen(true);
}
}
