/*
 * Exercises the Light component: the limits of its setters, the data it derives for rendering, its
 * place in the light manager and its stored form across versions. Settings live in a
 * SharedLightData block, which a light writes in place while it is the sole holder and replaces
 * with its own copy once someone else holds a reference. LightObject puts each light on a game
 * object and destroys it at the end of the scope, so the manager does not carry lights from one
 * test into the next. The storage tests write one light and read the bytes into another.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

TEST(Light, AChangeWhileAFrameHoldsTheDataLeavesItsSnapshot)
{
    LightObject object;
    Light& light = *object.light;
    light.SetColor(ColorRGBAf(1, 0, 0, 1));
    const SharedLightData* held = &light.GetSharedLightData();
    // A second reference, as a frame in flight would hold. It makes the block shared, so the next
    // setter has to move the light to a new one.
    held->AddRef();
    light.SetColor(ColorRGBAf(0, 1, 0, 1));
    EXPECT_NE(&light.GetSharedLightData(), held);
    EXPECT_EQ(held->m_Color, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(light.GetSharedLightData().m_Color, ColorRGBAf(0, 1, 0, 1));
    // The new block belongs to the light alone, which is why SetIntensity below can keep the same
    // address.
    EXPECT_EQ(light.GetSharedLightData().GetRefCount(), 1);
    // Unshared data is written in place.
    const SharedLightData* own = &light.GetSharedLightData();
    light.SetIntensity(2);
    EXPECT_EQ(&light.GetSharedLightData(), own);
    // Gives back the reference taken by AddRef; the light left this block long ago, so without
    // this call it would leak.
    held->Release(MemLabel::BaseObject);
}

TEST(Light, SettersAndConsistencyClampWhatIsOutOfRange)
{
    LightObject object(kLightSpot);
    Light& light = *object.light;
    const struct
    {
        // Only 1, 2 and 4 are kept as they are; other values, including 3 and those above 4, fall
        // back to 4.
        int stored;
        int expected;
    } lightmapping[] = {{0, 4}, {3, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {1, 1}, {2, 2}, {4, 4}};
    for (const auto& c : lightmapping)
    {
        light.SetLightmapping(c.stored);
        EXPECT_EQ(light.GetLightmapping(), c.expected) << c.stored;
    }
    const struct
    {
        // Spot angles are held between 1 and 179 degrees, which keeps the tangent of the half
        // angle finite and above zero.
        float stored, expected;
    } angles[] = {{0, 1}, {200, 179}, {45, 45}};
    for (const auto& c : angles)
    {
        light.SetSpotAngle(c.stored);
        EXPECT_EQ(light.GetSpotAngle(), c.expected) << c.stored;
    }
    const struct
    {
        // Types are clamped to 0 to 3, so 7 becomes 3 and is not rejected.
        int stored, expected;
    } types[] = {{-1, 0}, {7, 3}, {1, 1}};
    for (const auto& c : types)
    {
        light.SetType(c.stored);
        EXPECT_EQ(light.GetType(), c.expected) << c.stored;
    }
    // Intensity is limited to the range 0 to 8.
    light.SetIntensity(9);
    EXPECT_EQ(light.GetIntensity(), 8.0f);
    light.SetIntensity(-1);
    EXPECT_EQ(light.GetIntensity(), 0.0f);
    // Channels are clamped before conversion, and 0.5 x 255 = 127.5 rounds up to 128.
    EXPECT_EQ(ColorRGBAf(-0.2f, 0.5f, 1.0f, 1.7f).ToColorRGBA32(), ColorRGBA32(0, 128, 255, 255));
}

TEST(Light, DerivedDataFollowsTheSettings)
{
    LightObject object(kLightSpot, Vector3f(1, 2, 3));
    Light& light = *object.light;
    light.SetSpotAngle(90);
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    light.SetIntensity(1);
    // Taken after the last setter, because a setter can move the light to another block and leave
    // an older reference pointing at the previous one.
    const SharedLightData& data = light.GetSharedLightData();
    // Both factors use the half angle: for 90 degrees that is 45, whose cotangent is 1 and whose
    // secant is the square root of 2.
    EXPECT_NEAR(data.m_SpotCotangent, 1.0f, 1e-6f);
    EXPECT_NEAR(data.m_SpotSecant, 1.4142135f, 1e-6f);
    EXPECT_NEAR(data.m_LinearColor.r, 0.21404114f, 1e-6f);
    EXPECT_EQ(data.m_LinearColor.b, 1.0f);
    // w = 1 marks a position; a directional light stores a direction with w = 0 instead.
    EXPECT_EQ(data.m_ShaderData.positionOrDirection, Vector4f(1, 2, 3, 1));
    EXPECT_EQ(data.m_ShaderData.spotAngle, 90.0f);
    // Equal to 25 / 10^2, so it stands for a range of 10, which this test does not set itself.
    EXPECT_FLOAT_EQ(data.m_ShaderData.rangeFactor, 0.25f);
}

TEST(Light, OnlyEnabledLightsOnActiveObjectsAreInTheManagerInTheOrderAdded)
{
    LightObject first, second, inactive(kLightPoint, Vector3f(0, 0, 0), false);
    // Walks the live manager at each call, so the list shows the registration order at that
    // moment.
    auto names = []
    {
        std::vector<Light*> lights;
        for (Light& light : GetLightManager())
            lights.push_back(&light);
        return lights;
    };
    EXPECT_EQ(names(), (std::vector<Light*>{first.light, second.light}));
    first.light->SetEnabled(false);
    EXPECT_FALSE(first.light->IsInLightManager());
    first.light->SetEnabled(true);
    // Disabling removes the light and enabling appends it, so it does not get its old place back.
    EXPECT_EQ(names(), (std::vector<Light*>{second.light, first.light}));
    EXPECT_FALSE(inactive.light->IsInLightManager());
}

TEST(Light, MovingARegisteredLightMovesItsData)
{
    LightObject object(kLightDirectional);
    // A quarter turn about y: forward becomes +x.
    const Quaternionf rotation(0, 0.70710678f, 0, 0.70710678f);
    object.transform->SetPosition(Vector3f(4, 5, 6));
    object.transform->SetRotation(rotation);
    // Called by hand once position and rotation are both set; it carries the new transform into
    // the shared data and rebuilds the shader record. The rotation's 0.7071 values are the sine
    // and cosine of half the 90 degree turn.
    object.light->OnTransformChanged();
    const SharedLightData& data = object.light->GetSharedLightData();
    EXPECT_EQ(data.GetWorldPosition(), Vector3f(4, 5, 6));
    EXPECT_NEAR(data.GetForward().x, 1.0f, 1e-6f);
    EXPECT_NEAR(data.m_ShaderData.positionOrDirection.x, 1.0f, 1e-6f);
    EXPECT_EQ(data.m_ShaderData.positionOrDirection.w, 0.0f);
}

TEST(Light, StoredFormRoundTripsInItsFieldOrder)
{
    LightObject object(kLightSpot);
    Light& light = *object.light;
    // The values differ from one another, so a field that is lost or read in another's place shows
    // up below.
    light.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    light.SetIntensity(1.5f);
    light.SetRange(12);
    light.SetSpotAngle(40);
    light.SetCookieSize(7);
    light.SetCullingMask(0x00F0F0F0u);
    light.SetRenderMode(kLightRenderModeImportant);
    light.SetLightmapping(2);
    light.SetBounceIntensity(0.5f);
    ShadowSettings shadows;
    shadows.m_Type = 2;
    shadows.m_Bias = 0.3f;
    light.SetShadows(shadows);
    const dynamic_array<uint8_t> bytes = WriteStream(light);

    LightObject copy;
    // This read is given no type tree, so it depends on fields being read in exactly the order in
    // which they were written.
    ReadStream(*copy.light, bytes);
    Light& read = *copy.light;
    EXPECT_EQ(read.GetType(), kLightSpot);
    EXPECT_EQ(read.GetColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(read.GetIntensity(), 1.5f);
    EXPECT_EQ(read.GetRange(), 12.0f);
    EXPECT_EQ(read.GetSpotAngle(), 40.0f);
    EXPECT_EQ(read.GetCookieSize(), 7.0f);
    EXPECT_EQ(read.GetCullingMask(), 0x00F0F0F0u);
    EXPECT_EQ(read.GetRenderMode(), kLightRenderModeImportant);
    EXPECT_EQ(read.GetLightmapping(), 2);
    EXPECT_EQ(read.GetBounceIntensity(), 0.5f);
    EXPECT_EQ(read.GetShadows().m_Type, 2);
    EXPECT_EQ(read.GetShadows().m_Bias, 0.3f);
    // Writing the copy again must give the same bytes, which also covers fields without a check of
    // their own, such as the halo flag.
    EXPECT_EQ(ToVector(WriteStream(read)), ToVector(bytes));

    TypeTree tree;
    BuildTypeTree(light, tree);
    EXPECT_EQ(tree.Root().GetNode().version, 6);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); child; child = child.Next())
        names.push_back(child.Name());
    // The direct children of the root in stored order. Moving or renaming a field changes the file
    // format, so this list should change only together with the version and its upgrade.
    const std::vector<std::string> expected = {
        "m_GameObject", "m_Enabled",    "m_Type",        "m_Color",        "m_Intensity",      "m_Range",
        "m_SpotAngle",  "m_CookieSize", "m_Shadows",     "m_Cookie",       "m_DrawHalo",       "m_ActuallyLightmapped",
        "m_Flare",      "m_RenderMode", "m_CullingMask", "m_Lightmapping", "m_BounceIntensity"};
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(TypeTree::FindNodeByPath(tree.Root(), "m_Flare").Type(), "PPtr<Flare>");
    EXPECT_STREQ(TypeTree::FindNodeByPath(tree.Root(), "m_CullingMask").Type(), "BitField");
}

TEST(Light, OlderStoredVersionsAreUpgraded)
{
    LightObject source(kLightSpot);
    source.light->SetSpotAngle(30);
    source.light->SetCookieSize(5);
    const struct
    {
        int version;
        float storedIntensity;
        float expectedIntensity;
        float expectedCookieSize;
    } cases[] = {
        {6, 0.25f, 0.25f, 5}, // current: as stored
        {5, 0.5f, 1.0f, 5},   // intensities were stored halved
        {5, 0.25f, 0.5f, 5},
        {2, 0.25f, 0.5f, 60}, // no cookie size yet: twice the spot angle
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        source.light->SetIntensity(c.storedIntensity);
        TypeTree tree;
        BuildTypeTree(*source.light, tree);
        // The bytes keep the current layout; lowering the version in the tree is enough to make
        // SafeRead apply the upgrades. A cookie size of 5 is therefore present even in the version
        // 2 case, where 2 x 30 = 60 must replace it.
        tree.GetNode(tree.Root().GetIndex()).version = static_cast<int16_t>(c.version);
        const dynamic_array<uint8_t> bytes = WriteStream(*source.light);
        // A new target for each case, so no value read earlier can satisfy the checks.
        LightObject read;
        SafeRead(*read.light, tree, bytes);
        EXPECT_FLOAT_EQ(read.light->GetIntensity(), c.expectedIntensity);
        EXPECT_FLOAT_EQ(read.light->GetCookieSize(), c.expectedCookieSize);
    }
}
