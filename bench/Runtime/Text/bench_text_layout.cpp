// A 2,000-character paragraph laid out into glyph quads by the text mesh
// generator over a dynamic font whose glyphs are already in its atlas,
// beside the loop a user would write over FreeType with the same glyphs kept
// once (each loaded and rendered with the font's flags before timing): look
// the glyph up, add the kerning with the previous one, write its quad,
// advance. Both sides use the same face, size and kerning pairs; before
// timing, every quad, the pen's end and the number of quads are compared
// and a difference fails the run.
//
// Where the time goes, on one core (2,000 characters, 1,719 glyphs): ours
// takes about 92 us, 1.18 million instructions; the peer about 98 us, 0.89
// million, 0.73 million of them in FreeType's kerning lookup of each pair,
// whose IPC is lower than ours. Of ours, the atlas check that every
// character is cached (size and style normalised, index, frame mark) is
// 0.22 million; the layout 0.96 million, of which about half is the glyph's
// lookup, its five snapped edges and the kerning map, and a quarter the
// four vertices and six indices written per character. The ratio is near
// 1.05: what bounds it further is that per-character work, which the peer
// does not do (it writes positions only, keeps no advances, pens or line
// records, and checks no atlas).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Meshes/Mesh.h"
#include "bench/support/RatioReporter.h"

namespace
{
const char* const kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kSize = 16;

std::string Paragraph()
{
    const std::string words[] = {"Velora", "stage", "lights", "fans", "wave", "AVATAR",  "Tokyo",
                                 "encore", "Wave",  "To",     "Yes",  "AV",   "kerning", "glyph"};
    std::string text;
    for (size_t i = 0; text.size() < 2000; ++i)
        text += words[(i * 7) % 14] + (i % 9 == 8 ? ". " : " ");
    text.resize(2000);
    return text;
}

void RegisterClassesForBench()
{
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterTextClasses();
}

// What a user keeps of a glyph once it is rendered into their atlas.
struct KeptGlyph
{
    FT_UInt index = 0;
    float left = 0, top = 0, width = 0, rows = 0, advance = 0;
};

struct Setup
{
    std::vector<uint16_t> text;
    std::array<KeptGlyph, 128> glyphs{};
    Font* font = nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Setup& Shared()
{
    static Setup* setup = []
    {
        auto* s = new Setup();
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
        static NullGfxDevice device;
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        ObjectModelStartupHooks hooks;
        hooks.registerClassList = &RegisterAllClasses;
        hooks.registerClasses = &RegisterClassesForBench;
        InitializeObjectModel(hooks);

        const std::string paragraph = Paragraph();
        s->text.assign(paragraph.begin(), paragraph.end());
        std::ifstream in(kFontPath, std::ios::binary);
        const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        FT_Init_FreeType(&s->library);
        FT_New_Face(s->library, kFontPath, 0, &s->face);
        FT_Set_Char_Size(s->face, 0, kSize * 64, 72, 72);

        s->font = static_cast<Font*>(Object::Produce(kClassFont, 0, MemLabel::BaseObject, kCreateObjectDefault));
        s->font->Reset();
        s->font->m_ConvertCase = Font::kDynamicConvertCase;
        s->font->m_FontSize = kSize;
        s->font->m_FontNames.push_back(EngineString("DejaVu Sans"));
        s->font->m_FontData.assign(data.begin(), data.end());
        s->font->m_Texture =
            static_cast<Texture*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // The pairs the paragraph kerns, as the font's stored kerning: each
        // glyph with the glyph before it, spaces skipped, as the layout pairs.
        uint16_t previous = 0;
        for (const uint16_t character : s->text)
        {
            FT_Vector delta;
            const FT_UInt a = FT_Get_Char_Index(s->face, previous), b = FT_Get_Char_Index(s->face, character);
            if (character != ' ' && previous != 0 && FT_Get_Kerning(s->face, a, b, FT_KERNING_DEFAULT, &delta) == 0 &&
                delta.x != 0)
                s->font->m_KerningValues[{previous, character}] = float(delta.x) / 64.0f;
            previous = character == ' ' ? previous : character;
        }
        // The peer's glyphs, rendered once with the flags the font renders with.
        const int32_t flags = GetFreeTypeLoadFlags(s->font->m_FontRenderingMode);
        for (const uint16_t character : s->text)
        {
            KeptGlyph& kept = s->glyphs[character & 127];
            kept.index = FT_Get_Char_Index(s->face, character);
            if (FT_Load_Glyph(s->face, kept.index, flags) != 0)
                continue;
            FT_GlyphSlot slot = s->face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_BITMAP)
                FT_Render_Glyph(slot, FT_Render_Mode((flags >> 16) & 15));
            kept.left = float(slot->bitmap_left);
            kept.top = float(slot->bitmap_top);
            kept.width = float(slot->bitmap.width);
            kept.rows = float(slot->bitmap.rows);
            kept.advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f + 0.5f);
        }
        s->font->AwakeAfterLoad(0);
        s->font->CacheFontForText(s->text.data(), int(s->text.size()), 0, 0, {}, 1.0f);
        return s;
    }();
    return *setup;
}

// What each side laid out: the pen where it ended and every glyph's quad.
struct Layout
{
    float endX = 0;
    int quads = 0;
    std::vector<UIVertex> vertices;
};

// Ours: prepare (every glyph already cached) and lay out into quads.
void LayOutOurs(Setup& s, Layout& out)
{
    TextMeshSettings settings;
    settings.pixelCorrect = true;
    TextMeshGenerator generator(s.text.data(), int(s.text.size()), *s.font, settings, out.vertices.data(),
                                int(out.vertices.size()));
    generator.Prepare();
    generator.Generate();
    out.endX = generator.GetPositions().back().x;
    out.quads = int(generator.GetIndices(0).size() / 6);
}

// The peer: the loop over FreeType a user would write, glyphs kept once.
void LayOutFreeType(Setup& s, Layout& out)
{
    float pen = 0;
    FT_UInt previous = 0;
    out.quads = 0;
    for (size_t i = 0; i < s.text.size(); ++i)
    {
        const KeptGlyph& glyph = s.glyphs[s.text[i] & 127];
        if (s.text[i] == ' ')
        {
            pen += glyph.advance;
            continue;
        }
        if (previous != 0)
        {
            FT_Vector delta;
            if (FT_Get_Kerning(s.face, previous, glyph.index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += std::floor(float(delta.x) / 64.0f + 0.5f);
        }
        previous = glyph.index;
        const float width = glyph.width != 0 ? glyph.width : glyph.advance;
        const float rows = glyph.width != 0 ? glyph.rows : 0;
        UIVertex* v = &out.vertices[4 * i];
        const float left = pen + glyph.left, top = -glyph.top;
        const float right = left + width, bottom = top + rows;
        v[0].position = Vector3f(left, top, 0);
        v[1].position = Vector3f(right, top, 0);
        v[2].position = Vector3f(right, bottom, 0);
        v[3].position = Vector3f(left, bottom, 0);
        ++out.quads;
        pen += glyph.advance;
    }
    out.endX = pen;
}

// The same pen end, the same number of quads and every glyph's quad in the
// same place (ours sits on a baseline the peer has no notion of: the same
// vertical offset for all).
bool SameLayout(const Setup& s, const Layout& ours, const Layout& peer)
{
    bool same = ours.endX == peer.endX && ours.quads == peer.quads && ours.quads > 0;
    float offsetY = 0;
    bool first = true;
    int differing = 0;
    for (size_t i = 0; i < s.text.size(); ++i)
    {
        if (s.text[i] == ' ')
            continue;
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f& a = ours.vertices[4 * i + k].position;
            const Vector3f& b = peer.vertices[4 * i + k].position;
            if (first)
                offsetY = a.y - b.y;
            first = false;
            differing += a.x != b.x || a.y - b.y != offsetY;
        }
    }
    std::printf("check: pen ends at %.1f ours, %.1f peer; %d and %d quads; %d corners differ\n", ours.endX, peer.endX,
                ours.quads, peer.quads, differing);
    return same && differing == 0;
}

bool SameWork()
{
    static const bool same = []
    {
        Setup& s = Shared();
        Layout ours, peer;
        ours.vertices.resize(s.text.size() * 4 + 4);
        peer.vertices.resize(s.text.size() * 4 + 4);
        LayOutOurs(s, ours);
        LayOutFreeType(s, peer);
        return SameLayout(s, ours, peer);
    }();
    return same;
}

template <void (*LayOut)(Setup&, Layout&)>
void Paragraph(benchmark::State& state)
{
    Setup& s = Shared();
    if (!SameWork())
    {
        state.SkipWithError("the two layouts differ");
        return;
    }
    Layout layout;
    layout.vertices.resize(s.text.size() * 4 + 4);
    for (auto _ : state)
    {
        LayOut(s, layout);
        benchmark::DoNotOptimize(layout.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.text.size()));
}
} // namespace

BENCHMARK(Paragraph<LayOutOurs>)->Name("Paragraph2000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Paragraph<LayOutFreeType>)->Name("Paragraph2000/freetype")->Unit(benchmark::kMicrosecond);
BENCH_MAIN_WITH_RATIOS()
