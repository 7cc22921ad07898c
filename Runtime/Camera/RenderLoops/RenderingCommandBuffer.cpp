#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"

#include <cstring>
#include <new>
#include <set>
#include <string>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const uint32_t kNoPreviousCommand = 16;
const int kShadowMapFormat = 3;

// Each distinct text once per process, as the engine's one-time messages.
void ReportOnce(const EngineString& text, bool warning)
{
    static std::set<std::string> reported;
    if (!reported.insert(text.c_str()).second)
        return;
    if (warning)
        WarningString(text);
    else
        ErrorString(text);
}

size_t Align(size_t position, size_t to)
{
    return (position + to - 1) & ~(to - 1);
}

template <class T>
T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(PPtrToObject(instanceID)) : nullptr;
}

Camera* CurrentCamera()
{
    return GetRenderManager().GetCurrentCamera();
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t position;
    bool Has(size_t bytes) const { return position <= size && size - position >= bytes; }
    template <class T>
    T At(size_t offset) const
    {
        T value;
        std::memcpy(&value, data + position + offset, sizeof(T));
        return value;
    }
};

// Argument bytes of each command without its property block; 0 for an
// unknown id.
size_t ArgumentSize(uint32_t id)
{
    static const size_t kSizes[] = {12, 80, 88, 88, 20, 120, 32, 28, 32, 4, 8, 20, 68, 16, 16, 16};
    return id < sizeof(kSizes) / sizeof(kSizes[0]) ? kSizes[id] : 0;
}

Matrix4x4f ReadMatrix(const Reader& reader, size_t offset)
{
    Matrix4x4f m;
    std::memcpy(m.m_Data, reader.data + reader.position + offset, 64);
    return m;
}

RenderTargetRef ReadTarget(const Reader& reader, size_t offset)
{
    RenderTargetRef ref;
    std::memcpy(&ref, reader.data + reader.position + offset, sizeof(ref));
    return ref;
}

// The passes a command selects: every pass for -1, else the one given; false
// for an index the shader has no pass of.
bool SelectPasses(Kovex::Material& material, int pass, int& first, int& last)
{
    const int count = material.GetPassCount();
    if (pass == -1)
    {
        first = 0;
        last = count;
        return true;
    }
    if (pass < -1 || pass >= count)
        return false;
    first = pass;
    last = pass + 1;
    return true;
}
} // namespace

RenderingCommandBuffer::RenderingCommandBuffer(const char* name)
    : m_Commands(MemLabel::Renderer), m_Temporaries(MemLabel::Renderer), m_Name(name)
{
}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& source)
    : ThreadSharedObject(), m_Commands(source.m_Commands), m_Temporaries(source.m_Temporaries), m_Name(source.m_Name)
{
}

RenderingCommandBuffer::~RenderingCommandBuffer() = default;

void RenderingCommandBuffer::ReleaseTemporaryTextures()
{
    RenderBufferManager* pool = GetRenderBufferManager();
    for (const CommandBufferTemporary& entry : m_Temporaries)
        if (entry.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.texture);
    m_Temporaries.clear();
}

bool RenderingCommandBuffer::ResolveRenderTargetRef(int builtinType, int temporaryNameID, const char* action,
                                                    RenderTexture*& texture)
{
    if (builtinType >= 1 && builtinType <= 14)
    {
        Camera* camera = CurrentCamera();
        texture = camera != nullptr ? GetCameraBuiltinTexture(*camera, builtinType) : nullptr;
        if (builtinType == 1 && camera == nullptr)
            texture = RenderTexture::GetActive(0);
        if (builtinType <= 2 || texture != nullptr)
            return true;
        ReportOnce(FormatString("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                                builtinType, m_Name.c_str(), action),
                   true);
        return false;
    }
    if (temporaryNameID == -1)
        return true;
    for (const CommandBufferTemporary& entry : m_Temporaries)
        if (entry.nameID == temporaryNameID)
        {
            if (entry.texture == nullptr)
                break;
            texture = entry.texture;
            return true;
        }
    ReportOnce(FormatString("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                            FastPropertyName(temporaryNameID).GetName(), m_Name.c_str(), action),
               true);
    return false;
}

void RenderingCommandBuffer::Execute(ShaderPassContext& context)
{
    if (m_Commands.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    const int savedCount = device.GetActiveRenderTargetCount();
    RenderSurfaceHandle savedColors[kMaxColorTargets];
    RenderTexture* savedTextures[kMaxColorTargets] = {};
    for (int i = 0; i < savedCount && i < kMaxColorTargets; ++i)
    {
        savedColors[i] = device.GetActiveRenderColorSurface(i);
        savedTextures[i] = RenderTexture::GetActive(i);
    }
    const RenderSurfaceHandle savedDepth = device.GetActiveRenderDepthSurface();
    bool targetsChanged = false;

    Reader reader{m_Commands.data(), m_Commands.size(), 0};
    uint32_t previous = kNoPreviousCommand;
    while (reader.position < reader.size)
    {
        reader.position = Align(reader.position, 4);
        if (!reader.Has(4))
            break;
        const uint32_t id = reader.At<uint32_t>(0);
        reader.position += 4;
        if (id == kRenderCommandPluginCallback)
            reader.position = Align(reader.position, 8);
        const size_t arguments = ArgumentSize(id);
        if (arguments == 0)
        {
            ReportOnce(FormatString("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", int(id),
                                    int(previous), m_Name.c_str()),
                       false);
            break;
        }
        if (!reader.Has(arguments))
        {
            ReportOnce(
                FormatString("RenderingCommandBuffer: command %d runs past the end of %s", int(id), m_Name.c_str()),
                false);
            break;
        }
        size_t consumed = arguments;
        switch (id)
        {
        case kRenderCommandDrawRenderer:
        {
            BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(Resolve<Object>(reader.At<int32_t>(0)));
            Kovex::Material* material = Resolve<Kovex::Material>(reader.At<int32_t>(4));
            const int16_t subMesh = reader.At<int16_t>(8), pass = reader.At<int16_t>(10);
            if (renderer == nullptr || material == nullptr || material->GetShader() == nullptr)
                break;
            int first, last;
            if (!SelectPasses(*material, pass, first, last))
            {
                ReportOnce(FormatString("RenderingCommandBuffer: invalid pass index %i in DrawRenderer", int(pass)),
                           false);
                break;
            }
            renderer->RefreshTransformInfoIfDirty();
            device.SetWorldMatrixAndType(renderer->GetWorldMatrix(), renderer->GetTransformType());
            for (int p = first; p < last; ++p)
                if (const ChannelAssigns* channels = material->SetPass(p, context, 0))
                    renderer->Render(renderer->GetSubsetIndex(subMesh), *channels);
            break;
        }
        case kRenderCommandDrawMesh:
        case kRenderCommandDrawProcedural:
        case kRenderCommandDrawProceduralIndirect:
        {
            const size_t blockSizeAt = id == kRenderCommandDrawMesh ? 76 : 84;
            const int32_t blockSize = reader.At<int32_t>(blockSizeAt);
            // The block must lie inside the stream: a size read from the
            // stream never sends the reader past its end.
            const size_t blockStart = Align(reader.position + arguments, 4) - reader.position;
            if (blockSize < 0 || !reader.Has(blockStart + Align(size_t(blockSize), 4)))
            {
                ReportOnce(FormatString("RenderingCommandBuffer: property block of %d bytes runs past the end of %s",
                                        int(blockSize), m_Name.c_str()),
                           false);
                reader.position = reader.size;
                consumed = 0;
                break;
            }
            consumed = blockStart + Align(size_t(blockSize), 4);
            ShaderPropertySheet block(MemLabel::TempAlloc);
            const bool hasBlock =
                blockSize > 0 && block.ReadFromBuffer(reader.data + reader.position + blockStart, size_t(blockSize));
            const Matrix4x4f matrix = ReadMatrix(reader, 0);
            const size_t materialAt = id == kRenderCommandDrawMesh ? 68 : 64;
            Kovex::Material* material = Resolve<Kovex::Material>(reader.At<int32_t>(materialAt));
            Mesh* mesh = id == kRenderCommandDrawMesh ? Resolve<Mesh>(reader.At<int32_t>(64)) : nullptr;
            if (material == nullptr || (id == kRenderCommandDrawMesh && mesh == nullptr))
                break;
            const int pass = id == kRenderCommandDrawMesh ? reader.At<int16_t>(74) : reader.At<int32_t>(68);
            int first, last;
            if (!SelectPasses(*material, pass, first, last))
            {
                static const char* const kNames[] = {"", "DrawMesh", "DrawProcedural", "DrawProceduralIndirect"};
                ReportOnce(FormatString("RenderingCommandBuffer: invalid pass index %i in %s", pass, kNames[id]),
                           false);
                break;
            }
            const GraphicsCaps& caps = GetGraphicsCaps();
            if (id == kRenderCommandDrawProcedural && reader.At<int32_t>(80) > 1 && !caps.hasInstancing)
            {
                ErrorString("Can't do instanced Graphics.DrawProcedural");
                break;
            }
            if (id == kRenderCommandDrawProceduralIndirect)
            {
                if (!caps.hasComputeShaders)
                {
                    ErrorString("Can't do indirect Graphics.DrawProcedural");
                    break;
                }
                if (reader.At<int32_t>(76) == 0)
                {
                    ErrorString("Graphics.DrawProcedural with invalid buffer");
                    break;
                }
            }
            device.SetWorldMatrixAndType(matrix, 1);
            for (int p = first; p < last; ++p)
            {
                const ChannelAssigns* channels = material->SetPass(p, context, 0);
                if (channels == nullptr)
                    continue;
                if (hasBlock)
                    ApplyPropertySheet(device, block);
                if (id == kRenderCommandDrawMesh)
                    DrawMeshRaw(*channels, *mesh, reader.At<int16_t>(72));
                else if (id == kRenderCommandDrawProcedural)
                    device.DrawNullGeometry(reader.At<int32_t>(72), reader.At<int32_t>(76), reader.At<int32_t>(80));
                else
                    device.DrawNullGeometryIndirect(reader.At<int32_t>(72), ComputeBufferID(reader.At<int32_t>(76)),
                                                    uint32_t(reader.At<int32_t>(80)));
            }
            break;
        }
        case kRenderCommandSetRenderTarget:
        {
            const RenderTargetRef ref = ReadTarget(reader, 0);
            RenderTexture* texture = Resolve<RenderTexture>(ref.textureInstanceID);
            if (ResolveRenderTargetRef(ref.builtinType, ref.temporaryNameID, "SetRenderTarget", texture))
            {
                RenderTexture::SetActive(texture, reader.At<int32_t>(12), reader.At<int32_t>(16), 0);
                targetsChanged = true;
            }
            break;
        }
        case kRenderCommandSetRenderTargetMulti:
        {
            const int count = reader.At<int32_t>(0);
            if (count < 1 || count > kMaxColorTargets)
                break;
            RenderSurfaceHandle colors[kMaxColorTargets];
            RenderTexture* textures[kMaxColorTargets] = {};
            bool ok = true;
            const bool canRender = GetGraphicsCaps().hasRenderToTexture;
            for (int i = 0; i < count && ok; ++i)
            {
                RenderTexture* texture = Resolve<RenderTexture>(reader.At<int32_t>(4 + 4 * i));
                ok = ResolveRenderTargetRef(reader.At<int32_t>(36 + 4 * i), reader.At<int32_t>(68 + 4 * i),
                                            "SetRenderTarget color buffer", texture);
                if (texture != nullptr && (!canRender || !texture->GetColorSurfaceHandle().IsValid()))
                    texture = nullptr;
                textures[i] = texture;
                colors[i] = texture != nullptr ? texture->GetColorSurfaceHandle() : device.GetBackBufferColorSurface();
            }
            const RenderTargetRef depthRef = ReadTarget(reader, 100);
            RenderTexture* depthTexture = Resolve<RenderTexture>(depthRef.textureInstanceID);
            ok = ok && ResolveRenderTargetRef(depthRef.builtinType, depthRef.temporaryNameID,
                                              "SetRenderTarget depth buffer", depthTexture);
            if (!ok)
                break;
            const RenderSurfaceHandle depth = depthTexture != nullptr && depthTexture->GetDepthSurfaceHandle().IsValid()
                                                  ? depthTexture->GetDepthSurfaceHandle()
                                                  : device.GetBackBufferDepthSurface();
            RenderTexture::SetActiveSurfaces(count, colors, depth, textures, reader.At<int32_t>(112),
                                             reader.At<int32_t>(116), 0);
            targetsChanged = true;
            break;
        }
        case kRenderCommandBlit:
        {
            const RenderTargetRef sourceRef = ReadTarget(reader, 0), destinationRef = ReadTarget(reader, 12);
            Texture* source = Resolve<Texture>(sourceRef.textureInstanceID);
            RenderTexture* resolvedSource = nullptr;
            RenderTexture* destination = Resolve<RenderTexture>(destinationRef.textureInstanceID);
            if (!ResolveRenderTargetRef(sourceRef.builtinType, sourceRef.temporaryNameID, "Blit source",
                                        resolvedSource) ||
                !ResolveRenderTargetRef(destinationRef.builtinType, destinationRef.temporaryNameID, "Blit destination",
                                        destination))
                break;
            if (resolvedSource != nullptr)
                source = resolvedSource;
            Kovex::Material* material = Resolve<Kovex::Material>(reader.At<int32_t>(24));
            if (material == nullptr)
            {
                const ScriptMapper* mapper = GetScriptMapper();
                Shader* copy = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
                static Kovex::Material* copyMaterial = nullptr;
                if (copy != nullptr && copyMaterial == nullptr)
                    copyMaterial = Kovex::Material::CreateMaterial(*copy, 61);
                material = copyMaterial;
            }
            RenderTexture::SetActive(destination, 0, -1, 0);
            targetsChanged = true;
            if (material == nullptr)
                break;
            static const FastPropertyName mainTex(FastPropertyName::GetID("_MainTex"));
            material->SetTexture(mainTex, source, source != nullptr ? source->GetInstanceID() : 0);
            int first, last;
            if (!SelectPasses(*material, reader.At<int16_t>(28), first, last))
                break;
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.SetViewMatrix(Matrix4x4f::identity);
            Matrix4x4f ortho;
            ortho.SetOrtho(0, 1, 0, 1, -1, 100);
            device.SetProjectionMatrix(ortho);
            for (int p = first; p < last; ++p)
                GraphicsHelper::DrawQuad(device, material->SetPass(p, context, 0), false, 1.0f, 1.0f);
            break;
        }
        case kRenderCommandClearTarget:
        {
            float colour[4];
            std::memcpy(colour, reader.data + reader.position, 16);
            device.Clear(uint32_t(reader.At<int32_t>(16)), colour, reader.At<float>(20),
                         uint32_t(reader.At<int32_t>(24)));
            break;
        }
        case kRenderCommandTempTextureGet:
        {
            RenderBufferManager* pool = GetRenderBufferManager();
            RenderTexture* texture =
                pool != nullptr
                    ? pool->GetTempBuffer(reader.At<int32_t>(4), reader.At<int32_t>(8), reader.At<int32_t>(16),
                                          reader.At<int32_t>(12), 0, reader.At<int32_t>(24), reader.At<int32_t>(28))
                    : nullptr;
            if (texture == nullptr)
                break;
            texture->SetFilterMode(reader.At<int32_t>(20));
            const int32_t name = reader.At<int32_t>(0);
            context.properties.SetTexture(FastPropertyName(name), texture);
            m_Temporaries.push_back(CommandBufferTemporary{name, texture});
            break;
        }
        case kRenderCommandTempTextureRelease:
        {
            const int32_t name = reader.At<int32_t>(0);
            for (size_t i = 0; i < m_Temporaries.size(); ++i)
                if (m_Temporaries[i].nameID == name)
                {
                    if (GetRenderBufferManager() != nullptr && m_Temporaries[i].texture != nullptr)
                        GetRenderBufferManager()->ReleaseTempBuffer(m_Temporaries[i].texture);
                    m_Temporaries[i] = m_Temporaries.back();
                    m_Temporaries.pop_back();
                    break;
                }
            break;
        }
        case kRenderCommandGlobalFloat:
            context.properties.SetFloat(FastPropertyName(reader.At<int32_t>(0)), reader.At<float>(4), false);
            break;
        case kRenderCommandGlobalVector:
        {
            Vector4f value;
            std::memcpy(&value, reader.data + reader.position + 4, 16);
            context.properties.SetVector(FastPropertyName(reader.At<int32_t>(0)), value, false);
            break;
        }
        case kRenderCommandGlobalMatrix:
            context.properties.SetMatrix(FastPropertyName(reader.At<int32_t>(0)), ReadMatrix(reader, 4));
            break;
        case kRenderCommandSetGlobalTexture:
        {
            const RenderTargetRef ref = ReadTarget(reader, 4);
            Texture* texture = Resolve<Texture>(ref.textureInstanceID);
            RenderTexture* resolved = nullptr;
            if (!ResolveRenderTargetRef(ref.builtinType, ref.temporaryNameID, "SetGlobalTexture", resolved))
                break;
            if (resolved != nullptr)
                texture = resolved;
            context.properties.SetTexture(FastPropertyName(reader.At<int32_t>(0)), texture);
            break;
        }
        case kRenderCommandShadowSamplingMode:
        {
            // Only shadow maps take a sampling mode; none is made here,
            // so a texture of another format is left as it is.
            const RenderTargetRef ref = ReadTarget(reader, 0);
            RenderTexture* texture = Resolve<RenderTexture>(ref.textureInstanceID);
            if (ResolveRenderTargetRef(ref.builtinType, ref.temporaryNameID, "Shadowmap", texture) &&
                texture != nullptr && texture->GetColorFormat() == kShadowMapFormat)
                texture->SetFilterMode(reader.At<int32_t>(12) == 1 ? 0 : texture->GetFilterMode());
            break;
        }
        case kRenderCommandPluginCallback:
        {
            GfxCallbackFunc callback;
            std::memcpy(&callback, reader.data + reader.position, sizeof(callback));
            device.InsertCustomMarkerCallback(callback, reader.At<int32_t>(8));
            break;
        }
        default:
            break;
        }
        reader.position += consumed;
        previous = id;
    }
    if (targetsChanged)
        RenderTexture::SetActiveSurfaces(savedCount, savedColors, savedDepth, savedTextures, 0, -1, 0);
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
}

// The lists sit 16 bytes behind their count so that one pointer names the
// block.
CommandBufferList* CreateCommandBufferLists(int count)
{
    CommandBufferList* lists = static_cast<CommandBufferList*>(
        KOVEX_MALLOC(MemLabel::Renderer, sizeof(CommandBufferList) * size_t(count) + 16));
    auto* head = reinterpret_cast<int*>(lists);
    *head = count;
    lists = reinterpret_cast<CommandBufferList*>(reinterpret_cast<uint8_t*>(lists) + 16);
    for (int i = 0; i < count; ++i)
        new (&lists[i]) CommandBufferList(MemLabel::DynamicArray);
    return lists;
}

namespace
{
int ListCount(const CommandBufferList* lists)
{
    return *reinterpret_cast<const int*>(reinterpret_cast<const uint8_t*>(lists) - 16);
}
} // namespace

CommandBufferList* CopyCommandBufferLists(const CommandBufferList* lists, int count)
{
    CommandBufferList* copy = CreateCommandBufferLists(count);
    for (int i = 0; i < count; ++i)
        for (RenderingCommandBuffer* buffer : lists[i])
            copy[i].push_back(KOVEX_NEW(RenderingCommandBuffer, MemLabel::Renderer)(*buffer));
    return copy;
}

void DestroyCommandBufferLists(CommandBufferList* lists)
{
    if (lists == nullptr)
        return;
    const int count = ListCount(lists);
    for (int i = 0; i < count; ++i)
        lists[i].~CommandBufferList();
    KOVEX_FREE(MemLabel::Renderer, reinterpret_cast<uint8_t*>(lists) - 16);
}

void RemoveAllCommandBuffers(CommandBufferList* lists, int count)
{
    for (int i = 0; i < count; ++i)
    {
        for (RenderingCommandBuffer* buffer : lists[i])
            buffer->Release(MemLabel::Renderer);
        lists[i].clear();
    }
}

void ReleaseCommandBufferTemporaries(CommandBufferList* lists, int count)
{
    for (int i = 0; i < count; ++i)
        for (RenderingCommandBuffer* buffer : lists[i])
            buffer->ReleaseTemporaryTextures();
}

void ExecuteCommandBuffers(CommandBufferList* lists, int event, ShaderPassContext& context)
{
    if (lists == nullptr || event < 0 || event >= ListCount(lists))
        return;
    for (RenderingCommandBuffer* buffer : lists[event])
        buffer->Execute(context);
}

void CommandBufferWriter::Pad()
{
    while (m_Bytes.size() % 4 != 0)
        m_Bytes.push_back(0);
}

void CommandBufferWriter::Put(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        m_Bytes.push_back(bytes[i]);
}

void CommandBufferWriter::Begin(uint32_t id)
{
    Pad();
    Put(&id, 4);
}

namespace
{
template <class T>
void PutValue(dynamic_array<uint8_t>& bytes, T value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(p[i]);
}
} // namespace

void CommandBufferWriter::Raw(uint32_t id, const void* arguments, size_t size)
{
    Begin(id);
    Put(arguments, size);
}

void CommandBufferWriter::DrawRenderer(int32_t renderer, int32_t material, int16_t subMesh, int16_t pass)
{
    Begin(kRenderCommandDrawRenderer);
    PutValue(m_Bytes, renderer);
    PutValue(m_Bytes, material);
    PutValue(m_Bytes, subMesh);
    PutValue(m_Bytes, pass);
}

void CommandBufferWriter::DrawMesh(const float objectToWorld[16], int32_t mesh, int32_t material, int16_t subMesh,
                                   int16_t pass, const uint8_t* block, uint32_t blockSize)
{
    Begin(kRenderCommandDrawMesh);
    Put(objectToWorld, 64);
    PutValue(m_Bytes, mesh);
    PutValue(m_Bytes, material);
    PutValue(m_Bytes, subMesh);
    PutValue(m_Bytes, pass);
    PutValue(m_Bytes, int32_t(blockSize));
    Pad();
    Put(block, blockSize);
    Pad();
}

void CommandBufferWriter::DrawProcedural(const float objectToWorld[16], int32_t material, int32_t pass,
                                         int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    Begin(kRenderCommandDrawProcedural);
    Put(objectToWorld, 64);
    for (int32_t v : {material, pass, topology, vertexCount, instanceCount, int32_t(0)})
        PutValue(m_Bytes, v);
}

void CommandBufferWriter::DrawProceduralIndirect(const float objectToWorld[16], int32_t material, int32_t pass,
                                                 int32_t topology, int32_t buffer, int32_t argumentOffset)
{
    Begin(kRenderCommandDrawProceduralIndirect);
    Put(objectToWorld, 64);
    for (int32_t v : {material, pass, topology, buffer, argumentOffset, int32_t(0)})
        PutValue(m_Bytes, v);
}

void CommandBufferWriter::SetRenderTarget(const RenderTargetRef& target, int32_t mip, int32_t face)
{
    Begin(kRenderCommandSetRenderTarget);
    Put(&target, 12);
    PutValue(m_Bytes, mip);
    PutValue(m_Bytes, face);
}

void CommandBufferWriter::SetRenderTargetMulti(int32_t count, const RenderTargetRef* colors,
                                               const RenderTargetRef& depth, int32_t mip, int32_t face)
{
    Begin(kRenderCommandSetRenderTargetMulti);
    PutValue(m_Bytes, count);
    for (int field = 0; field < 3; ++field)
        for (int i = 0; i < 8; ++i)
        {
            const int32_t* values = i < count ? &colors[i].textureInstanceID : nullptr;
            PutValue(m_Bytes, values != nullptr ? values[field] : (field == 2 ? -1 : 0));
        }
    Put(&depth, 12);
    PutValue(m_Bytes, mip);
    PutValue(m_Bytes, face);
}

void CommandBufferWriter::Blit(const RenderTargetRef& source, const RenderTargetRef& destination, int32_t material,
                               int16_t pass)
{
    Begin(kRenderCommandBlit);
    Put(&source, 12);
    Put(&destination, 12);
    PutValue(m_Bytes, material);
    PutValue(m_Bytes, pass);
    PutValue(m_Bytes, int16_t(0));
}

void CommandBufferWriter::ClearTarget(const float color[4], int32_t flags, float depth, int32_t stencil)
{
    Begin(kRenderCommandClearTarget);
    Put(color, 16);
    PutValue(m_Bytes, flags);
    PutValue(m_Bytes, depth);
    PutValue(m_Bytes, stencil);
}

void CommandBufferWriter::TempTextureGet(int32_t nameID, int32_t width, int32_t height, int32_t format,
                                         int32_t depthBits, int32_t filter, int32_t readWrite, int32_t antiAliasing)
{
    Begin(kRenderCommandTempTextureGet);
    for (int32_t v : {nameID, width, height, format, depthBits, filter, readWrite, antiAliasing})
        PutValue(m_Bytes, v);
}

void CommandBufferWriter::TempTextureRelease(int32_t nameID)
{
    Begin(kRenderCommandTempTextureRelease);
    PutValue(m_Bytes, nameID);
}

void CommandBufferWriter::GlobalFloat(int32_t nameID, float value)
{
    Begin(kRenderCommandGlobalFloat);
    PutValue(m_Bytes, nameID);
    PutValue(m_Bytes, value);
}

void CommandBufferWriter::GlobalVector(int32_t nameID, const float value[4])
{
    Begin(kRenderCommandGlobalVector);
    PutValue(m_Bytes, nameID);
    Put(value, 16);
}

void CommandBufferWriter::GlobalMatrix(int32_t nameID, const float value[16])
{
    Begin(kRenderCommandGlobalMatrix);
    PutValue(m_Bytes, nameID);
    Put(value, 64);
}

void CommandBufferWriter::SetGlobalTexture(int32_t nameID, const RenderTargetRef& texture)
{
    Begin(kRenderCommandSetGlobalTexture);
    PutValue(m_Bytes, nameID);
    Put(&texture, 12);
}

void CommandBufferWriter::ShadowSamplingMode(const RenderTargetRef& shadowMap, int32_t mode)
{
    Begin(kRenderCommandShadowSamplingMode);
    Put(&shadowMap, 12);
    PutValue(m_Bytes, mode);
}

void CommandBufferWriter::PluginCallback(void (*callback)(int), int32_t eventID)
{
    Begin(kRenderCommandPluginCallback);
    while (m_Bytes.size() % 8 != 0)
        m_Bytes.push_back(0);
    Put(&callback, 8);
    PutValue(m_Bytes, eventID);
    PutValue(m_Bytes, int32_t(0));
}
