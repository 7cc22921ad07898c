// The shader language's front end over 1 MiB of shader text: the test corpus
// repeated, each text parsed whole into the parser structures, beside a scan
// of the same bytes that only counts tokens with the same start conditions.
// The ratio printed is the scan's time over the parse's, so it shows what
// share of the parse the lexer is and what the grammar and its structures
// cost on top.
//
// The scan is no peer to compare with; each side is checked on its own.
// Every text of every timed parse must parse, and each shader of the last
// parse must carry the name the text gives after its opening "Shader" and
// as many sub-shaders as the text has "SubShader {" blocks (both found by a
// plain search of the text). Every timed scan must count the tokens a walk
// of the lexer, made outside the timing, finds in the texts, each walked to
// its end without an error.
#include <benchmark/benchmark.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/Prismel/ParserStructures.h"
#include "Runtime/Shaders/Prismel/PrismelLexer.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "bench/support/RatioReporter.h"

namespace
{
constexpr size_t kTotalBytes = 1 << 20;

std::vector<std::string> ReadCorpus()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(SHADER_CORPUS_DIR))
    {
        while (dirent* entry = readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name.size() > 7 && name.substr(name.size() - 7) == ".shader")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> texts;
    for (const std::string& name : names)
    {
        std::ifstream file(std::string(SHADER_CORPUS_DIR) + "/" + name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        texts.push_back(text.str());
    }
    return texts;
}

// The corpus repeated until the texts add up to 1 MiB.
const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = []
    {
        const std::vector<std::string> corpus = ReadCorpus();
        std::vector<std::string> repeated;
        size_t total = 0;
        for (size_t i = 0; !corpus.empty() && total < kTotalBytes; ++i)
        {
            repeated.push_back(corpus[i % corpus.size()]);
            total += repeated.back().size();
        }
        return repeated;
    }();
    return texts;
}

size_t TotalSize()
{
    size_t total = 0;
    for (const std::string& text : Texts())
        total += text.size();
    return total;
}

void SetUpEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    RunInitCallbacks();
    ShaderKeywordMap::Initialize();
    InitShaderTags();
    GetGraphicsCaps().shaderVariantNames[0] = "gles ";
    GetGraphicsCaps().shaderVariantNameCount = 1;
}

// Whether the parsed shader carries what the text says by a plain search:
// the name after the opening `Shader "`, one sub-shader per "SubShader {".
bool ParsedAsWritten(const Prismel::ParserShader& shader, const std::string& text)
{
    const std::string opening = "Shader \"";
    const size_t name = text.find(opening);
    const size_t nameEnd = name == std::string::npos ? name : text.find('"', name + opening.size());
    if (nameEnd == std::string::npos)
        return false;
    size_t subShaders = 0;
    for (size_t at = text.find("SubShader {"); at != std::string::npos; at = text.find("SubShader {", at + 1))
        ++subShaders;
    return text.compare(name + opening.size(), nameEnd - name - opening.size(), shader.name.c_str()) == 0 &&
           shader.subShaders.size() == subShaders;
}

void ShaderText_ours_parse(benchmark::State& state)
{
    SetUpEngine();
    const std::vector<std::string>& texts = Texts();
    size_t failures = 0, different = 0;
    benchmark::IterationCount done = 0;
    for (auto _ : state)
    {
        const bool last = ++done == state.max_iterations;
        for (const std::string& text : texts)
        {
            ShaderErrors errors;
            Prismel::ParserShader* shader =
                Prismel::ParseShaderText(text.data(), text.size(), kGfxRendererOpenGLES20, errors);
            failures += shader == nullptr ? 1 : 0;
            if (last && shader != nullptr)
            {
                state.PauseTiming();
                different += ParsedAsWritten(*shader, text) ? 0 : 1;
                state.ResumeTiming();
            }
            Prismel::DestroyParserShader(shader);
        }
    }
    if (failures != 0)
        state.SkipWithError("a corpus text failed to parse");
    else if (different != 0)
        state.SkipWithError("a shader of the last parse differs from its text");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalSize()));
}

// The tokens of all texts by a walk of the lexer; 0 when one is not read to
// its end or gives an error.
size_t WalkedTokens()
{
    size_t tokens = 0;
    for (const std::string& text : Texts())
    {
        ShaderErrors errors;
        Prismel::Lexer lexer(text.data(), text.size(), &errors);
        Prismel::TokenValue value;
        while (lexer.Next(value) != Prismel::kTokEnd)
            ++tokens;
        if (lexer.GetPosition() != text.size() || errors.HasErrors())
            return 0;
    }
    return tokens;
}

void ShaderText_scan_parse(benchmark::State& state)
{
    SetUpEngine();
    const std::vector<std::string>& texts = Texts();
    const size_t walked = WalkedTokens();
    size_t differing = walked == 0 ? 1 : 0;
    for (auto _ : state)
    {
        size_t tokens = 0;
        for (const std::string& text : texts)
            tokens += Prismel::CountTokens(text.data(), text.size());
        benchmark::DoNotOptimize(tokens);
        differing += tokens != walked ? 1 : 0;
    }
    if (differing != 0)
        state.SkipWithError("a timed scan counted other tokens than the lexer's walk");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalSize()));
}

BENCHMARK(ShaderText_ours_parse)->Name("ShaderText/ours/parse")->Unit(benchmark::kMillisecond);
BENCHMARK(ShaderText_scan_parse)->Name("ShaderText/scan/parse")->Unit(benchmark::kMillisecond);
}

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
