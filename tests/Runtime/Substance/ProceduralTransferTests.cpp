// The stored forms of procedural materials and textures: the fields in
// order, a write and read back, what every read changes (input flags, the
// legacy generate-at-load bit, the prototype name), the conversion of
// older data, and the references each kind's remapping visits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SerializeTraitsHashes.h"
#include "tests/Runtime/Substance/SubstanceTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"

namespace
{
// The object is not const because transferring may change it: writing a material clears its stale
// bit and fills an empty prototype name. CompleteWriting has to run before the bytes are returned,
// as the cached writer may still hold data that has not reached the sink.
template <class Writer>
dynamic_array<uint8_t> Write(Object& object)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    Writer writer(0);
    writer.GetCachedWriter().InitWrite(sink);
    object.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// A streamed read has no field names to go by, so the bytes must come from the same layout in the
// same order. The returned end position lets a caller compare it with the size and catch a field
// that was skipped or read twice.
size_t Read(Object& object, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    StreamReadTransfer reader(0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    return reader.GetCachedReader().End();
}

// Unlike Read, this takes the tree that describes the stored bytes, so fields can be matched by
// name and older layouts converted. The tree must describe exactly the layout the bytes were
// written with.
void SafeReadObject(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    SafeReadTransfer reader;
    reader.SetupRead(stored.Root(), 0, bytes.size(), 0, MemLabel::DynamicArray);
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

// The names of the root's direct fields, in order.
std::vector<std::string> TopLevelFields(Object& object, int* version = nullptr)
{
    // Nothing is read or written here: the transfer passes through the object's fields and records
    // them in the tree. Row depth 0 is the root, which carries the version, and depth 1 its direct
    // fields; deeper rows are parts of those and are left out.
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0);
    object.VirtualRedirectTransfer(transfer);
    std::vector<std::string> names;
    for (const TypeTreeRow& row : DescribeTree(tree))
    {
        if (row.depth == 0 && version != nullptr)
            *version = row.version;
        if (row.depth == 1)
            names.push_back(row.name);
    }
    return names;
}

// The remapping pass hands each reference it meets to the functor, and the recorder collects them
// in that order. The object keeps its references because the functor gives back the ID it was
// given.
std::vector<int32_t> VisitedReferences(Object& object)
{
    class Recorder : public GenerateIDFunctor
    {
    public:
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
        {
            // Empty references are visited too but not recorded, so the expected lists need not
            // account for unset slots.
            if (instanceID != 0)
                seen.push_back(instanceID);
            return instanceID;
        }
        std::vector<int32_t> seen;
    } recorder;
    PPtrRemapTransfer transfer(0, &recorder, true);
    object.VirtualRedirectTransfer(transfer);
    return recorder.seen;
}

// Data of the older layout (version 2): one m_MaximumSize, no
// m_GenerateMipmaps, no m_LoadingBehavior, the legacy bit in m_Flags.
struct StoredVersion2Material
{
    // This must be set before a transfer, since Transfer dereferences it. It supplies the plain
    // material fields that come ahead of the procedural ones.
    Kovex::Material* base = nullptr;
    // One number stood for both sides in this layout, so the conversion must turn 10 into a width
    // of 10 and a height of 10.
    int32_t m_MaximumSize = 10;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    // The three bits have different fates on reading: generate-at-load turns into a loading
    // behaviour, cache-stale is dropped, and readable stays.
    uint32_t m_Flags = kProceduralGenerateAtLoad | kProceduralCacheStale | kProceduralReadable;
    PPtr<SubstanceArchive> m_SubstancePackage;
    EngineString m_PrototypeName;
    int32_t m_AnimationUpdateRate = 0;
    Hash128 m_Hash;

    // The name is that of the current class, so the tree made from this struct passes for stored
    // data of a ProceduralMaterial.
    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the stored layout. The base fields come first, as they do in
        // the current class, and moving a line would describe data that version 2 never had.
        base->Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_MaximumSize, "m_MaximumSize");
        transfer.Transfer(m_Textures, "m_Textures");
        transfer.Transfer(m_Flags, "m_Flags");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        transfer.Transfer(m_PrototypeName, "m_PrototypeName");
        // The string before this can have any length, so padding is needed for the number that
        // follows to start on an aligned position.
        transfer.Align();
        transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
        transfer.Transfer(m_Hash, "m_Hash");
    }
};

// Adds bare objects to serve as targets of a read. Values found in them afterwards come from the
// transfer or from the defaults, not from the setup that MakeMaterial performs.
class ProceduralTransferTest : public SubstanceTest
{
protected:
    ProceduralMaterial* MakeEmptyMaterial(const char* name)
    {
        // The object is produced but not woken. Waking it without textures or a package would flag
        // it as failed, and that bit would disturb the comparisons of m_Flags.
        auto* material = dynamic_cast<ProceduralMaterial*>(
            Object::Produce(ProceduralMaterial::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        material->SetName(name);
        made.push_back(material);
        return material;
    }
    ProceduralTexture* MakeEmptyTexture()
    {
        ProceduralTexture* texture = ProceduralTexture::Create(0, MemLabel::BaseObject);
        made.push_back(texture);
        return texture;
    }
};

// The order matters because a streamed read finds fields by position. Moving or inserting one
// changes the stored form and calls for a new version and a conversion.
TEST_F(ProceduralTransferTest, MaterialFieldsFollowTheMaterialsOwnInOrder)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    int version = 0;
    const std::vector<std::string> names = TopLevelFields(*material, &version);
    EXPECT_EQ(version, 3);
    const std::vector<std::string> expected = {"m_Width",
                                               "m_Height",
                                               "m_GenerateMipmaps",
                                               "m_Textures",
                                               "m_Flags",
                                               "m_LoadingBehavior",
                                               "m_SubstancePackage",
                                               "m_Inputs",
                                               "m_PrototypeName",
                                               "m_AnimationUpdateRate",
                                               "m_Hash"};
    // The line below steps back from the end by the expected count, which would run before the
    // start of a shorter list, so the test has to stop here in that case.
    ASSERT_GE(names.size(), expected.size());
    // The tail alone is compared. The base material's fields come before it and may change without
    // affecting this test, apart from m_Name, which must stay first.
    EXPECT_EQ(std::vector<std::string>(names.end() - long(expected.size()), names.end()), expected);
    EXPECT_EQ(names.front(), "m_Name");
}

// The material is given unusual values, written once, then read in two ways from the same bytes:
// by position into one empty material and by tree into another.
TEST_F(ProceduralTransferTest, MaterialReadsBackWhatItWrote)
{
    ProceduralMaterial* material = MakeMaterial({.loadingBehavior = 4, .flags = kProceduralReadable, .hashByte = 9});
    Finish();
    // Two different sides are used so that a swap of width and height would show.
    material->SetSize(512, 256);
    material->SetAnimationUpdateRate(17);
    SubstanceInput* tint = material->FindInput("tint");
    ASSERT_NE(tint, nullptr);
    // The labels, items and texture are put on an input that need not use them, which shows that
    // they are stored whatever its type. The item value -1 also checks that the sign survives.
    tint->componentLabels = {"R", "G", "B"};
    tint->enumValues = {{3, "three"}, {-1, "none"}};
    tint->value.texture = TextureOf(*material, 2)->GetInstanceID();
    // These bits make 0x15. Reading clears 0x4, giving 0x11, and sets 0x8, giving 0x19, while 0x1
    // and 0x10 pass through. The loop below checks the same rule on each input.
    tint->flags = 0x1 | 0x4 | 0x10;
    // The stale bit is set so that the write has something to clear. It is cleared on the written
    // object too, not just in the bytes, which is why the flags of copy and original can be
    // compared as equal afterwards.
    material->GetData().m_Flags |= kProceduralCacheStale;

    const dynamic_array<uint8_t> bytes = Write<StreamWriteTransfer>(*material);
    EXPECT_EQ(material->GetData().m_Flags & kProceduralCacheStale, 0u) << "cleared when transferred";

    ProceduralMaterial* copy = MakeEmptyMaterial("Copy");
    // Ending exactly at the size shows that reader and writer agree on every field's length. A
    // mismatch would shift what follows.
    EXPECT_EQ(Read(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetWidth(), 512);
    EXPECT_EQ(copy->GetHeight(), 256);
    EXPECT_EQ(copy->GetTextures(), material->GetTextures());
    EXPECT_EQ(copy->GetPackageInstanceID(), material->GetPackageInstanceID());
    const ProceduralMaterialData& read = copy->GetData();
    EXPECT_EQ(read.m_Flags, material->GetData().m_Flags);
    EXPECT_NE(read.m_Flags & kProceduralReadable, 0u);
    EXPECT_EQ(read.m_LoadingBehavior, 4);
    EXPECT_EQ(read.m_PrototypeName, "bricks");
    EXPECT_EQ(read.m_Hash, material->GetData().m_Hash);
    // The loop below indexes both lists together, so a difference in length must end the test
    // first.
    ASSERT_EQ(read.m_Inputs.size(), material->GetData().m_Inputs.size());
    for (size_t i = 0; i < read.m_Inputs.size(); ++i)
    {
        const SubstanceInput& a = material->GetData().m_Inputs[i];
        const SubstanceInput& b = read.m_Inputs[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.internalType, a.internalType);
        EXPECT_EQ(b.internalIndex, a.internalIndex);
        EXPECT_EQ(b.internalIdentifier, a.internalIdentifier);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(b.value.scalar[c], a.value.scalar[c]);
        EXPECT_EQ(b.value.texture, a.value.texture);
        EXPECT_EQ(b.alteredTexturesUID, a.alteredTexturesUID);
        EXPECT_EQ(b.flags, (a.flags & ~0x4u) | 0x8u) << "every read clears 0x4 and marks the input dirty";
    }
    const SubstanceInput* readTint = copy->FindInput("tint");
    ASSERT_NE(readTint, nullptr);
    EXPECT_EQ(readTint->componentLabels, tint->componentLabels);
    ASSERT_EQ(readTint->enumValues.size(), 2u);
    EXPECT_EQ(readTint->enumValues[1].value, -1);
    EXPECT_EQ(readTint->enumValues[1].text, "none");

    // The same bytes through the safe read with the material's own tree.
    TypeTree tree;
    // This tree describes the current layout, so the safe read should find its fields without
    // conversion and arrive at the same values as the streamed one.
    TypeTreeTransfer transfer(tree, 0);
    material->VirtualRedirectTransfer(transfer);
    ProceduralMaterial* safe = MakeEmptyMaterial("Safe");
    SafeReadObject(*safe, tree, bytes);
    EXPECT_EQ(safe->GetWidth(), 512);
    EXPECT_EQ(safe->GetData().m_LoadingBehavior, 4);
    EXPECT_EQ(safe->GetData().m_Inputs.size(), read.m_Inputs.size());
}

TEST_F(ProceduralTransferTest, AnEmptyPrototypeNameBecomesTheObjectsName)
{
    ProceduralMaterial* material = MakeMaterial({.prototype = ""}, "Stones");
    Finish();
    // The name is cleared again after generation, so it is certainly empty when the write begins,
    // whatever loading did to it.
    material->GetData().m_PrototypeName.clear();
    const dynamic_array<uint8_t> bytes = Write<StreamWriteTransfer>(*material);
    // The fallback runs in the transfer itself and changes the object being written. The bytes
    // therefore already hold "Stones", and the copy receives a name that is not empty.
    EXPECT_EQ(material->GetData().m_PrototypeName, "Stones") << "also on write";
    ProceduralMaterial* copy = MakeEmptyMaterial("Copy");
    Read(*copy, bytes);
    EXPECT_EQ(copy->GetData().m_PrototypeName, "Stones");
}

// The old layout is built from the stand-alone struct above: its tree says what is stored and its
// bytes hold the values. The safe read then has to convert the size, the loading behaviour and the
// flags, and supply what is absent.
TEST_F(ProceduralTransferTest, VersionTwoDataIsConverted)
{
    ProceduralMaterial* base = MakeEmptyMaterial("Old");
    StoredVersion2Material stored;
    stored.base = base;
    TypeTree tree;
    GenerateTypeTree(stored, StoredVersion2Material::GetTypeString(), tree, 0);
    const dynamic_array<uint8_t> bytes = WriteStream(stored);

    ProceduralMaterial* target = MakeEmptyMaterial("Old");
    // The target starts with values that differ from the expected ones, a size of 1 by 1 and no
    // mipmaps. Fields that the conversion failed to touch would keep these and fail the checks.
    target->SetSize(1, 1);
    target->SetGenerateMipmaps(false);
    SafeReadObject(*target, tree, bytes);
    EXPECT_EQ(target->GetWidth(), 10);
    EXPECT_EQ(target->GetHeight(), 10);
    EXPECT_TRUE(target->GetGenerateMipmaps()) << "absent from the stored data";
    // Version 2 has no m_LoadingBehavior, so generate-at-load becomes behaviour 1. The bit must
    // then go from m_Flags, which leaves kProceduralReadable as the whole value.
    EXPECT_EQ(target->GetData().m_LoadingBehavior, 1) << "from the legacy bit";
    EXPECT_EQ(target->GetData().m_Flags, kProceduralReadable) << "the legacy bit and 0x20000 are cleared";
    // The stored prototype name is empty, so the fallback to the object's name applies to
    // converted data as well.
    EXPECT_EQ(target->GetData().m_PrototypeName, "Old");

    // Without the legacy bit the material is not generated at load.
    stored.m_Flags = 0;
    const dynamic_array<uint8_t> plain = WriteStream(stored);
    ProceduralMaterial* second = MakeEmptyMaterial("Old");
    // The first tree serves again because only a value was changed, not the layout. With flags of
    // 0 the behaviour becomes 0, so the result depends on the bit and not merely on the version.
    SafeReadObject(*second, tree, plain);
    EXPECT_EQ(second->GetData().m_LoadingBehavior, 0);
}

// References missed by remapping would keep old IDs after a load or a copy, so the test checks the
// set and also the order: textures, package, then textures held by inputs.
TEST_F(ProceduralTransferTest, MaterialRemappingVisitsTexturesPackageAndInputTextures)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    const int32_t inputTexture = MakeEmptyTexture()->GetInstanceID();
    // The texture is attached to an input that elsewhere takes a plain number, so the visit must
    // not depend on the input's type.
    material->FindInput("bumpiness")->value.texture = inputTexture;
    const std::vector<int32_t> seen = VisitedReferences(*material);
    std::vector<int32_t> expected = material->GetTextures();
    expected.push_back(package->GetInstanceID());
    expected.push_back(inputTexture);
    // Guards the step back from the end in the next line, as in the field order test.
    ASSERT_GE(seen.size(), expected.size());
    // References of the base material may come first, so the comparison covers the last entries.
    // The recorder drops zeros, which leaves out inputs that hold no texture.
    EXPECT_EQ(std::vector<int32_t>(seen.end() - long(expected.size()), seen.end()), expected);
}

// The output settings are changed from what generation left, written, and read into an empty
// texture. The full field list is compared too, and not just its tail as for the material.
TEST_F(ProceduralTransferTest, TextureReadsBackItsOutputAndBakedData)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    ProceduralTexture* texture = TextureOf(*material, 0);
    texture->SetSubstanceMaterial(material->GetInstanceID());
    // The UID fills the upper 32 bits and a 5 the lower ones, so a transfer that kept just one
    // half of the 64-bit value would be noticed.
    texture->GetOutputInfo().alphaSourceUID = (uint64_t(kHeightUID) << 32) | 5;
    texture->GetOutputInfo().alphaSource = 3;
    texture->GetOutputInfo().alphaIsInverted = true;
    texture->GetOutputInfo().format = 7; // out of range: stored as 0
    texture->GetSettings().m_WrapMode = 1;
    // Five bytes are an odd length, so the fields after them are read correctly only if writer and
    // reader treat the end of the array alike. The bytes are stored as given, without being
    // matched against the size beside them.
    texture->SetBakedData({1, 2, 3, 4, 5}, TextureParameters{1, 1, 1, 4});

    const std::vector<std::string> expected = {"m_Name",
                                               "m_SubstanceMaterial",
                                               "m_SubstanceTextureUID",
                                               "Type",
                                               "AlphaSource",
                                               "m_AlphaSourceUID",
                                               "AlphaSourceIsGrayscale",
                                               "m_AlphaSourceIsInverted",
                                               "m_Mipmaps",
                                               "Format",
                                               "m_TextureSettings",
                                               "m_BakedData",
                                               "m_BakedParameters",
                                               "m_LightmapFormat",
                                               "m_ColorSpace"};
    EXPECT_EQ(TopLevelFields(*texture), expected);

    const dynamic_array<uint8_t> bytes = Write<StreamWriteTransfer>(*texture);
    // The out-of-range 7 is replaced in the source object during the write, so the original
    // changes along with the stored data.
    EXPECT_EQ(texture->GetOutputInfo().format, 0);
    ProceduralTexture* copy = MakeEmptyTexture();
    EXPECT_EQ(Read(*copy, bytes), bytes.size());
    EXPECT_EQ(copy->GetName(), std::string("diffuse"));
    EXPECT_EQ(copy->GetSubstanceMaterial(), material->GetInstanceID());
    const SubstanceOutputInfo& a = texture->GetOutputInfo();
    const SubstanceOutputInfo& b = copy->GetOutputInfo();
    EXPECT_EQ(b.outputUID, a.outputUID);
    EXPECT_EQ(b.alphaSourceUID, a.alphaSourceUID);
    EXPECT_EQ(b.usageType, a.usageType);
    EXPECT_EQ(b.alphaSource, 3);
    EXPECT_EQ(b.alphaIsGrayscale, a.alphaIsGrayscale);
    EXPECT_TRUE(b.alphaIsInverted);
    EXPECT_EQ(b.mipmaps, a.mipmaps);
    EXPECT_EQ(b.format, 0);
    EXPECT_EQ(copy->GetSettings().m_WrapMode, 1);
    // The baked bytes and their parameters are two separate fields, so both are checked. The usage
    // mode below is compared with the source because this test does not set it.
    EXPECT_EQ(copy->GetBakedData(), std::vector<uint8_t>({1, 2, 3, 4, 5}));
    EXPECT_EQ(copy->GetBakedParameters().width, 1);
    EXPECT_EQ(copy->GetBakedParameters().textureFormat, 4);
    EXPECT_EQ(copy->GetUsageMode(), texture->GetUsageMode());

    const std::vector<int32_t> seen = VisitedReferences(*texture);
    EXPECT_EQ(seen, std::vector<int32_t>{material->GetInstanceID()}) << "the material is the only reference";
}
} // namespace
