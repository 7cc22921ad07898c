// A 2,000-character paragraph laid out into glyph quads by the text mesh
// generator over a dynamic font whose glyphs are already in its atlas,
// beside the loop a user would write over FreeType with the glyphs and the
// kerning kept once (each glyph loaded and rendered with the font's flags,
// its place in the atlas noted, and each pair's kerning looked up, before
// timing): look the glyph up, add the pair's kerning, write its four
// vertices (corners, atlas places, colour) and six indices, advance; a space
// writes the degenerate quad ours writes. Both sides use the same face, size
// and kerning pairs. After timing, what each timed loop laid out last is
// compared: the pen's end, the number of quads, every corner, atlas place
// and colour of every vertex, and every index; a difference fails the run.
//
// Where it stands (Release, pinned to one core of a shared, loaded machine,
// six runs): ours 18.5-25.6 us (four runs 18.5 us), the peer 16.8-17.6 us;
// 0.66-0.95x the peer's throughput, median 0.92x (the same machine gave the
// layout before the glyph, kerning and atlas caches 62-65 us, 0.26x). Under
// heavier load ours slows more than the peer (28 us against 19 us). Ours's
// profile (perf, ours alone): TextMeshGenerator::Generate 85 %, Prepare
// 1.4 %, MakeGlyphQuad 0.8 %, GetKerningRow 0.5 %, the rest allocation and
// copies; the atlas pass finds the text whole after one comparison (the
// frame does not advance between runs here; the first request of a frame
// walks the text, 5-15 % of ours before that pass was skipped). Per
// character Generate runs about 160 instructions to the peer's 90: the
// per-character records (pen, advance, line height), the format and
// kerning tests, the glyph's slot and the growth of the triangle list, on
// top of the same vertex writes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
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

// What a user keeps of a glyph once it is rendered into their atlas: its
// metrics and the corners of its place in the atlas.
struct KeptGlyph
{
    FT_UInt index = 0;
    float left = 0, top = 0, width = 0, rows = 0, advance = 0;
    Vector2f uvs[4];
};

struct Setup
{
    std::vector<uint16_t> text;
    std::array<KeptGlyph, 128> glyphs{};
    // The peer's kerning of each pair of characters, snapped to pixels,
    // looked up once: [previous][character].
    std::array<std::array<float, 128>, 128> kerning{};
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
        // The peer keeps the same pairs, snapped as the layout snaps them.
        uint16_t previous = 0;
        for (const uint16_t character : s->text)
        {
            FT_Vector delta;
            const FT_UInt a = FT_Get_Char_Index(s->face, previous), b = FT_Get_Char_Index(s->face, character);
            if (character != ' ' && previous != 0 && FT_Get_Kerning(s->face, a, b, FT_KERNING_DEFAULT, &delta) == 0 &&
                delta.x != 0)
            {
                s->font->m_KerningValues[{previous, character}] = float(delta.x) / 64.0f;
                s->kerning[previous & 127][character & 127] = std::floor(float(delta.x) / 64.0f + 0.5f);
            }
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
        // The glyphs went into the font's atlas: the peer keeps their places
        // there as a user keeps where each glyph went in theirs.
        for (const uint16_t character : s->text)
        {
            const CharacterInfo* info = s->font->FindCharacter(character, kSize, 0);
            if (character == ' ' || info == nullptr)
                continue;
            const Rectf& uv = info->uv;
            Vector2f* corners = s->glyphs[character & 127].uvs;
            corners[0] = {uv.x, uv.y + uv.height};
            corners[1] = {uv.x + uv.width, uv.y + uv.height};
            corners[2] = {uv.x + uv.width, uv.y};
            corners[3] = {uv.x, uv.y};
            if (info->flipped)
                std::swap(corners[0], corners[2]);
        }
        return s;
    }();
    return *setup;
}

// What each side laid out: the pen where it ended, every character's quad
// (a degenerate one for a space) and the triangles of the visible ones.
struct Layout
{
    float endX = 0;
    int quads = 0;
    std::vector<UIVertex> vertices;
    std::vector<uint16_t> indices;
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
    // Moved, not copied: the generator would free the list as it goes anyway.
    out.indices = std::move(generator.GetIndices(0));
}

// The baseline of the first line below the layout's top, where the
// generator puts it: the face's ascender at the size, in whole pixels.
float Baseline(const Setup& s)
{
    return std::floor(float(s.face->size->metrics.ascender) / 64.0f + 0.5f);
}

// The peer: the loop over FreeType a user would write, glyphs and kerning
// kept once, writing the same vertices (corners, atlas places, colour) and
// triangles as ours.
void LayOutFreeType(Setup& s, Layout& out)
{
    const ColorRGBA32 white(0xFFFFFFFFu);
    const float baseline = Baseline(s);
    float pen = 0;
    uint16_t previous = 0;
    uint16_t* triangles = out.indices.data();
    for (size_t i = 0; i < s.text.size(); ++i)
    {
        const uint16_t character = s.text[i];
        const KeptGlyph& glyph = s.glyphs[character & 127];
        UIVertex* v = &out.vertices[4 * i];
        if (character == ' ')
        {
            const Vector3f corners[4] = {{pen, baseline, 0},
                                         {pen + glyph.advance, baseline, 0},
                                         {pen + glyph.advance, baseline, 0},
                                         {pen, baseline, 0}};
            for (int k = 0; k < 4; ++k)
            {
                v[k].position = corners[k];
                v[k].color = white;
                v[k].uv0 = Vector2f(0, 0);
            }
            pen += glyph.advance;
            continue;
        }
        pen += s.kerning[previous & 127][character & 127];
        previous = character;
        const float width = glyph.width != 0 ? glyph.width : glyph.advance;
        const float rows = glyph.width != 0 ? glyph.rows : 0;
        const float left = pen + glyph.left, top = baseline - glyph.top;
        const float right = left + width, bottom = top + rows;
        const Vector3f corners[4] = {{left, top, 0}, {right, top, 0}, {right, bottom, 0}, {left, bottom, 0}};
        for (int k = 0; k < 4; ++k)
        {
            v[k].position = corners[k];
            v[k].color = white;
            v[k].uv0 = glyph.uvs[k];
        }
        const uint16_t base = uint16_t(4 * i);
        triangles[0] = uint16_t(base + 1);
        triangles[1] = uint16_t(base + 2);
        triangles[2] = base;
        triangles[3] = uint16_t(base + 2);
        triangles[4] = uint16_t(base + 3);
        triangles[5] = base;
        triangles += 6;
        pen += glyph.advance;
    }
    out.quads = int(triangles - out.indices.data()) / 6;
    out.endX = pen;
}

// The same pen end, the same number of quads, and every character's four
// vertices (corners, atlas places, colours) and every index the same.
bool SameLayout(const Setup& s, const Layout& ours, const Layout& peer)
{
    int corners = 0, uvs = 0, colours = 0, indices = 0;
    for (size_t i = 0; i < s.text.size() * 4; ++i)
    {
        const UIVertex& a = ours.vertices[i];
        const UIVertex& b = peer.vertices[i];
        corners += !(a.position == b.position);
        uvs += !(a.uv0 == b.uv0);
        colours += a.color.GetUInt32() != b.color.GetUInt32();
    }
    const size_t count = size_t(std::max(ours.quads, 0)) * 6;
    const bool enough = ours.indices.size() >= count && peer.indices.size() >= count;
    for (size_t i = 0; enough && i < count; ++i)
        indices += ours.indices[i] != peer.indices[i];
    std::printf("check: pen ends at %.1f ours, %.1f peer; %d and %d quads; of %zu vertices %d corners, %d uvs, %d "
                "colours differ; %d of %zu indices differ\n",
                ours.endX, peer.endX, ours.quads, peer.quads, s.text.size() * 4, corners, uvs, colours, indices, count);
    return ours.endX == peer.endX && ours.quads == peer.quads && ours.quads > 0 && enough && corners == 0 && uvs == 0 &&
           colours == 0 && indices == 0;
}

Layout EmptyLayout(const Setup& s)
{
    Layout layout;
    layout.vertices.resize(s.text.size() * 4 + 4);
    layout.indices.resize(s.text.size() * 6);
    return layout;
}

// What each side's timed loop laid out last.
Layout g_TimedOurs, g_TimedPeer;

template <void (*LayOut)(Setup&, Layout&), Layout* Timed>
void Paragraph(benchmark::State& state)
{
    Setup& s = Shared();
    Layout layout = EmptyLayout(s);
    for (auto _ : state)
    {
        LayOut(s, layout);
        benchmark::DoNotOptimize(layout.vertices.data());
        benchmark::DoNotOptimize(layout.indices.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(s.text.size()));
    *Timed = std::move(layout);
}
} // namespace

BENCHMARK(Paragraph<LayOutOurs, &g_TimedOurs>)->Name("Paragraph2000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Paragraph<LayOutFreeType, &g_TimedPeer>)->Name("Paragraph2000/freetype")->Unit(benchmark::kMicrosecond);

// After timing, what the two timed loops laid out last must be the same.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A run filtered to one side has nothing to compare it with.
    const bool bothRan = !g_TimedOurs.vertices.empty() && !g_TimedPeer.vertices.empty();
    if (!bothRan)
        std::printf("check: not compared, only one side ran\n");
    const bool same = !bothRan || SameLayout(Shared(), g_TimedOurs, g_TimedPeer);
    return same && !reporter.Failed() ? 0 : 1;
}
