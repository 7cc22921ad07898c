// The stored forms of procedural materials and procedural textures. The
// inputs and references are transferred through stored mirrors (engine
// strings, PPtr fields) and copied back after every kind that changes them:
// the reading kinds and the reference remapping.
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraitsHashes.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/ProceduralTexture.h"
#include "Runtime/Substance/SubstanceArchive.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The version this layout declares; data of version 2 or lower holds a
// single m_MaximumSize instead of the width and height.
constexpr int kProceduralMaterialVersion = 3;
// Dropped from the flags of an input that has been read, so a stored bit does not reach the
// runtime input.
constexpr uint32_t kInputFlagClearedOnRead = 0x4;
constexpr uint32_t kInputFlagDirty = 0x8;

// True for the kinds that can change the local mirrors in the Transfer methods. The runtime
// objects hold plain instance IDs that the transfer does not see as references, so without the
// copy back a read or a remap would be lost; for the other kinds the mirror is simply dropped.
template <class TransferFunction>
constexpr bool kCopiesBack = TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapTransfer>;

// Copies by length rather than up to a terminator, so a zero byte inside the text is carried over
// in both directions.
EngineString ToStored(const std::string& text)
{
    return EngineString(text.data(), text.size());
}

std::string FromStored(const EngineString& text)
{
    return std::string(text.data(), text.size());
}

// Stored form of an input's value. The runtime value keeps its texture as a bare instance ID; the
// PPtr mirror is what lets the transfer treat it as an object reference and remap it.
struct StoredSubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    PPtr<Texture2D> texture;

    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Four separate fields whose names contain the brackets, not an array. The names and their
        // order belong to the stored layout, so changing them breaks the match with existing data.
        transfer.Transfer(scalar[0], "scalar[0]");
        transfer.Transfer(scalar[1], "scalar[1]");
        transfer.Transfer(scalar[2], "scalar[2]");
        transfer.Transfer(scalar[3], "scalar[3]");
        transfer.Transfer(texture, "texture");
    }
};

struct StoredSubstanceEnumItem
{
    int32_t value = 0;
    EngineString text;

    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(text, "text");
    }
};

// Stored form of one input. A new persistent field has to be added in four places: here, in
// Transfer, and in both conversion functions below; missing one of them loses the value silently.
// The current UID is left out because PrepareSnapshot derives it again before linking.
struct StoredSubstanceInput
{
    EngineString name, label, group, visibleIf;
    int32_t type = 0;
    StoredSubstanceValue value;
    int32_t internalType = 0;
    // UINT32_MAX stands for no index, the same value BindInputs leaves on an input it cannot find
    // in the linked handle.
    uint32_t internalIndex = UINT32_MAX;
    // Zero stands for not yet learnt: PrepareSnapshot tests the first input for it and then asks
    // the kit.
    uint32_t internalIdentifier = 0;
    std::vector<EngineString> componentLabels;
    float minimum = 0, maximum = 1, step = 0;
    uint32_t flags = 0;
    std::set<uint32_t> alteredTexturesUID;
    std::vector<StoredSubstanceEnumItem> enumValues;

    static const char* GetTypeString() { return "SubstanceInput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(label, "label");
        transfer.Transfer(group, "group");
        transfer.Transfer(visibleIf, "visibleIf");
        transfer.Transfer(type, "type");
        transfer.Transfer(value, "value");
        transfer.Transfer(internalType, "internalType");
        transfer.Transfer(internalIndex, "internalIndex");
        transfer.Transfer(internalIdentifier, "internalIdentifier");
        transfer.Transfer(componentLabels, "componentLabels");
        transfer.Transfer(minimum, "minimum");
        transfer.Transfer(maximum, "maximum");
        transfer.Transfer(step, "step");
        transfer.Transfer(flags, "flags");
        transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
        transfer.Transfer(enumValues, "enumValues");
    }
};

StoredSubstanceInput ToStored(const SubstanceInput& input)
{
    StoredSubstanceInput stored;
    stored.name = ToStored(input.name);
    stored.label = ToStored(input.label);
    stored.group = ToStored(input.group);
    stored.visibleIf = ToStored(input.visibleIf);
    stored.type = input.type;
    for (int i = 0; i < 4; ++i)
        stored.value.scalar[i] = input.value.scalar[i];
    stored.value.texture.SetInstanceID(input.value.texture);
    stored.internalType = input.internalType;
    stored.internalIndex = input.internalIndex;
    stored.internalIdentifier = input.internalIdentifier;
    for (const std::string& componentLabel : input.componentLabels)
        stored.componentLabels.push_back(ToStored(componentLabel));
    stored.minimum = input.minimum;
    stored.maximum = input.maximum;
    stored.step = input.step;
    stored.flags = input.flags;
    stored.alteredTexturesUID = input.alteredTexturesUID;
    for (const SubstanceEnumItem& item : input.enumValues)
        stored.enumValues.push_back({item.value, ToStored(item.text)});
    return stored;
}

// Copies a stored input back; the current UID (not stored) is kept.
void FromStored(const StoredSubstanceInput& stored, SubstanceInput& input)
{
    input.name = FromStored(stored.name);
    input.label = FromStored(stored.label);
    input.group = FromStored(stored.group);
    input.visibleIf = FromStored(stored.visibleIf);
    input.type = stored.type;
    for (int i = 0; i < 4; ++i)
        input.value.scalar[i] = stored.value.scalar[i];
    input.value.texture = stored.value.texture.GetInstanceID();
    input.internalType = stored.internalType;
    input.internalIndex = stored.internalIndex;
    input.internalIdentifier = stored.internalIdentifier;
    input.componentLabels.clear();
    for (const EngineString& componentLabel : stored.componentLabels)
        input.componentLabels.push_back(FromStored(componentLabel));
    input.minimum = stored.minimum;
    input.maximum = stored.maximum;
    input.step = stored.step;
    input.flags = stored.flags;
    input.alteredTexturesUID = stored.alteredTexturesUID;
    input.enumValues.clear();
    for (const StoredSubstanceEnumItem& item : stored.enumValues)
        input.enumValues.push_back({item.value, FromStored(item.text)});
}

// Keeps 0 to 3 and turns everything else into 0: 3 stays 3, while 4 and -1 both become 0.
int32_t StoredOutputFormat(int32_t format)
{
    return format >= 0 && format <= 3 ? format : 0;
}
} // namespace

// Runs for every transfer kind, with the differences chosen at compile time. The order of the
// calls is the order of the stored fields. Reading fills the runtime data from the mirrors,
// writing fills the mirrors from the runtime data, and remapping does both but takes back only the
// references.
template <class TransferFunction>
void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Kovex::Material::Transfer(transfer);
    transfer.SetVersion(kProceduralMaterialVersion);
    ProceduralMaterialData& data = m_Data;
    // Gives data without a prototype name the material's own name before it is stored. Linking
    // uses the prototype name as a key for pushes and linked blobs, so an empty one would make
    // unrelated materials of a package share an entry.
    if constexpr (!TransferFunction::kIsReading)
        if (data.m_PrototypeName.empty())
            data.m_PrototypeName = GetName();

    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            // Starts from m_Width so the variable has a defined value if the field is absent. A
            // stored m_MaximumSize of 512 gives a width and a height of 512.
            int32_t maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            m_Width = m_Height = maximumSize;
        }
        else
        {
            transfer.Transfer(m_Width, "m_Width");
            transfer.Transfer(m_Height, "m_Height");
        }
        transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
        if (!transfer.DidReadLastField())
            m_GenerateMipmaps = true;
    }
    else
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    }
    transfer.Align();

    // Left empty for a read, so the list that is read replaces the old one instead of extending
    // it.
    std::vector<PPtr<ProceduralTexture>> textures;
    if constexpr (!TransferFunction::kIsReading)
        for (int32_t instanceID : m_Textures)
        {
            textures.emplace_back();
            textures.back().SetInstanceID(instanceID);
        }
    transfer.Transfer(textures, "m_Textures");
    if constexpr (kCopiesBack<TransferFunction>)
    {
        m_Textures.clear();
        for (const PPtr<ProceduralTexture>& texture : textures)
            m_Textures.push_back(texture.GetInstanceID());
    }

    // The stale bit is runtime state. It is cleared on the live object before the transfer, so it
    // is not stored, and cleared again after a read in case the data carries it.
    data.m_Flags &= ~kProceduralCacheStale;
    transfer.Transfer(data.m_Flags, "m_Flags");
    if constexpr (TransferFunction::kIsReading)
    {
        // Data without a loading behaviour follows the legacy bit.
        data.m_LoadingBehavior = (data.m_Flags & kProceduralGenerateAtLoad) != 0 ? kProceduralGenerate : 0;
        // Has to follow the line above, which still needs the legacy bit. Afterwards
        // m_LoadingBehavior alone carries that choice; its transfer below replaces the fallback
        // when the field is present.
        data.m_Flags &= ~(kProceduralGenerateAtLoad | kProceduralCacheStale);
    }
    transfer.Transfer(data.m_LoadingBehavior, "m_LoadingBehavior");

    // Filled for the reading kinds as well, so a field that is absent leaves the present package
    // reference in place.
    PPtr<SubstanceArchive> package;
    package.SetInstanceID(m_SubstancePackage);
    transfer.Transfer(package, "m_SubstancePackage");
    if constexpr (kCopiesBack<TransferFunction>)
        m_SubstancePackage = package.GetInstanceID();

    std::vector<StoredSubstanceInput> inputs;
    if constexpr (!TransferFunction::kIsReading)
        for (const SubstanceInput& input : data.m_Inputs)
            inputs.push_back(ToStored(input));
    transfer.Transfer(inputs, "m_Inputs");
    if constexpr (TransferFunction::kIsReading)
    {
        // Clearing before the resize gives each input default values, so current UIDs from an
        // earlier link do not survive; PrepareSnapshot sets them before the next one.
        data.m_Inputs.clear();
        data.m_Inputs.resize(inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            FromStored(inputs[i], data.m_Inputs[i]);
            // Stored flags of 0x5 become 0x9: bit 0x4 is dropped, 0x1 is kept and 0x8 is added.
            data.m_Inputs[i].flags = (data.m_Inputs[i].flags & ~kInputFlagClearedOnRead) | kInputFlagDirty;
        }
    }
    else if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        for (size_t i = 0; i < inputs.size() && i < data.m_Inputs.size(); ++i)
            data.m_Inputs[i].value.texture = inputs[i].value.texture.GetInstanceID();
    }

    EngineString prototypeName = ToStored(data.m_PrototypeName);
    transfer.Transfer(prototypeName, "m_PrototypeName");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        data.m_PrototypeName = FromStored(prototypeName);
        if (data.m_PrototypeName.empty())
            data.m_PrototypeName = GetName();
    }
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(data.m_Hash, "m_Hash");
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    PPtr<ProceduralMaterial> material;
    material.SetInstanceID(m_SubstanceMaterial);
    transfer.Transfer(material, "m_SubstanceMaterial");
    if constexpr (kCopiesBack<TransferFunction>)
        m_SubstanceMaterial = material.GetInstanceID();
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        return; // the material is the only reference

    transfer.Transfer(m_Output.outputUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Output.usageType, "Type");
    transfer.Transfer(m_Output.alphaSource, "AlphaSource");
    transfer.Transfer(m_Output.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Output.alphaIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Output.alphaIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Output.mipmaps, "m_Mipmaps");
    // Applied on both sides of the transfer: before it, so that an out-of-range format is not
    // written, and after it, so that one found in the data does not stay in the object. When
    // writing, this also changes the live member.
    m_Output.format = StoredOutputFormat(m_Output.format);
    transfer.Transfer(m_Output.format, "Format");
    m_Output.format = StoredOutputFormat(m_Output.format);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)
