// A 2,000-character paragraph laid out into glyph quads by the text mesh
// generator over a dynamic font whose glyphs are already in its atlas,
// beside the loop a user would write over FreeType: load each glyph, add
// the kerning with the previous one, write its quad, advance. Both sides
// use the same face, size and kerning pairs and must end at the same pen
// position with the same number of quads.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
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

struct Setup
{
    std::vector<uint16_t> text;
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
        // The pairs the paragraph uses, as the font's stored kerning.
        for (size_t i = 1; i < s->text.size(); ++i)
        {
            FT_Vector delta;
            const FT_UInt a = FT_Get_Char_Index(s->face, s->text[i - 1]), b = FT_Get_Char_Index(s->face, s->text[i]);
            if (FT_Get_Kerning(s->face, a, b, FT_KERNING_DEFAULT, &delta) == 0 && delta.x != 0)
                s->font->m_KerningValues[{s->text[i - 1], s->text[i]}] = float(delta.x) / 64.0f;
        }
        s->font->AwakeAfterLoad(0);
        s->font->CacheFontForText(s->text.data(), int(s->text.size()), 0, 0, {}, 1.0f);
        return s;
    }();
    return *setup;
}

// Ours: prepare (every glyph already cached) and lay out into quads.
void Layout_Ours(benchmark::State& state)
{
    Setup& s = Shared();
    std::vector<UIVertex> vertices(s.text.size() * 4 + 4);
    float endX = 0;
    int quads = 0;
    for (auto _ : state)
    {
        TextMeshSettings settings;
        settings.pixelCorrect = true;
        TextMeshGenerator generator(s.text.data(), int(s.text.size()), *s.font, settings, vertices.data(),
                                    int(vertices.size()));
        generator.Prepare();
        generator.Generate();
        endX = generator.GetPositions().back().x;
        quads = int(generator.GetIndices(0).size() / 6);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["end_x"] = endX;
    state.counters["quads"] = quads;
    state.SetItemsProcessed(state.iterations() * int64_t(s.text.size()));
}

// The peer: the loop over FreeType a user would write.
void Layout_FreeType(benchmark::State& state)
{
    Setup& s = Shared();
    std::vector<UIVertex> vertices(s.text.size() * 4 + 4);
    float endX = 0;
    int quads = 0;
    for (auto _ : state)
    {
        float pen = 0;
        FT_UInt previous = 0;
        quads = 0;
        for (size_t i = 0; i < s.text.size(); ++i)
        {
            const FT_UInt glyph = FT_Get_Char_Index(s.face, s.text[i]);
            if (previous != 0)
            {
                FT_Vector delta;
                if (FT_Get_Kerning(s.face, previous, glyph, FT_KERNING_DEFAULT, &delta) == 0)
                    pen += float(delta.x) / 64.0f;
            }
            previous = s.text[i] == ' ' ? previous : glyph;
            if (FT_Load_Glyph(s.face, glyph, FT_LOAD_NO_HINTING) != 0)
                continue;
            const FT_Glyph_Metrics& m = s.face->glyph->metrics;
            const float advance = std::floor(float(m.horiAdvance) / 64.0f + 0.5f);
            if (s.text[i] != ' ')
            {
                UIVertex* v = &vertices[4 * i];
                const float left = pen + float(m.horiBearingX) / 64.0f, top = -float(m.horiBearingY) / 64.0f;
                const float right = left + float(m.width) / 64.0f, bottom = top + float(m.height) / 64.0f;
                v[0].position = Vector3f(left, top, 0);
                v[1].position = Vector3f(right, top, 0);
                v[2].position = Vector3f(right, bottom, 0);
                v[3].position = Vector3f(left, bottom, 0);
                ++quads;
            }
            pen += advance;
        }
        endX = pen;
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["end_x"] = endX;
    state.counters["quads"] = quads;
    state.SetItemsProcessed(state.iterations() * int64_t(s.text.size()));
}
} // namespace

BENCHMARK(Layout_Ours)->Name("Paragraph2000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Layout_FreeType)->Name("Paragraph2000/freetype")->Unit(benchmark::kMicrosecond);
BENCH_MAIN_WITH_RATIOS()
