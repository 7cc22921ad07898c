// The records procedural materials, their textures and the substance
// system share: a material's inputs and outputs, the flags of both, and a
// generated output texture on its way from the kit to the device.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// ProceduralMaterialData::m_Flags.
enum ProceduralMaterialFlags : uint32_t
{
    kProceduralGenerateAtLoad = 0x1,   // legacy: becomes the loading behaviour's default on read
    kProceduralAnimated = 0x4,         // on the system's animated list
    kProceduralCloneTextures = 0x8,    // textures replaced by fresh clones before the next generation
    kProceduralFixedOutputSize = 0x20, // "$outputsize" and "$randomseed" fixed in the linked blob
    kProceduralForceGenerate = 0x40,   // generated although the loading behaviour is 0 or 5
    kProceduralInstance = 0x80,        // an instance of another material: its blob is the package's
    kProceduralFailed = 0x800,         // linking or binding failed: neither linked nor generated
    kProceduralReadable = 0x1000,      // RAW outputs keep a CPU copy
    kProceduralHoldsUser = 0x8000,     // one user count on the linked data until the next upload
    kProceduralCacheWritten = 0x10000,
    kProceduralCacheStale = 0x20000,
};

// SubstanceInput::flags.
enum SubstanceInputFlags : uint32_t
{
    kSubstanceInputNeverHint = 0x1,
    kSubstanceInputChanged = 0x2,
    kSubstanceInputClearedOnRead = 0x4,
    kSubstanceInputDirty = 0x8,
    kSubstanceInputClamp = 0x10,
};

// Loading behaviours.
enum ProceduralLoadingBehavior : int32_t
{
    kProceduralDoNothing = 0,
    kProceduralGenerate = 1,
    kProceduralBakeAndKeep = 2,
    kProceduralBakeAndDiscard = 3, // textures from their baked data, not regenerated in play mode
    kProceduralCache = 4,
    kProceduralDoNothingAndCache = 5,
};

inline bool IsLoadingBehaviorIdle(int32_t behavior)
{
    return behavior == kProceduralDoNothing || behavior == kProceduralDoNothingAndCache;
}
inline bool IsLoadingBehaviorCached(int32_t behavior)
{
    return behavior == kProceduralCache || behavior == kProceduralDoNothingAndCache;
}

constexpr int kSubstanceInputTypeEnum = 7;
constexpr int kSubstanceInputTypeTexture = 8;
constexpr int kSubstanceInternalTypeImage = 5;

// The components an internal type compares, clamps and rounds; -1 none.
int SubstanceInternalTypeComponents(int internalType);
bool IsSubstanceInternalTypeInteger(int internalType);

struct SubstanceValue
{
    float scalar[4] = {0, 0, 0, 0};
    int32_t texture = 0; // PPtr<Texture2D> as instance ID
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;
};

struct SubstanceInput
{
    std::string name, label, group, visibleIf;
    int32_t type = 0;
    SubstanceValue value;
    int32_t internalType = 0;
    uint32_t internalIndex = UINT32_MAX;
    uint32_t internalIdentifier = 0;
    uint32_t currentUID = 0; // not serialized: the UID in the current link run
    std::vector<std::string> componentLabels;
    float minimum = 0, maximum = 1, step = 0;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = 0;
    std::set<uint32_t> alteredTexturesUID; // package UIDs of the outputs this input changes
};

// An image input as the kit is given it: the description names the
// texture (bytes 0-3) and the material asking (bytes 4-7), so that the
// kit's request for the picture can be served on the main thread.
struct SubstanceInputImage
{
    int32_t textureInstanceID = 0;
    uint8_t description[32] = {};

    void Describe(int32_t textureID, int32_t materialID);
    static int32_t TextureOf(const uint8_t* description);
    static int32_t MaterialOf(const uint8_t* description);
};

// Upload states of a ProceduralTexture.
enum ProceduralUploadState : int32_t
{
    kProceduralNothingUploaded = 0,
    kProceduralPlaceholderUploaded = 1,
    kProceduralBakedUploaded = 3,
    kProceduralGeneratedUploaded = 4,
};

// Upload flags.
constexpr uint32_t kProceduralUploaded = 0x2;
constexpr uint32_t kProceduralRebindAfterUpload = 0x4;

struct SubstanceOutputInfo
{
    int32_t textureInstanceID = 0;
    int32_t usageType = 0;
    uint32_t uploadFlags = 0;
    int32_t alphaSource = 0;
    uint32_t selectedUID = 0;
    int32_t textureFormat = 4;
    int32_t format = 0;
    bool alphaIsGrayscale = true;
    bool alphaIsInverted = false;
    int32_t mipmaps = 0;
    uint64_t outputUID = 0;      // low 32 bits current UID, high 32 bits package UID
    uint64_t alphaSourceUID = 0; // the same split
    int32_t uploadState = 0;
    bool hasData = false;
    int32_t usageMode = 0;

    uint32_t CurrentUID() const { return uint32_t(outputUID); }
    uint32_t PackageUID() const { return uint32_t(outputUID >> 32); }
    void SetCurrentUID(uint32_t uid) { outputUID = (outputUID & 0xFFFFFFFF00000000ull) | uid; }
    uint32_t AlphaCurrentUID() const { return uint32_t(alphaSourceUID); }
    uint32_t AlphaPackageUID() const { return uint32_t(alphaSourceUID >> 32); }
    void SetAlphaCurrentUID(uint32_t uid) { alphaSourceUID = (alphaSourceUID & 0xFFFFFFFF00000000ull) | uid; }
    void SetAlphaPackageUID(uint32_t uid) { alphaSourceUID = (uint64_t(uid) << 32) | uint32_t(alphaSourceUID); }
};

// A generated output: the pixels of all its levels (Substance label,
// 16-byte aligned) and the 8-byte description the output cache stores.
struct SubstanceOutputTexture
{
    uint8_t* buffer = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelOrder = 0;
    uint8_t mipCount = 0;
    uint8_t reserved = 0;
};
