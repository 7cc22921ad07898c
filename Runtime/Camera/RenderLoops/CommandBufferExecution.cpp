/*
 * Replays a recorded stream of rendering commands on the graphics device, bracketed by saved and
 * restored state. The constructor records matrices, targets and the context flag; Run then reads
 * one id at a time, and RunCommand and ReadAndRun decode its payload and call the overload for
 * that struct. Objects and targets are looked up when their command runs, so a failed lookup costs
 * at most that command, while an unknown id or truncated payload ends the run. The destructor
 * restores state from m_TargetsChanged and m_ChangedShadowMaps, which the overloads must keep up
 * to date. Values set on the context's properties outlive the run.
 */
#include "Runtime/Camera/RenderLoops/CommandBufferExecution.h"

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/CameraEffectHooks.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ProceduralDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

using namespace cmdbuf;

namespace
{
// Starting value of the "previous command" in the unknown-command message. A stream whose first id
// is an unknown 40 is reported as command 40, previous command 16.
const uint32_t kNoPreviousCommand = 16;
const int kShadowMapFormat = 3;
const int kPointFilter = 0;

// Turns a recorded instance ID into a live object. Zero, or an object of another type, gives null,
// so callers test the result and need no separate type check.
template <class T>
T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(PPtrToObject(instanceID)) : nullptr;
}

// Copies the 16 floats (64 bytes) in the order they were recorded, without transposing, so the
// recorder must write them in Matrix4x4f's own layout.
Matrix4x4f ToMatrix(const float values[16])
{
    Matrix4x4f m;
    std::memcpy(m.m_Data, values, 64);
    return m;
}

// The passes a command selects: every pass for -1, else the one given; false
// for an index the shader has no pass of.
bool SelectPasses(Kovex::Material& material, int pass, int& first, int& last)
{
    // The range is half-open. With 3 passes, -1 gives 0 to 3, 2 gives 2 to 3, and both 3 and -2
    // are refused. A material without passes still accepts -1 and yields an empty range, so the
    // caller's loop draws nothing.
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

// Creates the copy material on the first successful lookup and keeps it for later blits. A missing
// mapper or shader is not remembered, so the next call tries again; callers must handle null.
Kovex::Material* BlitCopyMaterial()
{
    static Kovex::Material* copyMaterial = nullptr;
    if (copyMaterial != nullptr)
        return copyMaterial;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* copy = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (copy != nullptr)
        copyMaterial = Kovex::Material::CreateMaterial(*copy, 61);
    return copyMaterial;
}
} // namespace

// Buffers can run repeatedly, so a fault in one would otherwise fill the log with the same text.
// The messages in this code pass false for warning and so appear as errors.
void ReportCommandBufferMessageOnce(const EngineString& text, bool warning)
{
    ReportDebugMessageOnce(text.c_str(), warning ? kLogWarning : kLogError, 0);
}

// Captures what the commands may change before the first one runs. The object must live for the
// whole run, since restoring happens in its destructor.
CommandBufferExecution::CommandBufferExecution(RenderingCommandBuffer& buffer, ShaderPassContext& context)
    : m_Buffer(buffer), m_Context(context), m_Device(GetGfxDevice())
{
    m_SavedWorld = m_Device.GetWorldMatrix();
    m_SavedView = m_Device.GetViewMatrix();
    m_SavedProjection = m_Device.GetProjectionMatrix();
    m_SavedCount = m_Device.GetActiveRenderTargetCount();
    // The second bound keeps the writes inside the fixed arrays. Surface and texture are saved as
    // a pair because SetActiveSurfaces needs both to restore a slot.
    for (int i = 0; i < m_SavedCount && i < kMaxColorTargets; ++i)
    {
        m_SavedColors[i] = m_Device.GetActiveRenderColorSurface(i);
        m_SavedTextures[i] = RenderTexture::GetActive(i);
    }
    m_SavedDepth = m_Device.GetActiveRenderDepthSurface();
    m_SavedFace = RenderTexture::GetActiveFace();
    // The pass context's leading word is its command-buffer flag.
    m_SavedContextFlag = m_Context.leading;
    // Raised for the lifetime of this object. The destructor writes back the former value instead
    // of zero, so a flag that was already set stays set.
    m_Context.leading = 1;
}

// Undoes the run's changes on every way out of Run, including a stop in the middle of the stream.
CommandBufferExecution::~CommandBufferExecution()
{
    for (const ChangedShadowMap& changed : m_ChangedShadowMaps)
    {
        changed.texture->SetShadowSamplingMode(0);
        changed.texture->SetFilterMode(changed.filterMode);
    }
    // Rebinding is skipped when no command touched the targets, so a buffer that just sets
    // properties causes no target switch.
    if (m_TargetsChanged)
        RenderTexture::SetActiveSurfaces(m_SavedCount, m_SavedColors, m_SavedDepth, m_SavedTextures, 0, m_SavedFace, 0);
    m_Context.leading = m_SavedContextFlag;
    m_Device.SetWorldMatrix(m_SavedWorld);
    m_Device.SetViewMatrix(m_SavedView);
    m_Device.SetProjectionMatrix(m_SavedProjection);
}

// Works through the stream until it ends or a command fails to run. Commands before the failure
// have already taken effect and are not rolled back.
void CommandBufferExecution::Run(const dynamic_array<uint8_t>& commands)
{
    CommandReader reader(commands.data(), commands.size());
    uint32_t previous = kNoPreviousCommand;
    uint32_t id = 0;
    while (!reader.AtEnd() && reader.NextId(id))
    {
        const CommandResult result = RunCommand(reader, id);
        if (result == CommandResult::kUnknown)
            ReportCommandBufferMessageOnce(FormatString("Unknown RenderingCommandBuffer command: %d (previous "
                                                        "command: %d) in %s",
                                                        int(id), int(previous), m_Buffer.GetName().c_str()),
                                           false);
        // An unknown id gives no payload size, so the start of the next command cannot be found
        // and reading on would take payload bytes for ids. A kStopped result was already reported
        // by ReadAndRun.
        if (result != CommandResult::kRan)
            return;
        previous = id;
    }
}

// The id is already consumed, so the reader stands at the payload. A new command type needs a case
// here as well as its own Run overload; without the case its id ends the run as unknown.
CommandBufferExecution::CommandResult CommandBufferExecution::RunCommand(CommandReader& reader, uint32_t id)
{
    switch (id)
    {
    case DrawRendererCmd::kId:
        return ReadAndRun<DrawRendererCmd>(reader);
    case DrawMeshCmd::kId:
        return ReadAndRun<DrawMeshCmd>(reader);
    case DrawProceduralCmd::kId:
        return ReadAndRun<DrawProceduralCmd>(reader);
    case DrawProceduralIndirectCmd::kId:
        return ReadAndRun<DrawProceduralIndirectCmd>(reader);
    case SetRenderTargetCmd::kId:
        return ReadAndRun<SetRenderTargetCmd>(reader);
    case SetRenderTargetMultiCmd::kId:
        return ReadAndRun<SetRenderTargetMultiCmd>(reader);
    case BlitCmd::kId:
        return ReadAndRun<BlitCmd>(reader);
    case ClearTargetCmd::kId:
        return ReadAndRun<ClearTargetCmd>(reader);
    case TempTextureGetCmd::kId:
        return ReadAndRun<TempTextureGetCmd>(reader);
    case TempTextureReleaseCmd::kId:
        return ReadAndRun<TempTextureReleaseCmd>(reader);
    case GlobalFloatCmd::kId:
        return ReadAndRun<GlobalFloatCmd>(reader);
    case GlobalVectorCmd::kId:
        return ReadAndRun<GlobalVectorCmd>(reader);
    case GlobalMatrixCmd::kId:
        return ReadAndRun<GlobalMatrixCmd>(reader);
    case SetGlobalTextureCmd::kId:
        return ReadAndRun<SetGlobalTextureCmd>(reader);
    case ShadowSamplingModeCmd::kId:
        return ReadAndRun<ShadowSamplingModeCmd>(reader);
    case PluginCallbackCmd::kId:
        return ReadAndRun<PluginCallbackCmd>(reader);
    default:
        return CommandResult::kUnknown;
    }
}

// Reads the payload of one command, plus the property block that follows it for types that carry
// one, then picks the Run overload by type. The payload must be consumed in full even if the
// command ends up doing nothing, or the next id would be read from the wrong place.
template <class T>
CommandBufferExecution::CommandResult CommandBufferExecution::ReadAndRun(CommandReader& reader)
{
    T command;
    if (!reader.Get(command))
    {
        ReportCommandBufferMessageOnce(FormatString("RenderingCommandBuffer: command %d runs past the end of %s",
                                                    int(T::kId), m_Buffer.GetName().c_str()),
                                       false);
        return CommandResult::kStopped;
    }
    // Decided at compile time, because types without a block need have no blockSize member and
    // their Run overload takes a single argument.
    if constexpr (CarriesPropertyBlock<T>)
    {
        // A size read from the stream never sends the reader past its end.
        const uint8_t* block = command.blockSize >= 0 ? reader.GetBlock(size_t(command.blockSize)) : nullptr;
        // A negative size and a size beyond the remaining bytes both arrive here as null, for
        // example -1 or 200 with 50 bytes left.
        if (block == nullptr)
        {
            ReportCommandBufferMessageOnce(
                FormatString("RenderingCommandBuffer: property block of %d bytes runs past the end of %s",
                             int(command.blockSize), m_Buffer.GetName().c_str()),
                false);
            return CommandResult::kStopped;
        }
        Run(command, block);
    }
    else
        Run(command);
    // Returned even if the overload gave up early, say on a destroyed mesh. The stream position is
    // still right, so the following commands go on.
    return CommandResult::kRan;
}

// Looks up the instance ID first, then hands the result by reference to the buffer, which also
// considers the builtin type and temporary name. False means the command must be dropped. True can
// still leave the texture null, so callers have to allow for that.
bool CommandBufferExecution::ResolveTarget(const RenderTargetRef& target, const char* action, RenderTexture*& texture)
{
    texture = Resolve<RenderTexture>(target.textureInstanceID);
    return m_Buffer.ResolveRenderTargetRef(target.builtinType, target.temporaryNameID, action, texture);
}

// Shared path for draws that carry their own matrix and property block. The draw callable is
// invoked once for each selected pass that could be set, after the pass and the block's values are
// in place.
template <class Draw>
void CommandBufferExecution::DrawPasses(Kovex::Material& material, int pass, const char* commandName,
                                        const float objectToWorld[16], const uint8_t* block, int32_t blockSize,
                                        Draw draw)
{
    int first, last;
    if (!SelectPasses(material, pass, first, last))
    {
        ReportCommandBufferMessageOnce(
            FormatString("RenderingCommandBuffer: invalid pass index %i in %s", pass, commandName), false);
        return;
    }
    // The block is parsed once, before the loop, and reused for the selected passes. An empty or
    // unreadable block leaves hasBlock false, and the draw goes ahead with the material's own
    // values.
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    const bool hasBlock = blockSize > 0 && sheet.ReadFromBuffer(block, size_t(blockSize));
    m_Device.SetWorldMatrixAndType(ToMatrix(objectToWorld), 1);
    for (int p = first; p < last; ++p)
    {
        // Null means the pass could not be set up, so it is skipped while later passes still get
        // their turn.
        const ChannelAssigns* channels = material.SetPass(p, m_Context, 0);
        if (channels == nullptr)
            continue;
        // Must follow SetPass: the block is meant to override the material, and applying it
        // earlier would let the pass setup write over it.
        if (hasBlock)
            ApplyPropertySheet(m_Device, sheet);
        draw(*channels);
    }
}

void CommandBufferExecution::Run(const DrawRendererCmd& command)
{
    // An ID that belongs to something other than a renderer becomes null in the second cast and
    // the command is skipped without a message.
    BaseRenderer* renderer = dynamic_cast<BaseRenderer*>(Resolve<Object>(command.renderer));
    Kovex::Material* material = Resolve<Kovex::Material>(command.material);
    if (renderer == nullptr || material == nullptr || material->GetShader() == nullptr)
        return;
    // Selects passes itself instead of going through DrawPasses, since the matrix and transform
    // type come from the renderer and the command has no property block.
    int first, last;
    if (!SelectPasses(*material, command.pass, first, last))
    {
        ReportCommandBufferMessageOnce(
            FormatString("RenderingCommandBuffer: invalid pass index %i in DrawRenderer", int(command.pass)), false);
        return;
    }
    // Has to come before the matrix is read; a renderer moved since its last refresh would
    // otherwise draw at its old place.
    renderer->RefreshTransformInfoIfDirty();
    m_Device.SetWorldMatrixAndType(renderer->GetWorldMatrix(), renderer->GetTransformType());
    for (int p = first; p < last; ++p)
        if (const ChannelAssigns* channels = material->SetPass(p, m_Context, 0))
            renderer->Render(renderer->GetSubsetIndex(command.subMesh), *channels);
}

void CommandBufferExecution::Run(const DrawMeshCmd& command, const uint8_t* block)
{
    // Both objects may have been destroyed since recording, in which case the draw is dropped
    // silently. The sub-mesh index is passed on without a check here.
    Kovex::Material* material = Resolve<Kovex::Material>(command.material);
    Mesh* mesh = Resolve<Mesh>(command.mesh);
    if (material == nullptr || mesh == nullptr)
        return;
    DrawPasses(*material, command.pass, "DrawMesh", command.objectToWorld, block, command.blockSize,
               [&](const ChannelAssigns& channels) { DrawMeshRaw(channels, *mesh, command.subMesh); });
}

// Each pass draws as a script's procedural draw would, with its capability
// checks, messages and frame counters.
void CommandBufferExecution::Run(const DrawProceduralCmd& command, const uint8_t* block)
{
    Kovex::Material* material = Resolve<Kovex::Material>(command.material);
    if (material == nullptr)
        return;
    // The channel assignments are ignored because no mesh supplies vertices; the counts in the
    // command decide how much is drawn.
    DrawPasses(*material, command.pass, "DrawProcedural", command.objectToWorld, block, command.blockSize,
               [&](const ChannelAssigns&)
               { ::DrawProcedural(command.topology, command.vertexCount, command.instanceCount); });
}

void CommandBufferExecution::Run(const DrawProceduralIndirectCmd& command, const uint8_t* block)
{
    Kovex::Material* material = Resolve<Kovex::Material>(command.material);
    if (material == nullptr)
        return;
    // The command holds no vertex or instance count. The device takes them from the compute
    // buffer, starting at the recorded byte offset.
    DrawPasses(*material, command.pass, "DrawProceduralIndirect", command.objectToWorld, block, command.blockSize,
               [&](const ChannelAssigns&)
               {
                   ::DrawProceduralIndirect(command.topology, ComputeBufferID(command.computeBuffer),
                                            uint32_t(command.argumentOffset));
               });
}

void CommandBufferExecution::Run(const SetRenderTargetCmd& command)
{
    RenderTexture* texture = nullptr;
    if (!ResolveTarget(command.target, "SetRenderTarget", texture))
        return;
    RenderTexture::SetActive(texture, command.mip, command.face, 0);
    // Set after the switch has been requested. When the target cannot be resolved the method
    // returns earlier, and the current targets stay bound.
    m_TargetsChanged = true;
}

void CommandBufferExecution::Run(const SetRenderTargetMultiCmd& command)
{
    // The count comes from the stream and indexes fixed arrays, so zero, negative and oversized
    // values are refused before anything is written.
    const int count = command.count;
    if (count < 1 || count > kMaxColorTargets)
        return;
    RenderSurfaceHandle colors[kMaxColorTargets];
    RenderTexture* textures[kMaxColorTargets] = {};
    const bool canRender = GetGraphicsCaps().hasRenderToTexture;
    // Targets are gathered first and bound together afterwards. If the second of three cannot be
    // resolved, the method returns with the previous targets still active, not a mixture.
    for (int i = 0; i < count; ++i)
    {
        RenderTexture* texture = nullptr;
        if (!ResolveTarget(command.Color(i), "SetRenderTarget color buffer", texture))
            return;
        // An unusable texture is treated like none at all, so the texture entry and the surface
        // entry for this slot agree on the back buffer.
        if (texture != nullptr && (!canRender || !texture->GetColorSurfaceHandle().IsValid()))
            texture = nullptr;
        textures[i] = texture;
        colors[i] = texture != nullptr ? texture->GetColorSurfaceHandle() : m_Device.GetBackBufferColorSurface();
    }
    RenderTexture* depthTexture = nullptr;
    if (!ResolveTarget(command.depth, "SetRenderTarget depth buffer", depthTexture))
        return;
    // Depth falls back separately from colour: a texture without a valid depth surface is replaced
    // by the back buffer's depth, whatever the colour slots hold.
    const RenderSurfaceHandle depth = depthTexture != nullptr && depthTexture->GetDepthSurfaceHandle().IsValid()
                                          ? depthTexture->GetDepthSurfaceHandle()
                                          : m_Device.GetBackBufferDepthSurface();
    RenderTexture::SetActiveSurfaces(count, colors, depth, textures, command.mip, command.face, 0);
    m_TargetsChanged = true;
}

void CommandBufferExecution::Run(const BlitCmd& command)
{
    // The source avoids ResolveTarget because that looks the ID up as a RenderTexture, which would
    // turn an ordinary texture into null.
    RenderTexture* resolvedSource = nullptr;
    RenderTexture* destination = nullptr;
    if (!m_Buffer.ResolveRenderTargetRef(command.source.builtinType, command.source.temporaryNameID, "Blit source",
                                         resolvedSource) ||
        !ResolveTarget(command.destination, "Blit destination", destination))
        return;
    // The source's instance ID may name any texture.
    Texture* source = resolvedSource != nullptr ? resolvedSource : Resolve<Texture>(command.source.textureInstanceID);
    Kovex::Material* material = Resolve<Kovex::Material>(command.material);
    // Set before the hook is called, since the hook receives the destination and may bind it
    // without this object knowing. The destructor then rebinds the saved targets on either path.
    m_TargetsChanged = true;
    if (const auto blit = GetCameraEffectHooks().blit)
    {
        blit(source, destination, material, command.pass);
        return;
    }
    // Without the effects library: the source drawn over the destination
    // with the copy shader or the material's passes.
    if (material == nullptr)
        material = BlitCopyMaterial();
    RenderTexture::SetActive(destination, 0, -1, 0);
    if (material == nullptr)
        return;
    static const FastPropertyName mainTex(FastPropertyName::GetID("_MainTex"));
    // Written into the material itself, so the source stays assigned there after the blit until
    // something sets the property again. A null source is stored with ID 0.
    material->SetTexture(mainTex, source, source != nullptr ? source->GetInstanceID() : 0);
    int first, last;
    if (!SelectPasses(*material, command.pass, first, last))
        return;
    // Identity matrices with a 0 to 1 orthographic projection map the unit square to the whole
    // target: (0, 0) goes to clip position (-1, -1), (0.5, 0.5) to the centre and (1, 1) to (1,
    // 1).
    m_Device.SetWorldMatrix(Matrix4x4f::identity);
    m_Device.SetViewMatrix(Matrix4x4f::identity);
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, -1, 100);
    m_Device.SetProjectionMatrix(ortho);
    for (int p = first; p < last; ++p)
        GraphicsHelper::DrawQuad(m_Device, material->SetPass(p, m_Context, 0), false, 1.0f, 1.0f);
}

void CommandBufferExecution::Run(const ClearTargetCmd& command)
{
    // Clears whatever targets are bound at this point in the stream, so a clear recorded before
    // its SetRenderTarget affects the previous target.
    m_Device.Clear(uint32_t(command.flags), command.color, command.depth, uint32_t(command.stencil));
}

void CommandBufferExecution::Run(const TempTextureGetCmd& command)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    RenderTexture* texture = pool != nullptr
                                 ? pool->GetTempBuffer(command.width, command.height, command.depthBits, command.format,
                                                       0, command.readWrite, command.antiAliasing)
                                 : nullptr;
    // Without a pool or a buffer nothing is registered, so the name keeps the meaning it had
    // before this command.
    if (texture == nullptr)
        return;
    texture->SetFilterMode(command.filter);
    // The texture is published in two places: under its name in the context, where shaders can
    // read it without a SetGlobalTexture command, and in the buffer, where later commands find it
    // as a target and the release command finds it by the same name.
    m_Context.properties.SetTexture(FastPropertyName(command.nameID), texture);
    m_Buffer.AddTemporary(command.nameID, texture);
}

void CommandBufferExecution::Run(const TempTextureReleaseCmd& command)
{
    m_Buffer.ReleaseTemporary(command.nameID);
}

void CommandBufferExecution::Run(const GlobalFloatCmd& command)
{
    // Goes to the context, not to a material, and the destructor does not undo it. Later draws
    // with the same context therefore see the value, as they do for the vector, matrix and texture
    // commands.
    m_Context.properties.SetFloat(FastPropertyName(command.nameID), command.value, false);
}

void CommandBufferExecution::Run(const GlobalVectorCmd& command)
{
    const Vector4f value(command.value[0], command.value[1], command.value[2], command.value[3]);
    m_Context.properties.SetVector(FastPropertyName(command.nameID), value, false);
}

void CommandBufferExecution::Run(const GlobalMatrixCmd& command)
{
    m_Context.properties.SetMatrix(FastPropertyName(command.nameID), ToMatrix(command.value));
}

void CommandBufferExecution::Run(const SetGlobalTextureCmd& command)
{
    RenderTexture* resolved = nullptr;
    if (!m_Buffer.ResolveRenderTargetRef(command.value.builtinType, command.value.temporaryNameID, "SetGlobalTexture",
                                         resolved))
        return;
    // A resolved render texture wins; otherwise the ID may name a texture of another kind. If
    // neither exists the property is still written, with null, which replaces an earlier texture
    // under that name.
    Texture* texture = resolved != nullptr ? resolved : Resolve<Texture>(command.value.textureInstanceID);
    m_Context.properties.SetTexture(FastPropertyName(command.nameID), texture);
}

void CommandBufferExecution::Run(const ShadowSamplingModeCmd& command)
{
    RenderTexture* texture = nullptr;
    // Besides unresolved targets, this drops render textures whose colour format is not the shadow
    // map one, so their sampling and filter are left alone.
    if (!ResolveTarget(command.shadowMap, "Shadowmap", texture) || texture == nullptr ||
        texture->GetColorFormat() != kShadowMapFormat)
        return;
    // Every shadow map a buffer changes gets its mode and filter back when
    // the buffer ends, the first filter it had in this run being the one
    // to restore.
    bool known = false;
    // Suppose the filter is 1 on entry. The first command with mode 1 records 1 and sets 0.
    // Recording again on a second command would add a 0 entry, and the destructor, going through
    // the list in order, would end on 0 instead of 1.
    for (const ChangedShadowMap& changed : m_ChangedShadowMaps)
        known = known || changed.texture == texture;
    if (!known)
        m_ChangedShadowMaps.push_back(ChangedShadowMap{texture, texture->GetFilterMode()});
    texture->SetShadowSamplingMode(command.mode);
    // Mode 1 also forces point filtering; other modes leave the current filter as it is. The
    // recording above must come first, or the forced value would be taken for the original.
    if (command.mode == 1)
        texture->SetFilterMode(kPointFilter);
}

void CommandBufferExecution::Run(const PluginCallbackCmd& command)
{
    // The callback is not called from here. The device receives the pointer and event ID at this
    // position among the other commands.
    m_Device.InsertCustomMarkerCallback(command.callback, command.eventID);
}
