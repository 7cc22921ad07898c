/*
 * Turns shader text and a compressed block of compiled programs into a runtime shader, and manages
 * the default runtime shader that failed shaders share. Loading or setting data marks or unpacks
 * it, Parse builds the runtime shader, and the post-load step finds the pass that casts shadows. A
 * shader owns its runtime shader unless that is the shared default, so each deletion is guarded by
 * that comparison. Requests to trim a shader or move it to the default are queued by instance ID
 * and carried out together in ProcessScheduled.
 */
#include "Runtime/Shaders/Runtime/Shader.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveSizeLimits.h"
#include "Runtime/Files/Archive/Compressor.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Prismel/ParseShaderText.h"
#include "Runtime/Shaders/Prismel/ShaderErrors.h"
#include "Runtime/Shaders/Runtime/BuildRuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptedPassCache.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
const int kLZ4DecompressorCode = 3;

// These are instance IDs, with 0 for none, so a shader destroyed in the meantime is looked up as
// null instead of leaving a dangling pointer.
int32_t g_ErrorShader = 0;
int32_t g_ClearShader = 0;
bool g_ErrorShaderRequested = false;
// Comes from the error shader and may be held by many shaders at once; ReleaseDefaultShader is the
// place that deletes it.
Prismel::RuntimeShader* g_DefaultRuntimeShader = nullptr;
dynamic_array<int32_t> g_FallbackList(MemLabel::Shader);
dynamic_array<int32_t> g_TrimList(MemLabel::Shader);

// Copies the bytes because p may be unaligned. The value is read in the machine's own byte order.
uint32_t ReadU32(const uint8_t* p)
{
    uint32_t value;
    memcpy(&value, p, sizeof(value));
    return value;
}
}

// A new shader starts on the shared default, or on null while there is none. Off the main thread
// the post-load step is left out, since it would run on the default that other shaders use.
Shader::Shader(MemLabel label, ObjectCreationMode mode)
    : NamedObject(label), m_SubProgramBlob(MemLabel::DynamicArray), m_CompressedBlob(MemLabel::DynamicArray)
{
    m_RuntimeShader = g_DefaultRuntimeShader;
    if (g_DefaultRuntimeShader == nullptr)
        InitGlobalMaximumLOD();
    if (mode != kCreateObjectFromNonMainThread)
        PostLoadRuntimeShader();
}

Shader::~Shader()
{
    // Forgetting the request along with the ID lets GetErrorShader look the shader up again.
    if (g_ErrorShader != 0 && g_ErrorShader == GetInstanceID())
    {
        g_ErrorShader = 0;
        g_ErrorShaderRequested = false;
    }
    DestroyOwnRuntimeShader();
}

// Deletes the runtime shader only when it is this shader's own; the shared default is merely let
// go. The pointer is null afterwards either way, but callers must reset the cached shadow pass,
// which may point into what was deleted.
void Shader::DestroyOwnRuntimeShader()
{
    if (m_RuntimeShader != nullptr && m_RuntimeShader != g_DefaultRuntimeShader)
    {
        // A script's pass of this shader dies with it.
        ScriptedPassCache::Clear(GetInstanceID());
        KOVEX_DELETE(m_RuntimeShader, MemLabel::Shader);
    }
    m_RuntimeShader = nullptr;
}

void Shader::CleanupBeforeDestroy()
{
    DestroyOwnRuntimeShader();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterIndex = 0;
}

void Shader::AwakeAfterLoad(int)
{
    ParseIfNeeded();
}

void Shader::AwakeAfterLoadThreaded()
{
    // Drops the default given by the constructor, so that AwakeAfterLoad parses the loaded text.
    // While no default exists both pointers are null and the branch is taken as well.
    if (m_RuntimeShader == g_DefaultRuntimeShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterIndex = 0;
        m_NeedsParse = true;
    }
}

// Null text counts as empty. The result is false when the parse ended on the default, even if that
// default is still null.
bool Shader::SetScript(const char* text)
{
    m_Script = text != nullptr ? text : "";
    m_NeedsParse = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterIndex = 0;
    ParseIfNeeded();
    return m_RuntimeShader != g_DefaultRuntimeShader;
}

void Shader::ParseIfNeeded()
{
    // A missing runtime shader forces a parse even with the flag clear; that is how shaders
    // recover after ReleaseDefaultShader has set their pointer to null.
    if (!m_NeedsParse && m_RuntimeShader != nullptr)
        return;
    Parse();
    PostLoadRuntimeShader();
}

void Shader::Parse()
{
    m_NeedsParse = false;
    if (m_RuntimeShader != g_DefaultRuntimeShader)
        DestroyOwnRuntimeShader();
    m_RuntimeShader = nullptr;
    // Cleared first so that text which declares no name does not inherit the name of the shader
    // parsed before it.
    SetCurrentShaderName("");
    ShaderErrors errors;
    Prismel::ParserShader* parsed = nullptr;
    GfxDevice* device = GetUncheckedGfxDevice();
    const int renderer = device != nullptr ? device->GetRenderer() : kGfxRendererNull;
    m_RuntimeShader = CreateShaderFromText(m_Script.c_str(), m_Script.size(), m_Dependencies, m_ShaderIsBaked, parsed,
                                           errors, renderer, this);
    if (parsed != nullptr)
        Prismel::DestroyParserShader(parsed);
    // The decoded programs are consumed by the first parse.
    dynamic_array<uint8_t>(MemLabel::DynamicArray).swap(m_SubProgramBlob);
    // The old pass went with the old runtime shader; the post-load step that follows in
    // ParseIfNeeded finds the new one.
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterIndex = 0;
    m_DeclaredName = GetCurrentShaderName();
    if (m_RuntimeShader == nullptr)
    {
        ConsolePrint("WARNING: Shader ");
        ConsolePrint("Unsupported: '%s' - Setting to default shader.\n", m_DeclaredName.c_str());
        m_RuntimeShader = g_DefaultRuntimeShader;
    }
    else if (m_RuntimeShader->subShaders.empty())
    {
        ConsolePrint("ERROR: Shader ");
        ConsolePrint("%s - Has No SubShaders - Setting to default shader.\n", m_DeclaredName.c_str());
        char message[256];
        snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_DeclaredName.c_str());
        KOVEX_REPORT(message, kLogError, GetInstanceID());
        // This empty runtime shader is not the default and nobody else holds it, so it is deleted
        // before the pointer moves on.
        KOVEX_DELETE(m_RuntimeShader, MemLabel::Shader);
        m_RuntimeShader = g_DefaultRuntimeShader;
    }
}

void Shader::PostLoadRuntimeShader()
{
    if (m_RuntimeShader == nullptr)
    {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterIndex = 0;
        return;
    }
    m_RuntimeShader->PostLoad();
    m_ShadowCasterPass = FindShadowCasterPass(m_RuntimeShader, m_ShadowCasterIndex);
}

// The first sub-shader with such a pass wins, and index is the position inside that sub-shader.
// The index is also 0 when nothing is found, so test the returned pointer.
Prismel::Pass* Shader::FindShadowCasterPass(const Prismel::RuntimeShader* shader, int& index)
{
    index = 0;
    if (shader == nullptr)
        return nullptr;
    for (const Prismel::SubShader* subShader : shader->subShaders)
    {
        const int found = subShader->FindShadowCasterPass();
        if (found >= 0)
        {
            index = found;
            return subShader->passes[found];
        }
    }
    return nullptr;
}

// A sub-shader that casts no shadows gives null even if the shader has a caster elsewhere. One
// without its own caster borrows the shader's first: if sub-shader 0 has it as pass 2 and
// sub-shader 1 has none, asking for 1 returns that pass with passIndex 2, an index into sub-shader
// 0.
Prismel::Pass* Shader::GetShadowCasterPass(int subShaderIndex, int& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
        return nullptr;
    const Prismel::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
    if (!subShader.castsShadows)
        return nullptr;
    if (subShader.shadowCasterPass >= 0)
    {
        passIndex = subShader.shadowCasterPass;
        return subShader.passes[passIndex];
    }
    passIndex = m_ShadowCasterIndex;
    return m_ShadowCasterPass;
}

// Returns the first sub-shader whose tag has exactly this value, or -1.
int Shader::GetSubShaderWithTagValue(int32_t tag, int32_t value) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (int i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
    {
        const ShaderTagMap& tags = m_RuntimeShader->GetSubShader(i).tags;
        ShaderTagMap::const_iterator found = tags.find(tag);
        if (found != tags.end() && found->second == value)
            return i;
    }
    return -1;
}

bool Shader::IsBatchingDisabled(float lodFade) const
{
    if (m_RuntimeShader == nullptr)
        return false;
    // A value of 1 disables batching outright, 2 only while a level-of-detail fade is under way,
    // and other values leave it on.
    if (m_RuntimeShader->disableBatching == 1)
        return true;
    return m_RuntimeShader->disableBatching == 2 && lodFade != 0.0f;
}

// The block starts with a 32-bit count, followed by one pair of 32-bit offset and length per
// program; offsets count from the start of the block. For index 2 the pair lies at 4 + 8 * 2 = 20,
// so the block needs at least 28 bytes. On failure data is null and size is 0.
bool Shader::GetSubProgramData(uint32_t index, const uint8_t*& data, uint32_t& size) const
{
    data = nullptr;
    size = 0;
    const size_t blobSize = m_SubProgramBlob.size();
    if (blobSize < 4)
        return false;
    const uint8_t* blob = m_SubProgramBlob.data();
    const uint32_t count = ReadU32(blob);
    if (index >= count)
        return false;
    // The table and the record must lie inside the block: the data may come
    // from a downloaded file.
    const uint64_t entry = 4 + 8 * static_cast<uint64_t>(index);
    if (entry + 8 > blobSize)
        return false;
    const uint64_t offset = ReadU32(blob + entry);
    const uint64_t length = ReadU32(blob + entry + 4);
    // The offset is checked first so that the subtraction cannot wrap. In a block of 100 bytes,
    // offset 90 with length 20 fails because only 10 bytes remain.
    if (offset > blobSize || length > blobSize - offset)
        return false;
    // Points into the decoded block, so it is valid only until Parse frees that block or
    // DecodeBlob refills it.
    data = blob + offset;
    size = static_cast<uint32_t>(length);
    return true;
}

void Shader::SetCompiledBlob(const dynamic_array<uint8_t>& compressed, uint32_t decompressedSize)
{
    // The compressed form is kept after decoding because Transfer writes that form back out.
    m_CompressedBlob = compressed;
    m_DecompressedSize = decompressedSize;
    DecodeBlob();
}

void Shader::DecodeBlob()
{
    m_SubProgramBlob.clear();
    // A shader without compiled programs is normal and is not reported.
    if (m_CompressedBlob.empty() || m_DecompressedSize == 0)
        return;
    // The stated size comes from the file: nothing is allocated for more
    // than the block can decode to.
    const bool possible = m_DecompressedSize <= MaxDecodedSize(kCompressionLz4, m_CompressedBlob.size());
    if (!possible || !m_SubProgramBlob.resize_uninitialized(m_DecompressedSize))
    {
        ReportUndecodableBlob();
        return;
    }
    IDecompressor* decompressor = CreateDecompressor(kLZ4DecompressorCode, MemLabel::TempAlloc);
    // Both sizes go in as limits and are passed by address; produced is checked afterwards against
    // the stated size.
    size_t consumed = m_CompressedBlob.size();
    size_t produced = m_DecompressedSize;
    const bool decoded = decompressor != nullptr && decompressor->Decompress(m_CompressedBlob.data(), &consumed,
                                                                             m_SubProgramBlob.data(), &produced);
    KOVEX_DELETE(decompressor, MemLabel::TempAlloc);
    // A block that does not decode to exactly its stated size is not used.
    if (!decoded || produced != m_DecompressedSize)
    {
        // Partly written output is thrown away; with an empty block GetSubProgramData refuses
        // every index.
        m_SubProgramBlob.clear();
        ReportUndecodableBlob();
    }
}

void Shader::ReportUndecodableBlob()
{
    char message[512];
    snprintf(message, sizeof(message), "Shader '%s': compiled programs could not be decoded.", GetName());
    KOVEX_REPORT(message, kLogWarning, GetInstanceID());
}

// The order of the fields is the stored format. The decompressed size has to precede the block,
// because a read decodes the block as soon as it arrives. Aligning after the bytes and the flag
// puts the next field on a boundary.
template <class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script");
    transfer.Transfer(m_PathName, "m_PathName");
    transfer.Transfer(m_DecompressedSize, "decompressedSize");
    if constexpr (TransferFunction::kIsReading)
    {
        dynamic_array<uint8_t> compressed(MemLabel::TempAlloc);
        transfer.Transfer(compressed, "m_SubProgramBlob");
        transfer.Align();
        m_CompressedBlob = compressed;
        DecodeBlob();
    }
    else
    {
        transfer.Transfer(m_CompressedBlob, "m_SubProgramBlob");
        transfer.Align();
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (TransferFunction::kIsWriting)
    {
        // A stored shader is baked: its parse rebuilt the dependency list
        // that a reader is to take as it stands.
        bool baked = true;
        // Writes a local value, so saving a live shader does not mark that shader itself as baked.
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

Shader* Shader::GetErrorShader()
{
    // Asked before the built-in resources can be loaded (a material made
    // while the engine is still starting), the answer is null without
    // counting as the one request: the error shader is looked up once they are.
    if (!g_ErrorShaderRequested && IsBuiltinResourceManagerInitialized())
    {
        // Set before the lookup, so a call made during it does not start another, and a failed
        // lookup is not repeated on every call.
        g_ErrorShaderRequested = true;
        Shader* shader =
            dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, "Internal-ErrorShader.shader"));
        g_ErrorShader = shader != nullptr ? shader->GetInstanceID() : 0;
        if (shader != nullptr && g_DefaultRuntimeShader == nullptr)
        {
            shader->ParseIfNeeded();
            // From here on the error shader's runtime shader is the shared default, and the error
            // shader no longer deletes it as its own.
            g_DefaultRuntimeShader = shader->m_RuntimeShader;
        }
    }
    return dynamic_cast<Shader*>(InstanceIDToObject(g_ErrorShader));
}

// Unlike the error shader, this one is requested again whenever its ID no longer leads to an
// object.
Shader* Shader::GetClearShader()
{
    Shader* shader = dynamic_cast<Shader*>(InstanceIDToObject(g_ClearShader));
    if (shader == nullptr)
    {
        shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(kClassShader, "Internal-Clear.shader"));
        g_ClearShader = shader != nullptr ? shader->GetInstanceID() : 0;
    }
    return shader;
}

Prismel::RuntimeShader* Shader::GetDefaultRuntimeShader()
{
    return g_DefaultRuntimeShader;
}

void Shader::SetGlobalMaximumLOD(int lod)
{
    // Compared before the value is stored. With an unchanged limit the walk over every loaded
    // shader is skipped.
    const bool same = lod == ::GetGlobalMaximumLOD();
    SetGlobalMaximumLODValue(lod);
    if (same)
        return;
    dynamic_array<Object*> shaders(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassShader, shaders);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        if (shader->m_RuntimeShader != nullptr)
            shader->m_RuntimeShader->PostLoad();
    }
}

int Shader::GetGlobalMaximumLOD()
{
    return ::GetGlobalMaximumLOD();
}

void Shader::ScheduleDefaultFallback(Shader* shader)
{
    // Stores the ID, so a shader destroyed before ProcessScheduled runs is simply passed over
    // there.
    g_FallbackList.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::ScheduleUnsupportedRemoval(Shader* shader)
{
    g_TrimList.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::ProcessScheduled()
{
    if (g_FallbackList.empty() && g_TrimList.empty())
        return;
    // Trimming goes first because a shader left without sub-shaders joins the fallback list, which
    // the second loop then handles in the same call.
    for (int32_t id : g_TrimList)
    {
        Shader* shader = dynamic_cast<Shader*>(InstanceIDToObject(id));
        // The default is never trimmed here, since other shaders may be using it.
        if (shader == nullptr || shader->m_RuntimeShader == nullptr ||
            shader->m_RuntimeShader == g_DefaultRuntimeShader)
            continue;
        // The passes removed may hold a script's pass.
        ScriptedPassCache::Clear(id);
        shader->m_RuntimeShader->RemoveUnsupportedSubShaders();
        // The removal may have deleted the cached pass or shifted its index, so both are found
        // again.
        if (shader->m_ShadowCasterPass != nullptr)
            shader->m_ShadowCasterPass = FindShadowCasterPass(shader->m_RuntimeShader, shader->m_ShadowCasterIndex);
        if (shader->m_RuntimeShader->subShaders.empty())
            g_FallbackList.push_back(id);
    }
    // Swapping with an empty temporary releases the storage as well as the entries.
    dynamic_array<int32_t>(MemLabel::Shader).swap(g_TrimList);
    for (int32_t id : g_FallbackList)
    {
        Shader* shader = dynamic_cast<Shader*>(InstanceIDToObject(id));
        // Also covers an ID queued twice: by the second time the shader is already on the default.
        if (shader == nullptr || shader->m_RuntimeShader == g_DefaultRuntimeShader)
            continue;
        shader->DestroyOwnRuntimeShader();
        shader->m_RuntimeShader = g_DefaultRuntimeShader;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterIndex = 0;
    }
    dynamic_array<int32_t>(MemLabel::Shader).swap(g_FallbackList);
}

void Shader::ReleaseDefaultShader()
{
    if (g_DefaultRuntimeShader == nullptr)
        return;
    // Kept in a local because the global is cleared before the deletion.
    Prismel::RuntimeShader* released = g_DefaultRuntimeShader;
    // A script's pass of a shader on the default one is the default's.
    const Shader* cached = dynamic_cast<Shader*>(InstanceIDToObject(ScriptedPassCache::GetShaderInstanceID()));
    // When the ID leads to no shader, nothing shows whose pass is cached, so the cache is emptied
    // in that case too.
    if (cached == nullptr || cached->m_RuntimeShader == released)
        ScriptedPassCache::Clear(ScriptedPassCache::GetShaderInstanceID());
    // Every shader on the default one (the error shader, those that fell
    // back) lets go of it; the next use parses again.
    dynamic_array<Object*> shaders(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassShader, shaders);
    for (Object* object : shaders)
    {
        Shader* shader = static_cast<Shader*>(object);
        // No holder may be missed: once the global is null, a shader still pointing here would
        // take the runtime shader for its own and delete it a second time.
        if (shader->m_RuntimeShader != released)
            continue;
        shader->m_RuntimeShader = nullptr;
        shader->m_ShadowCasterPass = nullptr;
        shader->m_ShadowCasterIndex = 0;
    }
    g_DefaultRuntimeShader = nullptr;
    KOVEX_DELETE(released, MemLabel::Shader);
}

void Shader::CleanupClass()
{
    // The default goes first, while shaders can still be compared with it; the cleared IDs and
    // flag then let a later start look everything up afresh.
    ReleaseDefaultShader();
    g_ErrorShader = 0;
    g_ClearShader = 0;
    g_ErrorShaderRequested = false;
    ResetShaderGlobals();
}
