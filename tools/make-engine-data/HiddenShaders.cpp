#include "tools/make-engine-data/HiddenShaders.h"

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/Runtime/ShaderAssetBuilder.h"
#include "tools/make-engine-data/HiddenShaderTexts.h"

namespace
{
constexpr int kGLSLES3ProgramType = 4;
} // namespace

Shader* MakeShaderOfOneProgram(const char* shaderText, const char* program)
{
    ShaderAssetBuilder programs;
    for (int stage = 0; stage < 2; ++stage)
    {
        SubProgramRecordBuilder record;
        record.programType = kGLSLES3ProgramType;
        record.Code(program);
        programs.Add(record);
    }
    Shader* shader =
        dynamic_cast<Shader*>(Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (shader == nullptr)
        return nullptr;
    shader->SetCompiledBlob(programs.Compressed(), programs.DecodedSize());
    shader->SetScript(shaderText);
    return shader;
}

void MakeHiddenShaders(std::vector<std::pair<int64_t, Object*>>& out)
{
    const RTTI* rtti = Object::ClassIDToRTTI(kClassShader);
    if (rtti == nullptr || rtti->factory == nullptr)
        return;
    // Parsing names properties; the registry started here stays, as the
    // first level's does, so that no name of the parse is left queued.
    FastPropertyName::InitRegistry();
    for (const HiddenShaderText& text : GetHiddenShaderTexts())
        if (Shader* shader = MakeShaderOfOneProgram(text.shader, text.program))
            out.emplace_back(text.localID, shader);
}

void AddHiddenShadersToScriptMapper(const std::vector<std::pair<int64_t, Object*>>& objects, ScriptMapper& mapper)
{
    for (const HiddenShaderText& text : GetHiddenShaderTexts())
        for (const auto& [localID, object] : objects)
            if (localID == text.localID)
                if (Shader* shader = dynamic_cast<Shader*>(object))
                    mapper.GetShaders().Add(shader, text.name);
}

void AddHiddenShadersNamed(const std::vector<std::pair<int64_t, Object*>>& objects,
                           const std::vector<std::string>& names, std::vector<PPtr<Shader>>& out)
{
    for (const std::string& name : names)
        for (const HiddenShaderText& text : GetHiddenShaderTexts())
            if (name == text.name)
                for (const auto& [localID, object] : objects)
                    if (localID == text.localID)
                        if (Shader* shader = dynamic_cast<Shader*>(object))
                            out.emplace_back(shader);
}
