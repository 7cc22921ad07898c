/*
 * Builds the world a substance test runs in and takes it apart again. SetUp installs the recording
 * device, then creates the system and the tests' package. MakeMaterial gives a material three
 * textures that it refers to by instance ID, fills in its data and wakes it. Objects made here are
 * listed in `made`, in order of creation, and TearDown walks that list backwards. The device
 * outlives the tests, so its recorded calls and uploads have to be emptied before each one.
 */
#include "tests/Runtime/Substance/SubstanceTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Substance/SubstanceClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Substance/SubstanceLinkedData.h"
#include "platform/substance/SubstanceKit.h"
#include "tests/support/Substance/SubstancePackageWriter.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
// Brings the value to exactly four floats, which the copy into `scalar` relies on: {6, 6} becomes
// {6, 6, 0, 0}, and a longer list is cut. The input starts out dirty.
SubstanceInput MakeInput(const char* name, int internalType, int index, std::vector<float> value,
                         std::set<uint32_t> altered)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.type = 0; // numeric (7 would be an enumeration, 8 a texture)
    input.internalIndex = uint32_t(index);
    value.resize(4, 0.0f);
    std::copy(value.begin(), value.end(), input.value.scalar);
    input.alteredTexturesUID = std::move(altered);
    input.flags = kSubstanceInputDirty;
    return input;
}
}

RecordingGfxDevice& SubstanceTest::SharedDevice()
{
    // Made on first use and never deleted, so the fixtures' `device` reference stays valid for the
    // whole run.
    static RecordingGfxDevice* shared = new RecordingGfxDevice();
    return *shared;
}

void SubstanceTest::SetUp()
{
    // TearDown reads the same flag, so a test has to choose its value before SetUp and leave it
    // alone afterwards.
    if (useRecordingDevice)
    {
        GetGraphicsCaps().npot = 2;
        device.ClearCalls();
        device.uploads.clear();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
    system = CreateSubstanceSystem();
    package = MakePackage(WriteTestSubstancePackage());
}

void SubstanceTest::TearDown()
{
    DestroySubstanceSystem();
    // Reversed, the list gives the material first, then its textures, then the package, so users
    // go before what they use.
    std::reverse(made.begin(), made.end());
    for (Object* object : made)
        DestroySingleObject(object);
    made.clear();
    // The device is withdrawn last, so the objects above are destroyed while it is still set.
    if (useRecordingDevice)
    {
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
}

SubstanceArchive* SubstanceTest::MakePackage(const std::vector<uint8_t>& bytes)
{
    auto* archive = dynamic_cast<SubstanceArchive*>(
        Object::Produce(SubstanceArchive::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    archive->SetPackage(bytes.data(), bytes.size());
    made.push_back(archive);
    return archive;
}

ProceduralMaterial* SubstanceTest::MakeMaterial(const MaterialOptions& options, const char* name)
{
    std::vector<int32_t> textures;
    const char* names[3] = {"diffuse", "normal", "height"};
    const uint32_t uids[3] = {kDiffuseUID, kNormalUID, kHeightUID};
    for (int i = 0; i < 3; ++i)
    {
        ProceduralTexture* texture = ProceduralTexture::Create(0, MemLabel::BaseObject);
        texture->SetName(names[i]);
        SubstanceOutputInfo& output = texture->GetOutputInfo();
        // The package UID sits in the upper 32 bits. The cast comes first because shifting a
        // 32-bit value by 32 is undefined.
        output.outputUID = uint64_t(uids[i]) << 32;
        output.format = options.format;
        output.mipmaps = options.mipmaps;
        output.usageType = i + 1;
        output.alphaIsGrayscale = false; // alpha from the output's own alpha
        // Has to run before the override below, which would otherwise be replaced by the format
        // resolved here.
        texture->ResolveFormat();
        if (options.textureFormat >= 0)
            output.textureFormat = options.textureFormat;
        made.push_back(texture);
        textures.push_back(texture->GetInstanceID());
    }
    auto* material = dynamic_cast<ProceduralMaterial*>(
        Object::Produce(ProceduralMaterial::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    material->SetName(name);
    material->SetPackage(package);
    material->SetTextures(textures);
    ProceduralMaterialData& data = material->GetData();
    data.m_PrototypeName = options.prototype;
    data.m_LoadingBehavior = options.loadingBehavior;
    data.m_Flags = options.flags;
    data.m_Hash.hashData.bytes[0] = options.hashByte;
    data.m_Hash.hashData.bytes[15] = 7;
    // The UID sets say which outputs an input alters: tint reaches only diffuse and bumpiness only
    // normal, while height depends on size and seed alone.
    data.m_Inputs = {
        MakeInput("$outputsize", 8, 0, {6, 6}, {kDiffuseUID, kNormalUID, kHeightUID}),
        MakeInput("$randomseed", 4, 1, {0}, {kDiffuseUID, kNormalUID, kHeightUID}),
        MakeInput("tint", 2, 2, {0.9f, 0.4f, 0.2f}, {kDiffuseUID}),
        MakeInput("bumpiness", 0, 3, {1}, {kNormalUID}),
    };
    made.push_back(material);
    // Waking comes last because it needs the package, textures and inputs in place.
    material->AwakeAfterLoad(0);
    return material;
}

ProceduralTexture* SubstanceTest::TextureOf(ProceduralMaterial& material, int index)
{
    // An index out of range throws from `at`, a negative one too, since the cast makes it huge. An
    // object of another class gives null.
    return dynamic_cast<ProceduralTexture*>(InstanceIDToObject(material.GetTextures().at(size_t(index))));
}

SubstanceHandleStats SubstanceTest::StatsOf(ProceduralMaterial& material)
{
    SubstanceHandleStats stats;
    substanceHandleGetStats(material.GetSubstanceHandle(), &stats);
    return stats;
}

std::vector<std::vector<uint8_t>> SubstanceTest::UploadsOf(const Texture& texture) const
{
    std::vector<std::vector<uint8_t>> found;
    for (const RecordingGfxDevice::Upload& upload : device.uploads)
        if (upload.texture == texture.GetTextureID())
            found.push_back(upload.data);
    return found;
}

void SubstanceTest::SetInput(ProceduralMaterial& material, const char* name, std::vector<float> value)
{
    value.resize(4, 0.0f);
    material.SetInputValue(name, value.data());
}

void SubstanceTest::DestroyMaterial(ProceduralMaterial* material)
{
    // Taken off the list first, or TearDown would destroy it a second time. Its textures stay
    // listed until then.
    made.erase(std::remove(made.begin(), made.end(), material), made.end());
    DestroySingleObject(material);
}
