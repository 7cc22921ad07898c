/*
 * Applies a shader pass for a draw and keeps the device state objects that later draws reuse.
 * ApplyPass hands a grab pass to the published grab function and a normal pass to
 * ApplyProgramAndStates, which picks a sub program per stage for the context's keywords, writes
 * the property values into buffers, sends both to the device and then sets the render states.
 * State blocks are cached in the PassState under a key hashed from property values, so
 * GetStateBlock has to run for a key before a draw can find its block. Passes and programs are
 * reference counted.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/Core/Hash/MurmurHash2.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Core/Text/NameCompare.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/GrabPass.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
const uint32_t kStateHashSeed = 0x9747B28Cu;
// The tenth retired lookup within one ResolvePrograms call gives up and brings in the error
// shader.
const int kMaxProgramRetries = 10;

int ClampToInt(float value, int low, int high)
{
    // The cast drops the fraction before the clamp, so 2.9 gives 2 and -0.5 gives 0.
    const int v = static_cast<int>(value);
    return v < low ? low : (v > high ? high : v);
}

// Made on first use or by CreateDefaultPassContext, and null again after
// DestroyDefaultPassContext, so a later request builds a new one.
ShaderPassContext* g_DefaultPassContext = nullptr;

// Every state value in the order the properties are collected.
template <class Visit>
void VisitStateValues(const Prismel::PassState& s, Visit visit)
{
    // The stencil reference is not visited: it is resolved at every apply and is no part of a
    // state block, so it need not affect the key.
    for (const FloatOrProperty& value : s.blend)
        visit(value);
    visit(s.depthWrite);
    visit(s.depthCompare);
    visit(s.cull);
    visit(s.offsetFactor);
    visit(s.offsetUnits);
    visit(s.stencilReadMask);
    visit(s.stencilWriteMask);
    for (const Prismel::StencilGroup* group : {&s.stencilBoth, &s.stencilFront, &s.stencilBack})
        for (const FloatOrProperty& value : group->values)
            visit(value);
}
}

void ShaderPassContext::CopyFrom(const ShaderPassContext& other)
{
    // applyStencil is not taken over, so the target keeps its own setting.
    leading = other.leading;
    keywords = other.keywords;
    properties.CopyFrom(other.properties);
}

ShaderPassContext& GetDefaultPassContext()
{
    if (g_DefaultPassContext == nullptr)
        CreateDefaultPassContext();
    return *g_DefaultPassContext;
}

void CreateDefaultPassContext()
{
    if (g_DefaultPassContext == nullptr)
        g_DefaultPassContext = KOVEX_NEW(ShaderPassContext, MemLabel::Shader)(MemLabel::Shader);
}

// References handed out earlier by GetDefaultPassContext dangle after this call, so nothing may
// still hold one.
void DestroyDefaultPassContext()
{
    KOVEX_DELETE(g_DefaultPassContext, MemLabel::Shader);
    g_DefaultPassContext = nullptr;
}

namespace Prismel
{
namespace
{
float Resolve(const FloatOrProperty& value, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    // A literal returns before either sheet is touched.
    if (!value.IsProperty())
        return value.val;
    return LookupFloatProperty(material, global, value.name, nullptr);
}
}

// Unset means the four literals 8, 0, 0, 0, in the order compare function, pass, fail and
// depth-fail operation. A value bound to a property counts as set even if it would resolve to the
// same number, because that can change from draw to draw.
bool StencilGroup::IsUnset() const
{
    for (int i = 0; i < 4; ++i)
        if (values[i].IsProperty() || values[i].val != (i == 0 ? 8.0f : 0.0f))
            return false;
    return true;
}

// Gives the state of a pass that declares none: source factor 1, destination factor 0, all four
// bits of the write mask, depth write on. Entries not named here keep their members' own initial
// values.
PassState::PassState()
    : stateProperties(MemLabel::DynamicArray), brokenKeywordSets(MemLabel::DynamicArray), stateBlocks(MemLabel::Shader)
{
    blend[kBlendSrc] = FloatOrProperty::Literal(1);
    blend[kBlendDst] = FloatOrProperty::Literal(0);
    blend[kBlendSrcAlpha] = FloatOrProperty::Literal(1);
    blend[kBlendDstAlpha] = FloatOrProperty::Literal(0);
    blend[kBlendColorMask] = FloatOrProperty::Literal(15);
    depthWrite = FloatOrProperty::Literal(1);
    depthCompare = FloatOrProperty::Literal(4);
    cull = FloatOrProperty::Literal(2);
}

PassState::~PassState()
{
    // Gives back the reference that SetProgram took for each filled slot.
    for (Program*& program : programs)
        if (program != nullptr)
        {
            program->Release();
            program = nullptr;
        }
}

// Takes a reference of its own, so the caller still has to release the one it holds. A null
// program or a stage out of range changes nothing.
void PassState::SetProgram(int stage, Program* program)
{
    if (program == nullptr || stage < 0 || stage >= kGpuProgramSlotCount)
        return;
    // An invalid program is not stored; the flag alone makes IsBlendSupported, and through it
    // IsSupported, turn the pass down.
    if (!program->IsValid())
    {
        invalid = true;
        return;
    }
    // The new reference comes before the old one is released, so setting the program already in
    // the slot cannot destroy it.
    program->AddRef();
    if (programs[stage] != nullptr)
        programs[stage]->Release();
    programs[stage] = program;
    // Gathered across stages so that RemoveBrokenVariants can drop a keyword set from all of them,
    // even if just one stage failed on it.
    for (const ShaderKeywordSet& set : program->GetBrokenKeywordSets())
        brokenKeywordSets.push_back(set);
    program->UpdateShadowKeywordFlag();
}

// Removes the gathered keyword sets from every stage, which keeps the stages in step. A program
// that is no longer valid afterwards makes the whole pass invalid. The list is not cleared, so a
// later call applies the same sets again.
void PassState::RemoveBrokenVariants()
{
    if (brokenKeywordSets.empty())
        return;
    for (Program* program : programs)
    {
        if (program == nullptr)
            continue;
        program->RemoveVariants(brokenKeywordSets);
        if (!program->IsValid())
            invalid = true;
    }
}

// Fills out with one sub program per stage, null where the pass has none, and returns true if the
// error shader's programs were put in instead. The caller can use out in either case, but the
// entries may all be null when there is no error shader to take from.
bool PassState::ResolvePrograms(Shader* shader, const ShaderPassContext& context, SubProgram* out[kGpuProgramSlotCount])
{
    int retries = 0;
    bool failing = false;
    for (int stage = 0; stage < kGpuProgramSlotCount; ++stage)
    {
        out[stage] = nullptr;
        Program* program = programs[stage];
        if (program == nullptr)
            continue;
        ShaderKeywordSet actual;
        int status = kFindVariantOK;
        SubProgram* found = program->FindVariant(context.keywords, actual, status);
        if (status != kFindVariantRetired)
        {
            out[stage] = found;
            continue;
        }
        // One retired variant spoils the match between stages, so both the requested set and the
        // set actually found are marked in every program, and the stages already resolved are
        // thrown away.
        for (Program* other : programs)
            if (other != nullptr)
            {
                other->MarkKeywordSetBroken(context.keywords);
                other->MarkKeywordSetBroken(actual);
            }
        for (int i = 0; i < kGpuProgramSlotCount; ++i)
            out[i] = nullptr;
        ++retries;
        // The loop's increment turns -1 into 0, so the search starts over at the first stage.
        // Retries 1 to 9 restart; the tenth sets failing instead.
        if (retries < kMaxProgramRetries)
            stage = -1;
        else
            failing = true;
    }

    bool useErrorShader = false;
    if (retries > 0)
    {
        // The marks made above live in the programs and have to be copied into the pass's own list
        // before RemoveBrokenVariants can act on them.
        for (Program* program : programs)
            if (program != nullptr)
                for (const ShaderKeywordSet& set : program->GetBrokenKeywordSets())
                    brokenKeywordSets.push_back(set);
        RemoveBrokenVariants();
        useErrorShader = failing || invalid;
        // The variants were retired; what is left may still serve this draw.
        if (!useErrorShader)
            for (int stage = 0; stage < kGpuProgramSlotCount; ++stage)
                if (programs[stage] != nullptr)
                {
                    ShaderKeywordSet actual;
                    int status = kFindVariantOK;
                    // Looked up again because the removal may have changed what each program
                    // holds. Here a missing variant is as bad as a retired one.
                    out[stage] = programs[stage]->FindVariant(context.keywords, actual, status);
                    if (status == kFindVariantRetired || out[stage] == nullptr)
                        useErrorShader = true;
                }
    }
    else if (out[kGpuProgramVertex] == nullptr && out[kGpuProgramFragment] != nullptr &&
             out[kGpuProgramFragment]->GetGpuProgram() != nullptr &&
             out[kGpuProgramFragment]->GetGpuProgram()->stage == 6)
    {
        // No lookup was retired here, but the vertex stage found nothing while the fragment
        // stage's GPU program reports stage 6, so the pair cannot be drawn as it is.
        useErrorShader = true;
    }
    if (!useErrorShader)
        return false;

    // Cleared first so that a stage the error shader lacks stays null and does not keep a program
    // of the failed pass.
    for (int stage = 0; stage < kGpuProgramSlotCount; ++stage)
        out[stage] = nullptr;
    Shader* errorShader = Shader::GetErrorShader();
    RuntimeShader* errorRuntime = errorShader != nullptr ? errorShader->GetRuntimeShader() : nullptr;
    if (errorRuntime != nullptr && errorRuntime->GetSubShaderCount() > 0 &&
        errorRuntime->GetActiveSubShader().GetPassCount() > 0)
    {
        PassState& errorState = errorRuntime->GetActiveSubShader().GetPass(0)->state;
        for (int stage = 0; stage < kGpuProgramSlotCount; ++stage)
        {
            Program* program = errorState.programs[stage];
            if (program == nullptr || program->GetSubProgramCount() == 0)
                continue;
            // Sub program 0 is taken directly, without a keyword lookup, so its GPU program is
            // requested here, before ApplyProgramAndStates asks for it.
            out[stage] = program->GetSubProgram(0);
            out[stage]->EnsureGpuProgram();
        }
    }
    // Retired variants and the missing vertex stage lead to different follow-ups for the shader;
    // the current draw uses the error programs in both cases.
    if (retries > 0)
        Shader::ScheduleUnsupportedRemoval(shader);
    else
        Shader::ScheduleDefaultFallback(shader);
    return true;
}

// Returns null for an unknown key. The result points into stateBlocks, so do not keep it across a
// GetStateBlock call, which may append.
const PassStateBlock* PassState::FindStateBlock(uint32_t key) const
{
    for (const PassStateBlock& block : stateBlocks)
        if (block.key == key)
            return &block;
    return nullptr;
}

// Makes sure a block exists for the key; fetch it with FindStateBlock. A block already stored
// under the key is kept without comparing values, so the key has to stand for the values the two
// sheets give now.
void PassState::GetStateBlock(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global)
{
    if (FindStateBlock(key) != nullptr)
        return;
    auto value = [&](const FloatOrProperty& v) { return Resolve(v, material, global); };

    GfxBlendState blendDesc;
    // Resolved values come from materials and can be any number, so they are clamped to the range
    // of their field: a write mask of 16 becomes 15, a blend operation of 40 becomes 35.
    blendDesc.renderTargetWriteMask = static_cast<uint8_t>(ClampToInt(value(blend[kBlendColorMask]), 0, 15));
    blendDesc.srcBlend = static_cast<uint8_t>(ClampToInt(value(blend[kBlendSrc]), 0, 10));
    blendDesc.dstBlend = static_cast<uint8_t>(ClampToInt(value(blend[kBlendDst]), 0, 10));
    blendDesc.srcBlendAlpha = static_cast<uint8_t>(ClampToInt(value(blend[kBlendSrcAlpha]), 0, 10));
    blendDesc.dstBlendAlpha = static_cast<uint8_t>(ClampToInt(value(blend[kBlendDstAlpha]), 0, 10));
    blendDesc.blendOp = static_cast<uint8_t>(ClampToInt(value(blend[kBlendOp]), 0, 35));
    blendDesc.blendOpAlpha = static_cast<uint8_t>(ClampToInt(value(blend[kBlendOpAlpha]), 0, 35));
    blendDesc.alphaToMask = value(blend[kBlendAlphaToMask]) != 0;

    GfxDepthState depthDesc;
    depthDesc.depthWrite = value(depthWrite) != 0;
    depthDesc.depthFunc = static_cast<int8_t>(ClampToInt(value(depthCompare), 0, 8));

    GfxRasterState rasterDesc;
    rasterDesc.cullMode = ClampToInt(value(cull), 0, 2);
    rasterDesc.depthBias = static_cast<int32_t>(value(offsetFactor));
    rasterDesc.slopeScaledDepthBias = value(offsetUnits);

    GfxStencilState stencilDesc;
    // The masks keep their low eight bits and are not clamped: 255 stays 255, 256 becomes 0 and -1
    // becomes 255.
    stencilDesc.readMask = static_cast<uint8_t>(static_cast<int>(value(stencilReadMask)) & 0xFF);
    stencilDesc.writeMask = static_cast<uint8_t>(static_cast<int>(value(stencilWriteMask)) & 0xFF);
    const StencilGroup* front = &stencilFront;
    const StencilGroup* back = &stencilBack;
    // A set common group goes to the faces that are not culled. Cull 0 gives it to both sides,
    // cull 1 to the back while the front keeps its own group, and cull 2 to the front while the
    // back keeps its own. The clamp above leaves no fourth case.
    if (!stencilBoth.IsUnset())
    {
        const int c = rasterDesc.cullMode;
        front = c == 1 ? &stencilFront : &stencilBoth;
        back = (c == 0 || c == 1) ? &stencilBoth : &stencilBack;
    }
    // An unset group leaves the descriptor's initial values for its side and does not enable the
    // stencil test; one set side is enough to enable it.
    if (!front->IsUnset())
    {
        stencilDesc.stencilFuncFront = static_cast<uint8_t>(ClampToInt(value(front->values[0]), 0, 8));
        stencilDesc.stencilPassOpFront = static_cast<uint8_t>(ClampToInt(value(front->values[1]), 0, 7));
        stencilDesc.stencilFailOpFront = static_cast<uint8_t>(ClampToInt(value(front->values[2]), 0, 7));
        stencilDesc.stencilZFailOpFront = static_cast<uint8_t>(ClampToInt(value(front->values[3]), 0, 7));
        stencilDesc.stencilEnable = true;
    }
    if (!back->IsUnset())
    {
        stencilDesc.stencilFuncBack = static_cast<uint8_t>(ClampToInt(value(back->values[0]), 0, 8));
        stencilDesc.stencilPassOpBack = static_cast<uint8_t>(ClampToInt(value(back->values[1]), 0, 7));
        stencilDesc.stencilFailOpBack = static_cast<uint8_t>(ClampToInt(value(back->values[2]), 0, 7));
        stencilDesc.stencilZFailOpBack = static_cast<uint8_t>(ClampToInt(value(back->values[3]), 0, 7));
        stencilDesc.stencilEnable = true;
    }

    PassStateBlock block;
    block.key = key;
    // Without a device the block is still stored under its key, with no state objects created;
    // IsBlendSupported accepts a null blend state for this reason.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        block.blend = device.CreateBlendState(blendDesc);
        block.depth = device.CreateDepthState(depthDesc);
        block.raster = device.CreateRasterState(rasterDesc);
        block.stencil = device.CreateStencilState(stencilDesc);
    }
    stateBlocks.push_back(block);
}

// Records which properties drive this pass's state, without duplicates, and merges them into the
// shader's list. Calling it again adds no name twice. The order of stateProperties is the order in
// which ComputeStateValueHash reads the values.
void PassState::CollectStateProperties(const ShaderPropertySheet* shaderDefaults,
                                       dynamic_array<FastPropertyName>& shaderList)
{
    VisitStateValues(*this,
                     [&](const FloatOrProperty& value)
                     {
                         if (!value.name.IsValid() || value.name.IsBuiltin())
                             return;
                         if (std::find(stateProperties.begin(), stateProperties.end(), value.name) ==
                             stateProperties.end())
                             stateProperties.push_back(value.name);
                         // A name missing from the shader's defaults makes ApplyProgramAndStates
                         // compute the key itself at each apply instead of relying on the one
                         // passed in.
                         if (shaderDefaults == nullptr || shaderDefaults->FindFloatOffset(value.name) < 0)
                             usesUndeclaredProperties = true;
                     });
    for (FastPropertyName name : stateProperties)
        if (std::find(shaderList.begin(), shaderList.end(), name) == shaderList.end())
            shaderList.push_back(name);
}

// Judges the first block alone, so values that a later block takes from another material are not
// checked. With no block or no blend state there is nothing to judge and the answer is yes, unless
// the pass is invalid.
bool PassState::IsBlendSupported() const
{
    if (invalid)
        return false;
    if (stateBlocks.empty() || stateBlocks[0].blend == nullptr)
        return true;
    const GfxBlendState& b = stateBlocks[0].blend->sourceState;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool ownColor = b.srcBlend == 3 || b.srcBlend == 6 || b.dstBlend == 2 || b.dstBlend == 4;
    if (ownColor && !caps.hasBlendOwnColorFactors)
        return false;
    // Without separate alpha blending all three colour and alpha pairs have to match: source
    // factor 5 with source alpha factor 1 is refused.
    if (!caps.hasSeparateAlphaBlend &&
        (b.srcBlend != b.srcBlendAlpha || b.dstBlend != b.dstBlendAlpha || b.blendOp != b.blendOpAlpha))
        return false;
    auto within = [](int op, int first, int last) { return op >= first && op <= last; };
    if ((within(b.blendOp, 1, 2) || within(b.blendOpAlpha, 1, 2)) && !caps.hasBlendSubtract)
        return false;
    if ((within(b.blendOp, 3, 4) || within(b.blendOpAlpha, 3, 4)) && !caps.hasBlendMinMax)
        return false;
    // An alpha operation among the logical ones needs nothing.
    if (within(b.blendOp, 5, 20) && !caps.hasBlendLogicOps)
        return false;
    const bool advanced = within(b.blendOp, 21, 35);
    if (advanced && !caps.hasAdvancedBlend)
        return false;
    // Operations 21 to 35 have to be the same for colour and alpha. Colour 21 with alpha 0 is
    // refused even where advanced blending exists, and so is colour 0 with alpha 25.
    if ((advanced || within(b.blendOpAlpha, 21, 35)) && b.blendOp != b.blendOpAlpha)
        return false;
    return true;
}

// Sub shaders share passes, so the last release destroys the object. It is destroyed in place and
// freed by label, so a pass has to be allocated under MemLabel::Shader.
void Pass::Release()
{
    if (--refCount == 0)
    {
        this->~Pass();
        FreeWithLabel(this, MemLabel::Shader);
    }
}

// Returns -1 for an absent tag, which is why callers test for a value of at least 0.
int32_t Pass::GetTag(int32_t tag) const
{
    ShaderTagMap::const_iterator found = tags.find(tag);
    return found != tags.end() ? found->second : -1;
}

void Pass::DetermineLightMode()
{
    // 0 is the index of ALWAYS in the light mode table, and it also stands for a missing or
    // unknown tag value. "ForwardAdd" gives 5.
    lightMode = 0;
    const int32_t value = GetTag(kShaderTagLightMode);
    if (value >= 0)
    {
        const char* text = GetShaderTagName(value);
        const int mode = FindLightMode(text);
        if (mode < 0)
        {
            std::string message = std::string("Invalid lightMode: ") + text;
            ErrorString(message.c_str());
        }
        else
            lightMode = mode;
    }
    requiresSoftVegetation = false;
    const int32_t options = GetTag(kShaderTagRequireOptions);
    if (options >= 0)
    {
        std::string upper = GetShaderTagName(options);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        // A substring search on the upper-cased text, so the option is found in any case and
        // anywhere in a list.
        requiresSoftVegetation = upper.find("SOFTVEGETATION") != std::string::npos;
    }
}

bool Pass::IsSupported()
{
    // Comes before every return, because RemoveUnsupportedPasses reads lightMode for refused
    // passes as well.
    DetermineLightMode();
    if (kind == kPassUsePlaceholder)
        return false;
    if (kind == kPassGrab)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        return caps.hasRenderToTexture && caps.npotRT > 0;
    }
    if (state.programs[kGpuProgramVertex] == nullptr)
    {
        ConsolePrint("WARNING: Shader ");
        ConsolePrint("Unsupported: '%s' - Pass '%s' has no vertex shader\n", GetCurrentShaderName(), name.c_str());
        return false;
    }
    if (state.programs[kGpuProgramFragment] == nullptr)
    {
        ConsolePrint("WARNING: Shader ");
        ConsolePrint("Unsupported: '%s' - Pass '%s' has no fragment shader\n", GetCurrentShaderName(), name.c_str());
        return false;
    }
    return state.IsBlendSupported();
}

// Returns the vertex channels to bind, or null for a grab pass, for a pass of another kind, or
// when no vertex sub program was resolved.
const ChannelAssigns* Pass::ApplyPass(uint32_t stateKey, const ShaderPropertySheet* material,
                                      ShaderPassContext& context, Shader* shader, int)
{
    if (kind == kPassGrab)
    {
        // The pointer is loaded once into a local, so another thread clearing it cannot make it
        // null between the test and the call.
        if (GrabPassFunction grab = GetGrabPassFunction())
            grab(grabTextureName, context);
        return nullptr;
    }
    if (kind != kPassNormal)
        return nullptr;
    return ApplyProgramAndStates(stateKey, material, context, shader);
}

namespace
{
const size_t kUsualProgramValueBytes = 512;
}

const ChannelAssigns* Pass::ApplyProgramAndStates(uint32_t stateKey, const ShaderPropertySheet* material,
                                                  ShaderPassContext& context, Shader* shader)
{
    SubProgram* subPrograms[kGpuProgramSlotCount];
    // The return value is not needed: if the error shader stepped in, its programs are already in
    // subPrograms. The render states below still come from this pass.
    state.ResolvePrograms(shader, context, subPrograms);
    GfxDevice& device = GetGfxDevice();
    const ShaderPropertySheet* global = &context.properties;
    // The values are copied now so that later sheet changes cannot reach
    // commands already sent.
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    // These buffers have to outlive the SetShaders calls below, which receive raw pointers into
    // them.
    dynamic_array<uint8_t> buffers[kShaderTypeCount];
    const uint8_t* bufferPointers[kShaderTypeCount] = {};
    // A display list being recorded must know which values to refresh when
    // it is replayed; other draws need not pay for the records.
    const bool recording = device.IsRecording();
    GpuProgramPatchInfo patches[kShaderTypeCount];
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        buffers[stage].set_memory_label(MemLabel::TempAlloc);
        if (subPrograms[stage] == nullptr)
            continue;
        gpuPrograms[stage] = subPrograms[stage]->GetGpuProgram();
        // Room for a usual program's values at once, instead of growing the
        // buffer value by value through several reallocations on every apply.
        buffers[stage].reserve(kUsualProgramValueBytes);
        WriteProgramValues(subPrograms[stage]->GetParameters(), material, global, buffers[stage], 0,
                           recording ? &patches[stage] : nullptr, nullptr);
        // Taken after the values are written, since growing the buffer may move its storage.
        bufferPointers[stage] = buffers[stage].data();
    }
    if (device.IsThreadable())
    {
        // The cast relies on IsThreadable being true just for devices derived from
        // GfxThreadableDevice.
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(gpuPrograms, bufferPointers);
    }
    else
    {
        GpuProgramStageBinding stages[kShaderTypeCount];
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            if (subPrograms[stage] != nullptr)
            {
                stages[stage].program = gpuPrograms[stage];
                stages[stage].parameters = &subPrograms[stage]->GetParameters();
                stages[stage].values = bufferPointers[stage];
                stages[stage].patches = recording ? &patches[stage] : nullptr;
            }
        device.SetShadersMainThread(stages, 0);
    }

    if (state.usesUndeclaredProperties)
    {
        // The passed key need not reflect undeclared properties, so it is replaced by a hash of
        // the current values, and a block is made on the spot if these values are new.
        stateKey = ComputeStateValueHash(state, material, global);
        state.GetStateBlock(stateKey, material, global);
    }
    const PassStateBlock* block = state.FindStateBlock(stateKey);
    // A key that was never prepared falls back to the first block instead of leaving the states of
    // the previous draw. With no blocks at all the device states stay untouched.
    if (block == nullptr && !state.stateBlocks.empty())
        block = &state.stateBlocks[0];
    if (block != nullptr)
    {
        device.SetBlendState(block->blend);
        device.SetDepthState(block->depth);
        device.SetRasterState(block->raster);
        const int reference = static_cast<int>(Resolve(state.stencilRef, material, global));
        // With applyStencil at 0 the device keeps the stencil state it has and just the reference
        // value changes.
        if (context.applyStencil != 0)
            device.SetStencilState(block->stencil, reference);
        else
            device.SetStencilRef(reference);
    }
    SubProgram* vertex = subPrograms[kGpuProgramVertex];
    // The channels belong to the sub program, so the pointer is good no longer than the sub
    // program itself.
    return vertex != nullptr ? &vertex->GetChannels() : nullptr;
}

uint32_t ComputeStateValueHash(const PassState& state, const ShaderPropertySheet* material,
                               const ShaderPropertySheet* global)
{
    // With no property involved the state is the same for every material, so key 0 serves all
    // draws of the pass.
    if (state.stateProperties.empty())
        return 0;
    std::vector<float> values;
    values.reserve(state.stateProperties.size());
    for (FastPropertyName name : state.stateProperties)
        values.push_back(LookupFloatProperty(material, global, name, nullptr));
    // Hashes the raw float bytes, so 0.0 and -0.0 give different keys, as does the same set of
    // values in another order.
    return MurmurHash2(values.data(), values.size() * sizeof(float), kStateHashSeed);
}

uint32_t ComputeProgramValueHash(Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                                 const ShaderPassContext& context)
{
    dynamic_array<uint8_t> buffer(MemLabel::TempAlloc);
    // The pass's address, not its content, goes in first, so equal values in two passes still give
    // different input. The hash therefore means something just within this run and while the pass
    // lives.
    const Pass* pointer = &pass;
    const uint8_t* head = reinterpret_cast<const uint8_t*>(&pointer);
    buffer.assign(head, head + sizeof(pointer));
    const uint8_t* words = reinterpret_cast<const uint8_t*>(keywords.words);
    for (size_t i = 0; i < sizeof(keywords.words); ++i)
        buffer.push_back(words[i]);
    for (Program* program : pass.state.programs)
    {
        if (program == nullptr)
            continue;
        ShaderKeywordSet actual;
        int status = kFindVariantOK;
        SubProgram* subProgram = program->FindVariant(keywords, actual, status);
        // Appends to the same buffer stage after stage; a stage without a matching sub program
        // adds nothing.
        if (subProgram != nullptr)
            WriteProgramValues(subProgram->GetParameters(), material, &context.properties, buffer, 0, nullptr, nullptr);
    }
    return MurmurHash2(buffer.data(), buffer.size(), kStateHashSeed);
}
}
