/*
 * Binds a material's inputs and output textures to a Substance package and decides when the
 * textures are generated again. SetInputValue records changes in m_Data, RequestGeneration counts
 * a request and queues it with the SubstanceSystem, and ApplySnapshot takes a data snapshot back
 * without losing input values set meanwhile. Package and textures are held as instance IDs, which
 * RebindTextures resolves into package data and output records. kProceduralFailed blocks input
 * changes and the generation queued on awake.
 */
#include "Runtime/Substance/ProceduralMaterial.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Substance/SubstanceLinkedData.h"
#include "Runtime/Substance/SubstanceSystem.h"

namespace
{
// While this holds, RequestGeneration neither counts nor queues a generation, and RebuildTextures
// leaves the shared textures in place.
bool IsPlayModeWithBakedTextures(const ProceduralMaterialData& data)
{
    return IsPlayModeActive() && data.m_LoadingBehavior == kProceduralBakeAndDiscard;
}

void MarkInputsDirty(ProceduralMaterialData& data)
{
    for (SubstanceInput& input : data.m_Inputs)
        input.flags |= kSubstanceInputDirty;
}
}

ProceduralMaterial::ProceduralMaterial(MemLabel label) : Kovex::Material(label)
{
    m_Data.m_LoadingBehavior = kProceduralGenerate;
}

ProceduralMaterial::~ProceduralMaterial() = default;

ProceduralMaterial* ProceduralMaterial::Create(int mode, MemLabel label)
{
    ProceduralMaterial* material = KOVEX_NEW_ALIGNED(ProceduralMaterial, label, 16)(label);
    // The ID must exist before AwakeAfterLoad, which copies it into m_Data and hands it to the
    // image inputs.
    Object::AssignRuntimeInstanceID(material);
    material->Reset();
    material->AwakeAfterLoad(mode);
    return material;
}

void ProceduralMaterial::CleanupBeforeDestroy()
{
    Kovex::Material::CleanupBeforeDestroy();
    // Unregistering and giving back the user count happen here because the defaulted destructor
    // does neither.
    ReleaseLinkedData();
}

void ProceduralMaterial::AwakeAfterLoad(int mode)
{
    Kovex::Material::AwakeAfterLoad(mode);
    m_Data.instanceID = GetInstanceID();
    RebindTextures();
    // Needs the output records that RebindTextures has just filled.
    ResolveAlphaSources();
    SubstanceSystem* system = GetSubstanceSystem();
    if (!IsLoadingBehaviorIdle(m_Data.m_LoadingBehavior) && !m_Data.HasFlag(kProceduralFailed))
    {
        if (!IsPlayModeWithBakedTextures(m_Data))
            m_PendingGenerations = 1;
        if (system != nullptr)
            system->QueueGenerate(*this, false);
    }
    if (system != nullptr)
        system->RegisterAnimated(*this);
}

// Stores only the ID; the package data follows at the next RebindTextures.
void ProceduralMaterial::SetPackage(SubstanceArchive* package)
{
    m_SubstancePackage = package != nullptr ? package->GetInstanceID() : 0;
}

void ProceduralMaterial::RebindTextures()
{
    if (m_Textures.empty())
    {
        m_Data.m_Flags |= kProceduralFailed;
        return;
    }
    SubstanceArchive* package = dynamic_cast<SubstanceArchive*>(PPtrToObject(m_SubstancePackage));
    if (package == nullptr)
    {
        m_SubstancePackage = 0;
        m_Data.SetPackageData(nullptr);
        // A missing package fails the material unless it is bake-and-discard, which goes on to
        // bind its textures with null package data.
        if (m_Data.m_LoadingBehavior != kProceduralBakeAndDiscard)
        {
            m_Data.m_Flags |= kProceduralFailed;
            return;
        }
    }
    else
    {
        SubstancePackageData* data = package->AcquireData();
        m_Data.SetPackageData(data);
        // The reference from AcquireData is given back only after m_Data has received the data.
        data->Release(MemLabel::Substance);
    }
    size_t image = 0;
    // Image slots count image inputs alone: for float, image, float, image the two images take
    // slots 0 and 1.
    for (SubstanceInput& input : m_Data.m_Inputs)
    {
        if (input.internalType != kSubstanceInternalTypeImage)
            continue;
        if (InstanceIDToObject(input.value.texture) == nullptr)
            input.value.texture = 0;
        if (m_Data.inputImages.size() <= image)
            m_Data.inputImages.resize(image + 1);
        m_Data.inputImages[image++].Describe(input.value.texture, GetInstanceID());
    }
    // outputs[i] describes m_Textures[i], so the two arrays must keep the same length and order.
    m_Data.outputs.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(PPtrToObject(m_Textures[i]));
        // One missing texture fails the whole material and ends the binding, so later outputs are
        // not refreshed.
        if (texture == nullptr)
        {
            m_Textures[i] = 0;
            m_Data.outputs[i] = SubstanceOutputInfo();
            m_Data.m_Flags |= kProceduralFailed;
            return;
        }
        SubstanceOutputInfo record = texture->GetOutputInfo();
        record.hasData = texture->GetDataWidth() != 0;
        record.usageMode = texture->GetUsageMode();
        m_Data.outputs[i] = record;
        // Only an unowned texture is claimed. A fresh clone still lists its source's textures, and
        // binding it must not take them over.
        if (texture->GetOwner() == nullptr)
            texture->SetOwner(this);
    }
}

// Links each output that names an alpha source to the first output whose usage type matches, by
// storing that output's package UID. Outputs without an alpha source or already linked are
// skipped, and one without a match keeps UID 0.
void ProceduralMaterial::ResolveAlphaSources()
{
    for (SubstanceOutputInfo& output : m_Data.outputs)
    {
        if (output.alphaSource == 0 || output.AlphaPackageUID() != 0)
            continue;
        for (const SubstanceOutputInfo& source : m_Data.outputs)
            if (source.usageType == output.alphaSource)
            {
                output.SetAlphaPackageUID(source.PackageUID());
                break;
            }
    }
}

// The match is case-sensitive and the first one wins. The pointer goes into m_Inputs, so it must
// not be kept across anything that replaces the list, such as ApplySnapshot.
SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    for (SubstanceInput& input : m_Data.m_Inputs)
        if (input.name == name)
            return &input;
    return nullptr;
}

void ProceduralMaterial::SetInputValue(const char* name, const float value[4], int32_t texture)
{
    SubstanceInput* input = FindInput(name);
    if (input == nullptr || m_Data.HasFlag(kProceduralFailed))
        return;
    // Values are adjusted in a copy, so the later comparison sees what would really be stored.
    float scalar[4] = {value[0], value[1], value[2], value[3]};
    const int components = SubstanceInternalTypeComponents(input->internalType);
    const bool integer = IsSubstanceInternalTypeInteger(input->internalType);
    bool changed = false;
    // An unlisted enum value falls back to the first item: with items 2 and 5, a request for 3
    // stores 2.
    if (input->type == kSubstanceInputTypeEnum && !input->enumValues.empty())
    {
        const int32_t wanted = int32_t(scalar[0]);
        bool known = false;
        for (const SubstanceEnumItem& item : input->enumValues)
            known = known || item.value == wanted;
        scalar[0] = float(known ? wanted : input->enumValues.front().value);
    }
    else
        for (int k = 0; k < components; ++k)
        {
            if (integer)
            {
                int32_t v = int32_t(scalar[k] + 0.5f);
                if ((input->flags & kSubstanceInputClamp) != 0)
                {
                    if (v < int32_t(input->minimum))
                        v = int32_t(input->minimum);
                    else if (v > int32_t(input->maximum))
                        v = int32_t(input->maximum);
                }
                scalar[k] = float(v);
            }
            else if ((input->flags & kSubstanceInputClamp) != 0)
                scalar[k] = scalar[k] < input->minimum ? input->minimum
                                                       : (scalar[k] > input->maximum ? input->maximum : scalar[k]);
        }
    if (input->type == kSubstanceInputTypeTexture)
    {
        // A texture assignment counts as a change even when the ID is the same, unlike the scalar
        // values below.
        input->value.texture = texture;
        input->flags |= kSubstanceInputChanged;
        changed = true;
    }
    else if (components > 0 && std::memcmp(input->value.scalar, scalar, size_t(components) * 4) != 0)
    {
        std::memcpy(input->value.scalar, scalar, size_t(components) * 4);
        input->flags |= kSubstanceInputChanged;
        changed = true;
    }
    if (changed && IsLoadingBehaviorCached(m_Data.m_LoadingBehavior))
        m_Data.m_Flags |= kProceduralCacheStale;
    // These two inputs end the fixed output size, whether or not the value changed.
    // ReleaseLinkedData drops the package data as well, so it is acquired again before a new link
    // is queued.
    if (m_Data.HasFlag(kProceduralFixedOutputSize) && (input->name == "$outputsize" || input->name == "$randomseed"))
    {
        m_Data.m_Flags &= ~uint32_t(kProceduralFixedOutputSize);
        ReleaseLinkedData();
        SubstanceArchive* package = dynamic_cast<SubstanceArchive*>(PPtrToObject(m_SubstancePackage));
        if (package != nullptr)
        {
            SubstancePackageData* data = package->AcquireData();
            m_Data.SetPackageData(data);
            data->Release(MemLabel::Substance);
        }
        if (!IsLoadingBehaviorIdle(m_Data.m_LoadingBehavior))
            if (SubstanceSystem* system = GetSubstanceSystem())
                system->QueueLink(*this);
    }
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    const int32_t rate = m_AnimationUpdateRate;
    // The rate is in milliseconds: at 40 with the last update at 1.0 s, the next comes after 1.04
    // s. Time that runs backwards also updates at once, or the animation would stall until it
    // caught up. A rate of zero or less turns animation off.
    if (rate <= 0 || !(time < m_LastAnimationTime || time > m_LastAnimationTime + float(rate) / 1000.0f))
        return;
    m_LastAnimationTime = time;
    const float value[4] = {time, 0, 0, 0};
    SetInputValue("$time", value);
    RequestGeneration();
}

void ProceduralMaterial::RequestGeneration()
{
    if (!IsPlayModeWithBakedTextures(m_Data))
        ++m_PendingGenerations;
    // The first request on a clone gives it textures of its own; RebuildTextures queues the link
    // itself, so nothing more is queued here.
    if (m_Data.HasFlag(kProceduralCloneTextures))
    {
        RebuildTextures();
        return;
    }
    if (IsPlayModeWithBakedTextures(m_Data))
        return;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueGenerate(*this, false);
}

void ProceduralMaterial::RebuildTextures()
{
    // Cleared first, so the cloning is attempted once.
    m_Data.m_Flags &= ~uint32_t(kProceduralCloneTextures);
    if (IsPlayModeWithBakedTextures(m_Data))
        return;
    for (int32_t& id : m_Textures)
    {
        ProceduralTexture* source = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(id));
        ProceduralTexture* clone = source != nullptr ? ProceduralTexture::Clone(*source, this) : nullptr;
        // A texture that is gone or cannot be cloned leaves 0, which RebindTextures then reports
        // as a failure.
        id = clone != nullptr ? clone->GetInstanceID() : 0;
    }
    MarkInputsDirty(m_Data);
    RebindTextures();
    if (IsLoadingBehaviorIdle(m_Data.m_LoadingBehavior))
        m_Data.m_Flags |= kProceduralForceGenerate;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueLink(*this);
}

// Copies settings and inputs but shares the source's textures by ID until the first
// RequestGeneration, which clones them. Linked data is not copied, so the copy has no handle of
// its own yet.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* copy = Create(4, GetMemoryLabel());
    copy->SetName(GetName());
    copy->CopySettingsFrom(*this);
    copy->m_SubstancePackage = m_SubstancePackage;
    copy->m_Data.m_PrototypeName = m_Data.m_PrototypeName;
    copy->m_Width = m_Width;
    copy->m_Height = m_Height;
    copy->m_GenerateMipmaps = m_GenerateMipmaps;
    copy->m_Textures = m_Textures;
    copy->m_AnimationUpdateRate = m_AnimationUpdateRate;
    copy->m_Data.m_Inputs = m_Data.m_Inputs;
    copy->m_Data.SetPackageData(m_Data.GetPackageData());
    copy->m_Data.m_LoadingBehavior = m_Data.m_LoadingBehavior;
    // Replaces the whole flag word before RebindTextures, so the failure recorded while waking the
    // empty copy does not stick, while a failure of the source carries over.
    copy->m_Data.m_Flags =
        (m_Data.m_Flags & ~uint32_t(kProceduralCloneTextures | kProceduralFixedOutputSize | kProceduralInstance)) |
        kProceduralCloneTextures | kProceduralInstance;
    copy->RebindTextures();
    // The copy was woken while still empty, before it had the animated
    // flag: it joins the animated list now, or its "$time" never moves.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->RegisterAnimated(*copy);
    return copy;
}

// Unregistering and the user count both need the linked data, so they come before the pointer is
// cleared. The flag makes sure a user is subtracted only if this material holds one.
void ProceduralMaterial::ReleaseLinkedData()
{
    if (SubstanceLinkedData* linked = m_Data.GetLinkedData())
    {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->UnregisterMaterial(linked->handle, GetInstanceID());
        if (m_Data.HasFlag(kProceduralHoldsUser))
        {
            linked->userCount.fetch_sub(1);
            m_Data.m_Flags &= ~uint32_t(kProceduralHoldsUser);
        }
    }
    m_Data.SetLinkedData(nullptr);
    m_Data.SetPackageData(nullptr);
    MarkInputsDirty(m_Data);
}

SubstanceHandle* ProceduralMaterial::GetSubstanceHandle() const
{
    SubstanceLinkedData* linked = m_Data.GetLinkedData();
    return linked != nullptr ? linked->handle : nullptr;
}

void ProceduralMaterial::ApplySnapshot(const ProceduralMaterialData& snapshot)
{
    // Saved first, because the assignment below overwrites the inputs along with everything else
    // in m_Data.
    std::vector<SubstanceValue> values;
    for (const SubstanceInput& input : m_Data.m_Inputs)
        values.push_back(input.value);
    m_Data = snapshot;
    // Values set on the main thread since the snapshot was taken stay, and
    // a value that differs from the one the snapshot sent keeps its change
    // mark, or the next generation would never send it.
    for (size_t i = 0; i < values.size() && i < m_Data.m_Inputs.size(); ++i)
    {
        SubstanceInput& input = m_Data.m_Inputs[i];
        if (std::memcmp(&input.value, &values[i], sizeof(SubstanceValue)) != 0)
            input.flags |= kSubstanceInputChanged;
        input.value = values[i];
    }
    for (SubstanceOutputInfo& output : m_Data.outputs)
    {
        // Textures are looked up by the ID in each output record, not through m_Textures; a
        // destroyed one is skipped.
        ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(output.textureInstanceID));
        if (texture == nullptr)
            continue;
        texture->RefreshOutputInfo(output);
        // Read from the live texture, since the snapshot's value may be out of date.
        output.hasData = texture->GetDataWidth() != 0;
    }
}

void ProceduralMaterial::ReloadAll(bool unloadTextures, bool regenerate)
{
    dynamic_array<Object*> materials(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassID, materials);
    if (materials.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystem();
    // Running work must finish before the textures it may use are reset; the wait at the end lets
    // the newly queued work finish before returning.
    if (system != nullptr)
        system->WaitForAllProcessing(nullptr);
    for (Object* object : materials)
    {
        ProceduralMaterial& material = static_cast<ProceduralMaterial&>(*object);
        // Stays true when unloadTextures is false, as the loop then skips each texture. When
        // unloading, one texture in neither uploaded state is enough to leave the material out of
        // regeneration.
        bool regenerates = true;
        for (int32_t id : material.m_Textures)
        {
            ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(id));
            if (texture == nullptr || !unloadTextures)
                continue;
            const int32_t state = texture->GetOutputInfo().uploadState;
            if (state == kProceduralBakedUploaded || state == kProceduralGeneratedUploaded)
            {
                texture->ResetCurrentData();
                texture->UnloadFromGfxDevice(false);
            }
            else
                regenerates = false;
        }
        if (!regenerates || !regenerate)
            continue;
        // Baked textures are reloaded from their stored data; other materials have all inputs
        // marked dirty and are generated again.
        if (material.m_Data.m_LoadingBehavior == kProceduralBakeAndDiscard)
        {
            for (int32_t id : material.m_Textures)
                if (ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(InstanceIDToObject(id)))
                    texture->ReloadData();
        }
        else
        {
            MarkInputsDirty(material.m_Data);
            material.RequestGeneration();
        }
    }
    if (system != nullptr)
        system->WaitForAllProcessing(nullptr);
}
