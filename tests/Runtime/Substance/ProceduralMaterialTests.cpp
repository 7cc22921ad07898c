// ProceduralMaterial's inputs (enumerations, clamping and rounding by
// internal type, marks only on a real change) and ProceduralTexture's
// placeholder, RAW pixel reads and their refusals, clones, and PVRTC
// outputs against RAW ones.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Textures/Formats/TextureDecompression.h"
#include "Runtime/Textures/Formats/TextureFormat.h"
#include "Runtime/Textures/Image.h"
#include "tests/Runtime/Substance/SubstanceTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The value is left at the type's default, and flags holds the clamp bit or nothing, so an input
// built here starts without kSubstanceInputChanged. A mark found later therefore comes from
// SetInputValue.
SubstanceInput Input(const char* name, int type, int internalType, float minimum, float maximum, bool clamp)
{
    SubstanceInput input;
    input.name = name;
    input.type = type;
    input.internalType = internalType;
    input.minimum = minimum;
    input.maximum = maximum;
    input.flags = clamp ? uint32_t(kSubstanceInputClamp) : 0u;
    return input;
}
}

// Each case installs a fresh copy of its input as the material's whole input list, sets it by name
// and reads the slot back, so no value or mark leaks from one case into the next.
TEST_F(SubstanceTest, InputValuesAreRoundedClampedAndMarkedOnlyWhenTheyChange)
{
    struct Case
    {
        const char* what;
        SubstanceInput input;
        // SetInputValue takes four components whatever the input holds. The cases pass extra
        // numbers such as the 9s and 5s to show that components beyond the internal type's count
        // are not stored.
        float value[4];
        float stored[4];
        bool marked;
    };
    // The range is 0 to 0 but the clamp bit is off, so the item list is what limits this input. It
    // starts at 3, which is itself an item, and a refused value must leave that 3 in place.
    SubstanceInput enumeration = Input("e", 7, 4, 0, 0, false);
    enumeration.enumValues = {{3, "three"}, {5, "five"}};
    enumeration.value.scalar[0] = 3;
    // The value is already inside the range, so setting 0.5 again passes through clamping
    // unaltered and compares equal. The 7s in the unused components must not count as a change.
    SubstanceInput present = Input("p", 0, 0, 0, 1, true);
    present.value.scalar[0] = 0.5f;
    // Integer types are both rounded and clamped: 2.5 in [0, 2] ends as 2, and the pair 3.5, 12 in
    // [0, 10] ends as 4, 10 with the two 5s dropped. Without the clamp bit 7.6 still rounds, to 8,
    // beyond the maximum of 2. Floats are clamped but not rounded, so -1 becomes 0.25 while the
    // 0.5 beside it stays.
    const Case cases[] = {
        {"enumeration value not among its items", enumeration, {4, 0, 0, 0}, {3, 0, 0, 0}, false},
        {"enumeration item", enumeration, {5, 0, 0, 0}, {5, 0, 0, 0}, true},
        {"integer 2.5 clamped to [0, 2]", Input("i", 0, 4, 0, 2, true), {2.5f, 0, 0, 0}, {2, 0, 0, 0}, true},
        {"integer 1.4 rounds down", Input("i", 0, 4, 0, 2, true), {1.4f, 0, 0, 0}, {1, 0, 0, 0}, true},
        {"integer without clamp rounds", Input("i", 0, 4, 0, 2, false), {7.6f, 0, 0, 0}, {8, 0, 0, 0}, true},
        {"float 1.5 clamped to [0, 1]", Input("f", 0, 0, 0, 1, true), {1.5f, 0, 0, 0}, {1, 0, 0, 0}, true},
        {"float below the minimum", Input("f", 0, 1, 0.25f, 1, true), {-1, 0.5f, 9, 9}, {0.25f, 0.5f, 0, 0}, true},
        {"float without clamp stays", Input("f", 0, 0, 0, 1, false), {1.5f, 0, 0, 0}, {1.5f, 0, 0, 0}, true},
        {"integer pair components", Input("s", 0, 8, 0, 10, true), {3.5f, 12, 5, 5}, {4, 10, 0, 0}, true},
        {"the present value marks nothing", present, {0.5f, 7, 7, 7}, {0.5f, 0, 0, 0}, false},
        {"unsupported internal type neither compared nor copied",
         Input("u", 0, 11, 0, 1, false),
         {1, 1, 1, 1},
         {0, 0, 0, 0},
         false},
    };
    // This behaviour neither generates at load nor caches. The loop relies on the second part: a
    // real change must mark the input and still leave kProceduralCacheStale clear.
    MaterialOptions idle;
    idle.loadingBehavior = kProceduralDoNothing;
    ProceduralMaterial* material = MakeMaterial(idle);
    for (const Case& c : cases)
    {
        material->GetData().m_Inputs = {c.input};
        material->SetInputValue(c.input.name.c_str(), c.value);
        const SubstanceInput& stored = material->GetData().m_Inputs[0];
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(stored.value.scalar[k], c.stored[k]) << c.what << " component " << k;
        // The mark follows from the value as stored, not as passed. Setting 4 on the enumeration
        // differs from the 3 it holds, yet nothing is stored, so nothing is marked.
        EXPECT_EQ((stored.flags & kSubstanceInputChanged) != 0, c.marked) << c.what;
        EXPECT_FALSE(material->GetData().HasFlag(kProceduralCacheStale)) << c.what;
    }
    // A texture input is marked even when set to the texture it holds.
    SubstanceInput texture = Input("t", kSubstanceInputTypeTexture, 5, 0, 0, false);
    material->GetData().m_Inputs = {texture};
    const float none[4] = {};
    // The scalars are zeros and the texture ID is 0, the same as a newly built input holds, so the
    // mark cannot come from a difference in value.
    material->SetInputValue("t", none, 0);
    EXPECT_NE(material->GetData().m_Inputs[0].flags & kSubstanceInputChanged, 0u);
    // Unknown names and failed materials change nothing.
    material->SetInputValue("missing", none);
    // The failed bit goes in before the value is set. The new input is an unclamped float at 0,
    // which would take the 1 on a working material, so a stored 0 shows that the failed state
    // blocked it.
    material->GetData().m_Flags |= kProceduralFailed;
    material->GetData().m_Inputs = {Input("f", 0, 0, 0, 1, false)};
    const float one[4] = {1, 0, 0, 0};
    material->SetInputValue("f", one);
    EXPECT_EQ(material->GetData().m_Inputs[0].value.scalar[0], 0);
}

// The two calls differ in nothing but the value. The first shows that an equal value stops before
// the stale flag is touched, the second that a changed one reaches it.
TEST_F(SubstanceTest, ACachedMaterialsChangedInputMakesItsCacheStale)
{
    MaterialOptions cached;
    // Caching is what makes a change matter for the stale flag. The same sort of change under
    // kProceduralDoNothing leaves the flag clear, as the input cases above check.
    cached.loadingBehavior = kProceduralDoNothingAndCache;
    ProceduralMaterial* material = MakeMaterial(cached);
    SetInput(*material, "bumpiness", {1}); // the present value
    EXPECT_FALSE(material->GetData().HasFlag(kProceduralCacheStale));
    SetInput(*material, "bumpiness", {2});
    EXPECT_TRUE(material->GetData().HasFlag(kProceduralCacheStale));
}

// Creation must leave no trace in the system: no pending generation on the material and no command
// queued. RequestGeneration then has to do the linking that was skipped at load as well as the
// generation.
TEST_F(SubstanceTest, IdleMaterialsAreNeitherLinkedNorGeneratedAtLoad)
{
    MaterialOptions idle;
    idle.loadingBehavior = kProceduralDoNothing;
    ProceduralMaterial* material = MakeMaterial(idle);
    // Both checks come before Finish, so work queued by loading would still be visible here
    // instead of having been completed and counted down to 0.
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    EXPECT_TRUE(system->GetCommandList().empty());
    // Asked for, it is linked and generated.
    material->RequestGeneration();
    Finish();
    // The pending count is 0 both before the request and after completion, so it cannot tell the
    // two apart. The upload state of the first texture is what proves that the output was
    // produced.
    EXPECT_EQ(TextureOf(*material, 0)->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
}

// The two objects fail for different reasons. The first has no textures and no package; the second
// is given textures, which leaves the package as the missing part.
TEST_F(SubstanceTest, MaterialsWithoutTexturesOrPackageFail)
{
    auto* bare = dynamic_cast<ProceduralMaterial*>(
        Object::Produce(ProceduralMaterial::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(bare);
    // Produce creates the object without waking it, so the test wakes it by hand. The failed flag
    // is examined after this call, and the empty command list shows that a failed material queues
    // no work.
    bare->AwakeAfterLoad(0);
    EXPECT_TRUE(bare->GetData().HasFlag(kProceduralFailed));
    EXPECT_TRUE(system->GetCommandList().empty());

    ProceduralMaterial* material = MakeMaterial();
    auto* orphan = dynamic_cast<ProceduralMaterial*>(
        Object::Produce(ProceduralMaterial::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(orphan);
    // Borrowing the textures of a working material gets the orphan past the lack of textures, so
    // its failure must come from the package, whose instance ID is 0.
    orphan->SetTextures(material->GetTextures());
    orphan->AwakeAfterLoad(0);
    EXPECT_TRUE(orphan->GetData().HasFlag(kProceduralFailed)) << "no package";
    EXPECT_EQ(orphan->GetPackageInstanceID(), 0);
    // The working material generates at load with the default options, so its own work is brought
    // to an end before the test is left.
    Finish();
}

// The placeholder is uploaded during Create, before any material or generation is involved. That
// gives a new texture something valid to show until its output arrives.
TEST_F(SubstanceTest, AFreshTextureShowsOneOpaqueBlueTexel)
{
    ProceduralTexture* texture = ProceduralTexture::Create(0, MemLabel::BaseObject);
    made.push_back(texture);
    EXPECT_EQ(texture->GetOutputInfo().uploadState, kProceduralPlaceholderUploaded);
    // UploadsOf gives one byte vector for each upload the device recorded for this texture. A size
    // of exactly 1 also shows that creation does not upload twice.
    const std::vector<std::vector<uint8_t>> uploads = UploadsOf(*texture);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0], (std::vector<uint8_t>{0xFF, 0x00, 0x00, 0xFF})) << "ARGB: alpha, red 0, green 0, blue";
    // The placeholder is a device texel and not output data, so the data width stays 0 until a
    // generated output sets it.
    EXPECT_EQ(texture->GetDataWidth(), 0);
}

// A successful read comes first, then one condition is broken at a time. Each refusal can then be
// tied to its own message, and the buffer size and texture are known to be good.
TEST_F(SubstanceTest, RawPixelsOnlyForReadableRawOutputs)
{
    MaterialOptions readable;
    readable.flags = kProceduralReadable;
    ProceduralMaterial* material = MakeMaterial(readable);
    Finish();
    ProceduralTexture* texture = TextureOf(*material, 0);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    ASSERT_TRUE(texture->ReadRawPixels(pixels.data()));
    // The last upload is the generated output, later than the placeholder. It may hold smaller
    // levels after the first, so the comparison stops at 64 * 64 * 4 = 16384 bytes, the size of
    // level 0.
    const std::vector<uint8_t> uploaded = UploadsOf(*texture).back();
    EXPECT_EQ(pixels, std::vector<uint8_t>(uploaded.begin(), uploaded.begin() + 64 * 64 * 4));

    // Capture starts after the successful read, so the counts below cover the refusals. A count of
    // exactly 1 also catches a message logged twice.
    LogCapture log;
    texture->GetOutputInfo().format = 3;
    EXPECT_FALSE(texture->ReadRawPixels(pixels.data()));
    EXPECT_EQ(log.CountExactly("Substance Bricks should be set to RAW in order to use GetPixels32 on its texture "
                               "outputs."),
              1u);
    // The format goes back to RAW before the readable bit is cleared. Otherwise the next refusal
    // could still be the one about the format.
    texture->GetOutputInfo().format = 1;
    material->GetData().m_Flags &= ~uint32_t(kProceduralReadable);
    EXPECT_FALSE(texture->ReadRawPixels(pixels.data()));
    EXPECT_EQ(log.CountExactly("The isReadable property of Substance Bricks should be set to true in order to use "
                               "GetPixels32 on its texture outputs."),
              1u);
    // The image wraps the existing pixel buffer with rows of 64 * 4 = 256 bytes. Its size and
    // format suit the output, so the refusal comes from the cleared readable bit. ExtractImage
    // reports it with a message of its own.
    ImageRef image(64, 64, 64 * 4, kTexFormatRGBA32, pixels.data());
    EXPECT_FALSE(texture->ExtractImage(&image, 0, false, 0));
    EXPECT_EQ(log.CountExactly("Texture data not accessible."), 1u);
}

// Baked bytes and their size are both stored with the asset: a size the
// bytes do not hold is neither read nor given a buffer.
TEST_F(SubstanceTest, BakedPixelsSmallerThanTheirSizeAreNotRead)
{
    // The material is readable and its output RAW, as in the test above, so those two conditions
    // are met and the refusals below depend on the baked size alone.
    MaterialOptions readable;
    readable.flags = kProceduralReadable;
    ProceduralMaterial* material = MakeMaterial(readable);
    Finish();
    ProceduralTexture* texture = TextureOf(*material, 0);
    struct Case
    {
        const char* what;
        TextureParameters size;
    };
    // Sixteen bytes are stored each time. The first size needs 64 * 64 * 4 = 16384. The second
    // needs 2^62, which becomes 0 if worked out in 32 bits. The third gives -64, which a plain
    // signed comparison would find smaller than 16. All three must be refused in spite of that.
    const Case cases[] = {{"wider than the bytes", TextureParameters{64, 64, 1, kTexFormatRGBA32}},
                          {"of a size no buffer takes", TextureParameters{1 << 30, 1 << 30, 1, kTexFormatRGBA32}},
                          {"negative", TextureParameters{-4, 4, 1, kTexFormatRGBA32}}};
    for (const Case& c : cases)
    {
        // A capture made inside the loop starts empty for each case, so the expected count stays 1
        // and does not grow with the cases.
        LogCapture log;
        texture->SetBakedData(std::vector<uint8_t>(16, 7), c.size);
        // The buffer is zeroed and the baked bytes are 7s, so even a partial copy made before the
        // refusal would show in the comparison.
        std::vector<uint8_t> pixels(64 * 64 * 4, 0);
        EXPECT_FALSE(texture->ReadRawPixels(pixels.data())) << c.what;
        EXPECT_EQ(pixels, std::vector<uint8_t>(64 * 64 * 4, 0)) << c.what;
        // This target differs from the baked data in size and format, so extraction could not be a
        // plain copy. The size has to be checked before any intermediate buffer is made.
        Image other(8, 8, kTexFormatRGB24);
        EXPECT_FALSE(texture->ExtractImage(&other, 0, false, 0)) << c.what;
        EXPECT_EQ(log.CountExactly("Texture data not accessible."), 1u) << c.what;
    }
    // Bytes that hold the size are read.
    texture->SetBakedData(std::vector<uint8_t>(2 * 2 * 4, 9), TextureParameters{2, 2, 1, kTexFormatRGBA32});
    // 2 * 2 * 4 is 16 bytes, exactly what is stored, so this also checks that the limit itself is
    // accepted.
    std::vector<uint8_t> pixels(2 * 2 * 4, 0);
    EXPECT_TRUE(texture->ReadRawPixels(pixels.data()));
    EXPECT_EQ(pixels, std::vector<uint8_t>(2 * 2 * 4, 9));
}

// The first regeneration changes the content and keeps the size; the second changes the size.
// Whether DeleteTexture appears among the device calls tells an in-place update from a
// replacement.
TEST_F(SubstanceTest, AnOutputOfAnotherSizeReplacesTheDeviceTextureAndOneOfTheSameSizeUpdatesIt)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    ProceduralTexture* texture = TextureOf(*material, 2);
    // Clearing here drops the calls of the first generation, where the placeholder gave way to the
    // real output, so the deletions examined below belong to the two regenerations.
    device.ClearCalls();
    SetInput(*material, "$randomseed", {3});
    material->RequestGeneration();
    Finish();
    EXPECT_TRUE(device.CallsNamed("DeleteTexture").empty()) << "same size and format: updated in place";
    // The two components are powers of two: 2^5 = 32 wide and 2^4 = 16 high. The mip chain follows
    // the larger side, 32, 16, 8, 4, 2, 1, which makes the 6 levels expected below.
    SetInput(*material, "$outputsize", {5, 4});
    material->RequestGeneration();
    Finish();
    EXPECT_EQ(texture->GetDataWidth(), 32);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(texture->CountMipmaps(), 6);
    EXPECT_FALSE(device.CallsNamed("DeleteTexture").empty());
}

// A clone takes its source's usage mode the way every texture changes it:
// the device's sampler state of the clone follows at once.
TEST_F(SubstanceTest, ATextureCloneTakesItsSourcesUsageModeOnTheDevice)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    ProceduralTexture* source = TextureOf(*material, 0);
    source->SetUsageMode(2);
    // The source's own mode change is made before this, so the calls recorded from here on begin
    // with the making of the clone.
    device.ClearCalls();
    ProceduralTexture* clone = ProceduralTexture::Clone(*source, material);
    ASSERT_NE(clone, nullptr);
    made.push_back(clone);
    EXPECT_EQ(clone->GetUsageMode(), 2);
    // The trailing space ends the number, so ID 1 does not also match 12. The rfind with position
    // 0 below tests whether a call starts with this prefix, which leaves out calls for other
    // textures.
    const std::string prefix = "SetTextureParams id=" + std::to_string(clone->GetTextureID()) + " ";
    const std::vector<std::string> params = device.CallsNamed("SetTextureParams");
    // The placeholder's settings, then those of the new usage mode.
    EXPECT_EQ(std::count_if(params.begin(), params.end(),
                            [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }),
              2);
}

// Cloning happens in two steps. Clone copies the material and shares the texture IDs, with a flag
// recording that textures are still to be cloned. RequestGeneration then swaps in new textures
// before the outputs are written, so the source's textures are not overwritten.
TEST_F(SubstanceTest, AClonedMaterialClonesItsTexturesAtItsFirstGeneration)
{
    ProceduralMaterial* source = MakeMaterial();
    Finish();
    ProceduralMaterial* copy = source->Clone();
    made.push_back(copy);
    EXPECT_TRUE(copy->GetData().HasFlag(kProceduralInstance));
    EXPECT_TRUE(copy->GetData().HasFlag(kProceduralCloneTextures));
    EXPECT_EQ(copy->GetTextures(), source->GetTextures());
    copy->RequestGeneration();
    for (int32_t id : copy->GetTextures())
        made.push_back(InstanceIDToObject(id));
    // The IDs are compared before Finish, which shows that the textures are replaced during the
    // request itself and not when the results arrive.
    EXPECT_NE(copy->GetTextures(), source->GetTextures());
    Finish();
    for (int i = 0; i < 3; ++i)
    {
        ProceduralTexture* clone = TextureOf(*copy, i);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetOwner(), copy);
        // The clone keeps a link back to the source's device texture, while GetOwner names the
        // copy. The two must not be mixed up.
        EXPECT_EQ(clone->GetSourceTextureID(), TextureOf(*source, i)->GetTextureID());
        EXPECT_EQ(clone->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
        // The inputs were copied unchanged, so separate generation must give the same bytes as the
        // source's latest upload.
        EXPECT_EQ(UploadsOf(*clone).back(), UploadsOf(*TextureOf(*source, i)).back());
    }
    EXPECT_EQ(copy->GetPendingGenerationCount(), 0);
    EXPECT_FALSE(system->IsProcessing());
}

// renderer.material of a procedural material is a procedural copy, made by
// the procedural clone, named and owned as every instantiated material is.
TEST_F(SubstanceTest, InstantiatingAProceduralMaterialClonesIt)
{
    ProceduralMaterial* source = MakeMaterial();
    source->SetName("Bricks");
    Finish();
    ProceduralMaterial* owner = MakeMaterial();
    // The owner is a different object from the source, so the call has to make a copy instead of
    // handing the source back. The dynamic_cast below fails if a plain material was made.
    Kovex::Material* instance = Kovex::Material::GetInstantiatedMaterial(source, *owner, 1);
    made.push_back(instance);
    ProceduralMaterial* copy = dynamic_cast<ProceduralMaterial*>(instance);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Bricks (Instance)");
    EXPECT_TRUE(copy->GetData().HasFlag(kProceduralInstance));
    // No generation has been requested for the copy, so it still shares the source's textures.
    EXPECT_EQ(copy->GetTextures(), source->GetTextures());
    // Passing the instance back with the same owner must return it as it is. Making another copy
    // here would pile up a new material on each access.
    EXPECT_EQ(Kovex::Material::GetInstantiatedMaterial(copy, *owner, 1), copy);
}

TEST_F(SubstanceTest, PvrtcOutputsDecodeCloseToTheRawOnes)
{
    MaterialOptions pvrtc;
    pvrtc.format = 0; // PVRTC4RGBA
    ProceduralMaterial* compressed = MakeMaterial(pvrtc, "Compressed");
    // The two materials differ in name and output format, so the RAW output can serve as the
    // reference for the compressed one.
    ProceduralMaterial* raw = MakeMaterial({}, "Raw");
    Finish();
    ASSERT_FALSE(compressed->GetData().HasFlag(kProceduralFailed));
    const ProceduralTexture& blocks = *TextureOf(*compressed, 0);
    const ProceduralTexture& texels = *TextureOf(*raw, 0);
    EXPECT_EQ(blocks.GetOutputInfo().textureFormat, kTexFormatPVRTC4RGBA);
    EXPECT_EQ(blocks.GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    const std::vector<std::vector<uint8_t>> compressedUploads = UploadsOf(blocks), rawUploads = UploadsOf(texels);
    ASSERT_FALSE(compressedUploads.empty());
    ASSERT_FALSE(rawUploads.empty());
    const int size = blocks.GetDataWidth();
    ASSERT_EQ(size, texels.GetDataWidth());
    const std::vector<uint8_t>& data = compressedUploads.back();
    // The block data must be as long as the full mip chain for this size and format. The decoder
    // below is given that length, so a short upload is caught here first.
    ASSERT_EQ(int64_t(data.size()), CalculateMipMapsSize(size, size, kTexFormatPVRTC4RGBA, blocks.CountMipmaps()));

    // Level 0 alone is decoded, at four bytes a texel. The upload starts with that level, and the
    // RAW upload does too, so both can be compared from index 0.
    std::vector<uint8_t> decoded(size_t(size) * size * 4);
    DecodePVRTCImage(false, size, size, data.data(), int64_t(data.size()), size, size, decoded.data());
    const std::vector<uint8_t>& expected = rawUploads.back();
    double total = 0;
    int worst = 0;
    for (size_t i = 0; i < decoded.size(); ++i)
    {
        const int difference = std::abs(int(decoded[i]) - int(expected[i]));
        total += difference;
        worst = std::max(worst, difference);
    }
    const double mean = total / double(decoded.size());
    std::printf("PVRTC against RAW, level 0 of %d x %d: mean difference %.2f, worst %d\n", size, size, mean, worst);
    // The mean runs over all the channel bytes and bounds the general drift. The worst difference
    // has a much wider limit because block compression can miss a single texel near a sharp edge
    // by far more than the average.
    EXPECT_LT(mean, 4.0);
    EXPECT_LT(worst, 96);
}
