/*
 * Stores shader variants grouped by shader, saves and loads them, and warms them up by drawing a
 * zero-area triangle. WarmUp prepares the device: it opens a frame if none is open, fills a
 * three-vertex chunk, swaps in its own matrices and passes the shaders one by one to WarmUpShader.
 * That finds the pass for a variant, applies it with the variant's keywords and draws the shared
 * chunk. Matrices and keywords are put back afterwards.
 */
#include "Runtime/Camera/RenderLoops/ShaderVariantCollection.h"

#include <cstring>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes, which agrees with WarmUpLayout: the tangent starts at 44
// and takes the last 16.
constexpr uint32_t kWarmUpStride = 60; // position, normal, colour, two UVs, tangent
// Six bits are set, as many as the channels WarmUpLayout fills; the two have to change together.
constexpr uint32_t kWarmUpChannels = 0x9F;
constexpr int kLastPassType = 11;

VertexChannelsLayout WarmUpLayout()
{
    VertexChannelsLayout layout{};
    auto set = [&layout](int channel, uint8_t offset, uint8_t format, uint8_t dimension) {
        layout.channels[channel] = ChannelInfo{0, offset, format, dimension};
    };
    set(kShaderChannelVertex, 0, kChannelFormatFloat, 3);
    set(kShaderChannelNormal, 12, kChannelFormatFloat, 3);
    set(kShaderChannelColor, 24, kChannelFormatColor, 4);
    set(kShaderChannelTexCoord0, 28, kChannelFormatFloat, 2);
    set(kShaderChannelTexCoord1, 36, kChannelFormatFloat, 2);
    set(kShaderChannelTangent, 44, kChannelFormatFloat, 4);
    return layout;
}

// The first pass of that light mode in the sub-shaders the LOD allows.
Prismel::Pass* FindPassOfType(const Prismel::RuntimeShader& runtime, int passType)
{
    const int maximumLOD = Shader::GetGlobalMaximumLOD();
    for (int s = 0; s < runtime.GetSubShaderCount(); ++s)
    {
        const Prismel::SubShader& sub = runtime.GetSubShader(s);
        if (sub.lod > maximumLOD)
            continue;
        for (Prismel::Pass* pass : sub.passes)
            if (pass->lightMode == passType)
                return pass;
    }
    // No sub-shader within the LOD limit has such a pass; the caller then skips the variant.
    return nullptr;
}
}

template <class TransferFunction>
void ShaderVariantCollection::Variant::Transfer(TransferFunction& transfer)
{
    // Filled from the keyword bits before the transfer when writing, and empty until the transfer
    // when reading, so the parse has to come last.
    EngineString names;
    if constexpr (!TransferFunction::kIsReading)
        names = KeywordSetToString(keywords);
    transfer.Transfer(names, "keywords");
    transfer.Transfer(passType, "passType");
    if constexpr (TransferFunction::kIsReading)
        keywords = ParseKeywordSet(names.c_str());
}

template <class TransferFunction>
void ShaderVariantCollection::ShaderVariants::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(shader, "shader");
    transfer.Transfer(variants, "variants");
}

template <class TransferFunction>
void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ShaderVariantCollection)
INSTANTIATE_OBJECT_TRANSFER(ShaderVariantCollection)

void ShaderVariantCollection::Add(Shader& shader, int passType, const ShaderKeywordSet& keywords)
{
    // Shaders are merged but variants are not: one added twice is stored twice and drawn twice by
    // WarmUp.
    const PPtr<Shader> reference(&shader);
    for (ShaderVariants& entry : m_Shaders)
        if (entry.shader == reference)
        {
            entry.variants.push_back(Variant{passType, keywords});
            return;
        }
    m_Shaders.push_back(ShaderVariants{reference, {Variant{passType, keywords}}});
}

bool ShaderVariantCollection::Contains(const Shader& shader, int passType, const ShaderKeywordSet& keywords) const
{
    const PPtr<Shader> reference(&shader);
    for (const ShaderVariants& entry : m_Shaders)
        if (entry.shader == reference)
            for (const Variant& variant : entry.variants)
                if (variant.passType == passType && variant.keywords == keywords)
                    return true;
    return false;
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before the work, so an empty list or an unusable device state counts as warmed up too,
    // and variants added later are not drawn by another call.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // Remembers who opened the frame: one the caller opened stays open, one begun here is ended on
    // both ways out.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    if (device.GetRenderer() != kGfxRendererNull)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunkHandle chunk;
        if (vbo.GetChunk(kWarmUpStride, 3, 0, kPrimitiveTriangles, &chunk))
        {
            // Zeroed vertices put the three corners on one point, so the triangle covers no area.
            std::memset(chunk.vertexPointer, 0, kWarmUpStride * 3);
            // Ends the writing with 3 vertices and no indices; the handle stays in use for the
            // draws in WarmUpShader.
            vbo.ReleaseChunk(chunk, 3, 0);
            const Matrix4x4f world = device.GetWorldMatrix();
            const Matrix4x4f view = device.GetViewMatrix();
            const Matrix4x4f projection = device.GetProjectionMatrix();
            Matrix4x4f ortho;
            ortho.SetOrtho(0, 1, 0, 1, -1, 100);
            device.SetProjectionMatrix(ortho);
            device.SetViewMatrix(Matrix4x4f());
            device.SetWorldMatrix(Matrix4x4f());
            for (const ShaderVariants& entry : m_Shaders)
                if (Shader* shader = entry.shader)
                    WarmUpShader(*shader, entry.variants, chunk);
            device.SetWorldMatrix(world);
            device.SetViewMatrix(view);
            device.SetProjectionMatrix(projection);
        }
    }
    if (beganFrame)
        device.EndFrame();
}

void ShaderVariantCollection::WarmUpShader(Shader& shader, const std::vector<Variant>& variants,
                                           const DynamicVBOChunkHandle& chunk)
{
    Prismel::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    // This is the shared default context. A variant's keywords replace its own outright instead of
    // being merged in, so they have to be restored after the loop.
    const ShaderKeywordSet saved = context.keywords;
    static const VertexChannelsLayout kLayout = WarmUpLayout();
    for (const Variant& variant : variants)
    {
        if (variant.passType > kLastPassType)
            continue;
        Prismel::Pass* pass = FindPassOfType(*runtime, variant.passType);
        if (pass == nullptr || pass->kind != Prismel::kPassNormal)
            continue;
        context.keywords = variant.keywords;
        // No material takes part, so the state key is 0 and the properties are the shader's
        // defaults.
        const ChannelAssigns* channels = pass->ApplyPass(0, &runtime->GetDefaultProperties(), context, &shader, 0);
        if (channels != nullptr)
            device.GetDynamicVBO().DrawChunk(chunk, *channels, kWarmUpChannels, device.GetVertexDeclaration(kLayout),
                                             nullptr);
    }
    context.keywords = saved;
}
