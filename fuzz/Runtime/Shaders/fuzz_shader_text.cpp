// Feeds arbitrary text to the shader language's front end: the token scan,
// the whole parse on each kind of device (platform filters differ), and the
// compiled sub-program record reader on the same bytes. Bad text must come
// out as messages in the error list, never as a crash, a read outside the
// text, unbounded recursion or a huge allocation.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Shaders/CompiledSubProgramRecord.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/Prismel/PrismelLexer.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
const int kPlatforms[] = {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererMetal, 1};

// Fresh registries now and then, so names collected from many inputs do not
// grow without bound over a long run.
void ResetRegistries()
{
    CleanupShaderTags();
    ShaderKeywordMap::Cleanup();
    FastPropertyName::CleanupRegistry();
    FastPropertyName::InitRegistry();
    ShaderKeywordMap::Initialize();
    InitShaderTags();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RunInitCallbacks();
    ShaderKeywordMap::Initialize();
    InitShaderTags();
    GetGraphicsCaps().shaderVariantNames[0] = "gles ";
    GetGraphicsCaps().shaderVariantNameCount = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int runs = 0;
    if (++runs % 4096 == 0)
        ResetRegistries();
    if (size == 0)
        return 0;
    const int platform = kPlatforms[data[0] & 3];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    const size_t tokens = Prismel::CountTokens(text, length);
    if (tokens > length)
        abort();

    ShaderErrors errors;
    Prismel::ParserShader* shader = Prismel::ParseShaderText(text, length, platform, errors);
    // A failed parse always says why.
    if (shader == nullptr && !errors.HasErrors())
        abort();
    Prismel::DestroyParserShader(shader);

    Prismel::ParserSubProgram* record = ReadSubProgramRecord(data, data + size);
    KOVEX_DELETE(record, MemLabel::Shader);
    return 0;
}
