/*
 * Builds the shader objects used for rendering from shader text or from an already parsed shader.
 * CreateShaderFromText parses and then calls BuildRuntimeShader, which works down through
 * subshaders, passes, programs and their variants, and resolves the fallback and dependencies
 * last. Parts the device can't run are dropped on the way, and a shader left without subshaders is
 * rejected at the end. Property names used by a pass gather in one sorted list handed down to
 * every variant, while the dependency list and the error collector are shared by the whole build.
 */
#include "Runtime/Shaders/Runtime/BuildRuntimeShader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/CompiledSubProgramRecord.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Carries the arguments of FindDependencyShader through the untyped context pointer of the resolve
// calls. LookupDependency casts it back without a check, so nothing else may be passed there.
struct LookupContext
{
    ShaderDependencyList* list;
    bool useListOnly;
};

Shader* LookupDependency(const char* name, void* context)
{
    LookupContext& lookup = *static_cast<LookupContext*>(context);
    return FindDependencyShader(name, *lookup.list, lookup.useListOnly);
}

// Returns a string by value, so callers may use c_str() on it only within the same expression. An
// empty declared name falls back to the object's own name.
std::string ShaderNameForMessages(Shader* shader)
{
    if (shader == nullptr)
        return "<unknown shader>";
    const char* declared = shader->GetDeclaredName();
    if (declared[0] != '\0')
        return declared;
    return shader->NamedObject::GetName();
}

constexpr int32_t kMaxConstantBufferBytes = 65536;

// The format must contain exactly one %s, for the shader's name. Messages longer than the array
// are cut off, and a null shader is reported with instance ID 0.
void WarnAboutShader(const char* format, Shader* shader)
{
    char message[1024];
    snprintf(message, sizeof(message), format, ShaderNameForMessages(shader).c_str());
    KOVEX_REPORT(message, kLogWarning, shader != nullptr ? shader->GetInstanceID() : 0);
}

// Keeps names ascending and free of duplicates, and relies on it being so already. Adding 5 to {3,
// 8} gives {3, 5, 8}; adding 8 changes nothing.
void InsertSorted(std::vector<int32_t>& names, int32_t name)
{
    std::vector<int32_t>::iterator at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}

// Copies either the property name or the literal, whichever is in use, and leaves the other field
// as the default constructor set it.
FloatOrProperty Convert(const FloatOrProperty& value)
{
    FloatOrProperty result;
    if (value.IsProperty())
        result.name = value.name;
    else
        result.val = value.val;
    return result;
}

// The slots have a fixed order, comp, pass, fail, zFail, which whoever reads values has to share.
void ConvertGroup(Prismel::StencilGroup& group, const Prismel::StencilFaceState& face)
{
    group.values[0] = Convert(face.comp);
    group.values[1] = Convert(face.pass);
    group.values[2] = Convert(face.fail);
    group.values[3] = Convert(face.zFail);
}

// False when the tag is absent, so a pass without a light mode matches none.
bool HasLightMode(const ShaderTagMap& tags, int32_t value)
{
    ShaderTagMap::const_iterator found = tags.find(kShaderTagLightMode);
    return found != tags.end() && found->second == value;
}

// The tags have to be final before this runs, since the shadow caster test below reads them.
void ConvertPassState(Prismel::PassState& s, const Prismel::ParserShaderState& p, const ShaderTagMap& tags)
{
    s.cull = Convert(p.cull);
    s.offsetUnits = Convert(p.offsetUnits);
    s.offsetFactor = Convert(p.offsetFactor);
    s.blend[Prismel::kBlendSrc] = Convert(p.srcBlend);
    s.blend[Prismel::kBlendDst] = Convert(p.destBlend);
    s.blend[Prismel::kBlendSrcAlpha] = Convert(p.srcBlendAlpha);
    s.blend[Prismel::kBlendDstAlpha] = Convert(p.destBlendAlpha);
    s.blend[Prismel::kBlendColorMask] = Convert(p.colorMask);
    s.blend[Prismel::kBlendAlphaToMask] = Convert(p.alphaToMask);
    s.blend[Prismel::kBlendOp] = Convert(p.blendOp);
    s.blend[Prismel::kBlendOpAlpha] = Convert(p.blendOpAlpha);
    s.depthCompare = Convert(p.zTest);
    s.depthWrite = Convert(p.zWrite);
    s.stencilRef = Convert(p.stencilRef);
    s.stencilReadMask = Convert(p.stencilReadMask);
    s.stencilWriteMask = Convert(p.stencilWriteMask);
    ConvertGroup(s.stencilBoth, p.stencil);
    ConvertGroup(s.stencilFront, p.stencilFront);
    ConvertGroup(s.stencilBack, p.stencilBack);

    // Only the literal pair 1, 1 counts. An offset driven by a property is left alone, as its
    // value isn't known yet.
    const bool unitOffset = !s.offsetFactor.IsProperty() && s.offsetFactor.val == 1 && !s.offsetUnits.IsProperty() &&
                            s.offsetUnits.val == 1;
    // A shadow caster pass that asks for Offset 1, 1 gets 0, 0 instead; other literal offsets,
    // such as 2, 2, stay as written.
    if (unitOffset && HasLightMode(tags, kShaderTagShadowCaster))
    {
        s.offsetFactor = FloatOrProperty::Literal(0);
        s.offsetUnits = FloatOrProperty::Literal(0);
    }
    // The stencil reference can change with a property, so its name joins the names the pass
    // depends on. Built-in names are left out.
    if (s.stencilRef.IsProperty() && !s.stencilRef.name.IsBuiltin())
        InsertSorted(s.referencedNames, s.stencilRef.name.index);
}

// A constantBuffer of -1 puts the parameters outside any constant buffer; otherwise it is the
// index AddConstantBuffer returned. The names are collected in one set for both loops and then
// merged into the sorted list of the pass.
void AddProgramParams(GpuProgramParameters& params, const dynamic_array<Prismel::MatrixParameter>& matrices,
                      const dynamic_array<Prismel::VectorParameter>& vectors, int constantBuffer,
                      std::vector<int32_t>& referencedNames)
{
    PropertyNameSet names;
    for (const Prismel::VectorParameter& v : vectors)
        params.AddVectorParam(v.index, v.type, v.dimension, v.name.c_str(), constantBuffer, &names);
    for (const Prismel::MatrixParameter& m : matrices)
        params.AddMatrixParam(m.index, m.type, m.name.c_str(), m.rows, 4, constantBuffer, &names);
    for (int32_t name : names)
        InsertSorted(referencedNames, name);
}

// Returns null for a deferred pass on a device without deferred shading; the caller then leaves
// out that pass and keeps the rest of the subshader.
Prismel::Pass* BuildRuntimePass(const Prismel::ParserPass& parsed, Shader* shaderObject)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.supportsDeferredShading && HasLightMode(parsed.State().tags, GetShaderTagID("Deferred")))
        return nullptr;
    Prismel::Pass* pass = KOVEX_NEW(Prismel::Pass, MemLabel::Shader)(Prismel::kPassNormal);
    MergeShaderTags(pass->tags, parsed.State().tags);
    // A pass with lighting on and no light mode of its own counts as a vertex-lit pass. This has
    // to precede ConvertPassState, which gets the finished tags.
    if (parsed.State().lighting != 0 && pass->tags.find(kShaderTagLightMode) == pass->tags.end())
        pass->tags[kShaderTagLightMode] = kShaderTagVertex;
    ConvertPassState(pass->state, parsed.State(), pass->tags);
    pass->name = parsed.State().name.c_str();
    for (int slot = 0; slot < Prismel::kGpuProgramSlotCount; ++slot)
    {
        if (parsed.Program(slot) == nullptr)
            continue;
        Prismel::Program* program = BuildProgram(*parsed.Program(slot), slot, parsed.State().gpuProgramID,
                                                 pass->state.referencedNames, shaderObject);
        pass->state.SetProgram(slot, program);
        // Gives up the reference that came from BuildProgram, leaving the program to the pass
        // state it was just set on.
        program->Release();
    }
    // Variants can be judged only once all slots are filled, and the state block is asked for
    // after that, when state and programs no longer change here.
    pass->state.RemoveBrokenVariants();
    ShaderPassContext& context = GetDefaultPassContext();
    pass->state.GetStateBlock(0, &context.properties, &context.properties);
    return pass;
}

Prismel::Pass* BuildRuntimeGrabPass(const Prismel::ParserGrabPass& parsed)
{
    Prismel::Pass* pass = KOVEX_NEW(Prismel::Pass, MemLabel::Shader)(Prismel::kPassGrab);
    pass->name = parsed.name.c_str();
    MergeShaderTags(pass->tags, parsed.tags);
    // Without a texture name, grabTextureName stays as constructed instead of being set up from an
    // empty string.
    if (!parsed.textureName.empty())
        pass->grabTextureName.Init(parsed.textureName.c_str());
    return pass;
}

// Appends the passes a UsePass reference names; false when it names none.
bool AddUsedPasses(Prismel::SubShader& subShader, const char* reference, ShaderDependencyList& dependencies,
                   bool useListOnly, ShaderErrors& errors)
{
    // The last slash divides the two parts, because shader names may contain slashes themselves:
    // "Custom/Lit/BASE" means pass BASE of shader "Custom/Lit". A slash at the very start would
    // leave an empty shader name and is refused.
    const char* slash = strrchr(reference, '/');
    if (slash == nullptr || slash == reference)
    {
        std::string message = std::string("UsePass: unable to separate shader/passname part in '") + reference + "'";
        errors.AddShaderError(message.c_str(), -1, false);
        return false;
    }
    const size_t nameLength = static_cast<size_t>(slash - reference);
    if (nameLength > kUsePassShaderNameCapacity)
    {
        std::string message = std::string("UsePass: shader name too long in '") + reference + "'";
        errors.AddShaderError(message.c_str(), -1, false);
        return false;
    }
    const std::string shaderName(reference, nameLength);
    Shader* shader = FindDependencyShader(shaderName.c_str(), dependencies, useListOnly);
    Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // A shader that can't be found, or has no subshaders, adds no error here; the caller learns of
    // it from the false result alone.
    if (runtime == nullptr || runtime->subShaders.empty())
        return false;
    // Passes are taken from the first subshader only. Comparing the counts shows whether the name
    // matched, since several passes or none may be added.
    const size_t before = subShader.passes.size();
    subShader.AddPassesNamed(*runtime->subShaders[0], slash + 1);
    return subShader.passes.size() > before;
}

// Returns null when a UsePass can't be satisfied, because a subshader lacking one of its passes
// would draw wrongly. The caller then goes on with the next subshader.
Prismel::SubShader* BuildRuntimeSubShader(const Prismel::ParserSubShader& parsed, ShaderDependencyList& dependencies,
                                          bool useListOnly, ShaderErrors& errors, Shader* shaderObject)
{
    Prismel::SubShader* subShader = KOVEX_NEW(Prismel::SubShader, MemLabel::Shader)();
    // Just a starting size: a UsePass can add more than one pass, and an unsupported pass adds
    // none.
    subShader->passes.reserve(parsed.passes.size());
    for (const Prismel::ParserBasePass* base : parsed.passes)
    {
        switch (base->GetKind())
        {
        case Prismel::kParserPassNormal:
        {
            Prismel::Pass* pass = BuildRuntimePass(*static_cast<const Prismel::ParserPass*>(base), shaderObject);
            if (pass != nullptr)
                subShader->AddPass(pass);
            break;
        }
        case Prismel::kParserPassUse:
        {
            const auto* use = static_cast<const Prismel::ParserUsePass*>(base);
            if (!AddUsedPasses(*subShader, use->reference.c_str(), dependencies, useListOnly, errors))
            {
                // Passes built so far are given up along with the subshader, so nothing of it
                // reaches the runtime shader.
                KOVEX_DELETE(subShader, MemLabel::Shader);
                return nullptr;
            }
            break;
        }
        case Prismel::kParserPassGrab:
            subShader->AddPass(BuildRuntimeGrabPass(*static_cast<const Prismel::ParserGrabPass*>(base)));
            break;
        }
    }
    MergeShaderTags(subShader->tags, parsed.tags);
    subShader->lod = parsed.lod;
    return subShader;
}

// Puts the declared defaults into the sheet under their property names. Property kinds not listed
// in the switch are passed over.
void FillDefaultProperties(ShaderPropertySheet& sheet, const Prismel::ParserShader& parsed)
{
    for (const Prismel::ParserProperty& property : parsed.properties)
    {
        FastPropertyName name;
        name.Init(property.name.c_str());
        const bool gamma = (property.flags & Prismel::kPropFlagGamma) != 0;
        const Vector4f value(property.defaults[0], property.defaults[1], property.defaults[2], property.defaults[3]);
        switch (property.kind)
        {
        case Prismel::kParserPropColor:
            // Colors are always stored as gamma values, whereas vectors and floats are so only
            // when the property carries the gamma flag.
            sheet.SetVector(name, value, true);
            break;
        case Prismel::kParserPropVector:
            sheet.SetVector(name, value, gamma);
            break;
        case Prismel::kParserPropFloat:
        case Prismel::kParserPropRange:
            sheet.SetFloat(name, property.defaults[0], gamma);
            break;
        case Prismel::kParserPropTexture:
        {
            ShaderTextureDeclaration declaration{property.textureDefault.c_str(), property.textureDimension};
            sheet.AddTextureProperty(name, &declaration);
            break;
        }
        default:
            break;
        }
    }
}
}

// Only an answer of 0 means supported. An answer of 2 also logs a warning that the asset may be
// out of date, and other answers refuse the variant quietly.
bool CheckProgramTypeSupported(int programType, Shader* shaderObject)
{
    const int answer = CheckGpuProgramSupport(programType);
    if (answer == 2)
        WarnAboutShader("Failed to create a shader variant in '%s'. You probably have precompiled shader asset from "
                        "an old Kovex version.",
                        shaderObject);
    return answer == 0;
}

// Makes one variant, either from the fields of parsed or, when gpuProgramIndex is not -1, from a
// binary record kept by the shader object. Returns null when the device does not support the
// program type. Names of the parameters are added to referencedNames, which must be sorted.
Prismel::SubProgram* LoadSubProgram(const Prismel::ParserSubProgram& parsed, std::vector<int32_t>& referencedNames,
                                    Shader* shaderObject)
{
    if (parsed.gpuProgramIndex != -1)
    {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        if (shaderObject != nullptr &&
            shaderObject->GetSubProgramData(static_cast<uint32_t>(parsed.gpuProgramIndex), data, size))
        {
            // The type is read ahead of the rest, so an unsupported variant is refused before its
            // whole record is unpacked. A type of 0 skips this early test and leaves the decision
            // to the record reader.
            const uint32_t type = ReadSubProgramType(data, data + size);
            if (type != 0 && !CheckProgramTypeSupported(static_cast<int>(type), shaderObject))
                return nullptr;
            Prismel::ParserSubProgram* record = ReadSubProgramRecord(data, data + size);
            if (record != nullptr)
            {
                // With the index set to -1 the nested call uses the record's own fields, so the
                // recursion goes just one level deep.
                record->gpuProgramIndex = -1;
                Prismel::SubProgram* result = LoadSubProgram(*record, referencedNames, shaderObject);
                KOVEX_DELETE(record, MemLabel::Shader);
                return result;
            }
            // After either warning the code goes on with the fields of parsed itself instead of
            // giving up.
            WarnAboutShader("Failed to load GpuProgram from binary shader data in '%s'.", shaderObject);
        }
        else
            WarnAboutShader("Failed to find expected binary shader data in '%s'.", shaderObject);
    }
    if (!CheckProgramTypeSupported(parsed.programType, shaderObject))
        return nullptr;
    Prismel::SubProgram* subProgram = KOVEX_NEW(Prismel::SubProgram, MemLabel::Shader)(
        parsed.programType, parsed.source.data(), parsed.source.size(), &referencedNames);
    subProgram->SetKeywords(parsed.keywords);
    GfxDevice* device = GetUncheckedGfxDevice();
    // For this renderer the variant is returned without channels or parameters being filled in.
    if (device != nullptr && device->GetRenderer() == 15)
        return subProgram;

    ChannelAssigns& channels = subProgram->GetChannels();
    // Channels the subprogram already has win over the parsed ones. If both are empty, a single
    // binding of 0 to 0 is made so that targetMap does not stay empty.
    if (channels.targetMap == 0)
    {
        channels = parsed.channels;
        if (channels.targetMap == 0)
            channels.Bind(0, 0);
    }
    GpuProgramParameters& params = subProgram->GetParameters();
    AddProgramParams(params, parsed.matrixParams, parsed.vectorParams, -1, referencedNames);
    for (size_t i = 0; i < parsed.constantBuffers.size(); ++i)
    {
        const Prismel::ConstantBuffer& cb = parsed.constantBuffers[i];
        // The size comes from the shader's data: no device binds a block
        // beyond 64 KiB, and a larger or negative size would have the device
        // allocate gigabytes (or fail) for it. Such a buffer is kept empty.
        const bool validSize = cb.size >= 0 && cb.size <= kMaxConstantBufferBytes;
        if (!validSize)
        {
            char message[1024];
            snprintf(message, sizeof(message), "Constant buffer '%s' in '%s' has the invalid size %d.", cb.name.c_str(),
                     ShaderNameForMessages(shaderObject).c_str(), int(cb.size));
            KOVEX_REPORT(message, kLogWarning, shaderObject != nullptr ? shaderObject->GetInstanceID() : 0);
        }
        // Rounds up to a multiple of 16: 20 becomes 32 and 32 stays 32. The limit is itself a
        // multiple of 16, so an accepted size can't be rounded past it.
        const int rounded = validSize ? (cb.size + 15) & ~15 : 0;
        const int index = params.AddConstantBuffer(cb.name.c_str(), rounded);
        // Binding points are kept in a list of their own and matched by name. A buffer without a
        // match keeps the bindIndex that AddConstantBuffer gave it.
        for (const Prismel::ConstantBufferBinding& binding : parsed.constantBufferBindings)
            if (binding.name == cb.name)
                params.constantBuffers[index].bindIndex = binding.bindIndex;
        // The device gets the same rounded size as the parameters, so both agree on the block,
        // also when an invalid size was turned into 0.
        if (device != nullptr)
            device->SetConstantBufferInfo(params.constantBuffers[index].nameID, rounded);
        AddProgramParams(params, cb.matrixParams, cb.vectorParams, index, referencedNames);
    }
    params.Finalize();
    for (const Prismel::TextureParameter& t : parsed.textureParams)
    {
        PropertyNameSet names;
        params.AddTextureParam(t.index, t.samplerIndex, t.name.c_str(), t.dimension, &names);
        for (int32_t name : names)
            InsertSorted(referencedNames, name);
    }
    GpuProgram* gpu = subProgram->GetGpuProgram();
    // A variant using more textures than the device has units is kept but marked, for example 17
    // textures on 16 units. No GPU program may exist at this point, hence the null test.
    if (gpu != nullptr && static_cast<int>(params.textureParams.size()) > GetGraphicsCaps().maxTexUnits)
        gpu->notSupported = true;
    for (const Prismel::BufferParameter& b : parsed.bufferParams)
    {
        PropertyNameSet names;
        params.AddBufferParam(b.index, b.name.c_str(), &names, -1, -1);
        for (int32_t name : names)
            InsertSorted(referencedNames, name);
    }
    return subProgram;
}

// Returns a program holding a reference that the caller has to release. Variants that are
// unsupported or fail to load are left out, so it may end up with fewer than parsed lists, or with
// none.
Prismel::Program* BuildProgram(const Prismel::ParserProgram& parsed, int stage, int gpuProgramID,
                               std::vector<int32_t>& referencedNames, Shader* shaderObject)
{
    Prismel::Program* program =
        KOVEX_NEW(Prismel::Program, MemLabel::Shader)(static_cast<int>(parsed.subPrograms.size()), stage);
    program->SetGpuProgramID(gpuProgramID);
    GfxDevice* device = GetUncheckedGfxDevice();
    // The null renderer counts as having native shadows whatever its caps say, so those variants
    // are kept there.
    const bool nativeShadows =
        (device != nullptr && device->GetRenderer() == kGfxRendererNull) || GetGraphicsCaps().hasShadowSamplers;
    for (size_t i = 0; i < parsed.subPrograms.size(); ++i)
    {
        const Prismel::ParserSubProgram& parsedSub = *parsed.subPrograms[i];
        if (parsedSub.keywords.IsEnabled(kShaderKeywordShadowsNative) && !nativeShadows)
            continue;
        Prismel::SubProgram* subProgram = LoadSubProgram(parsedSub, referencedNames, shaderObject);
        if (subProgram == nullptr)
            continue;
        // Only the first parsed variant gets its GPU program here. The test is on the parsed
        // index, so if that variant is skipped, none is made at this point.
        if (i == 0)
            subProgram->EnsureGpuProgram();
        program->AddSubProgram(subProgram);
    }
    return program;
}

// The result may have no subshaders at all, when none could be built and the fallback gave none
// either; the caller has to check for that and owns the object.
Prismel::RuntimeShader* BuildRuntimeShader(const Prismel::ParserShader& parsed, ShaderDependencyList& dependencies,
                                           bool useListOnly, ShaderErrors& errors, Shader* shaderObject)
{
    // With useListOnly the list is the sole source for lookups and must be kept; otherwise it
    // starts empty for this build.
    if (!useListOnly)
        dependencies.clear();
    Prismel::RuntimeShader* shader = KOVEX_NEW(Prismel::RuntimeShader, MemLabel::Shader)();
    // A shader naming itself as fallback would lead back to itself, so the error is recorded and
    // fallbackName stays unset.
    if (!parsed.fallback.empty() && parsed.fallback == parsed.name)
    {
        std::string message = std::string("can't fallback to the same shader name '") + parsed.name.c_str() + "'";
        errors.AddShaderError(message.c_str(), 0, true);
    }
    else
        shader->fallbackName = parsed.fallback.c_str();
    shader->customEditorName = parsed.customEditor.c_str();
    for (const Prismel::ShaderDependency& dependency : parsed.dependencies)
        shader->dependencies.emplace_back(dependency.name.c_str(), dependency.shaderName.c_str());
    FillDefaultProperties(*shader->defaultProperties, parsed);
    for (const Prismel::ParserSubShader* parsedSub : parsed.subShaders)
    {
        Prismel::SubShader* subShader =
            BuildRuntimeSubShader(*parsedSub, dependencies, useListOnly, errors, shaderObject);
        if (subShader != nullptr)
            shader->subShaders.push_back(subShader);
    }
    LookupContext context{&dependencies, useListOnly};
    // Runs after the shader's own subshaders are in place. The context lives on the stack, so the
    // lookups must be finished when these two calls return.
    shader->ResolveFallback(&LookupDependency, &context);
    shader->ResolveDependencies(&LookupDependency, &context);
    return shader;
}

// parsedShader is set before the later checks, so it may point to a parsed tree even when null is
// returned. Errors found by the parser stop the build, whereas errors added during the build don't
// by themselves, as long as a subshader remains.
Prismel::RuntimeShader* CreateShaderFromText(const char* text, size_t length, ShaderDependencyList& dependencies,
                                             bool useListOnly, Prismel::ParserShader*& parsedShader,
                                             ShaderErrors& errors, int rendererID, Shader* shaderObject)
{
    errors.ClearTransient();
    parsedShader = Prismel::ParseShaderText(text, length, rendererID, errors);
    if (parsedShader == nullptr)
        return nullptr;
    // Set before errors are examined, so the name is in place on the failing path too.
    SetCurrentShaderName(parsedShader->name.c_str());
    if (errors.HasErrors())
        return nullptr;
    Prismel::RuntimeShader* shader = BuildRuntimeShader(*parsedShader, dependencies, useListOnly, errors, shaderObject);
    if (!shader->subShaders.empty())
        return shader;
    // A shader that turned its fallback off may end up with nothing to run without that being an
    // error; null is still returned.
    if (parsedShader->fallbackOff == 0)
    {
        const bool persistent = shaderObject != nullptr && shaderObject->IsPersistent();
        errors.AddShaderError(persistent ? "Shader is not supported on this GPU (none of subshaders/fallbacks are "
                                           "suitable)"
                                         : "Shader is not supported. Are you creating a fixed function shader using "
                                           "Material(string) constructor?",
                              -1, true);
    }
    KOVEX_DELETE(shader, MemLabel::Shader);
    return nullptr;
}
