/*
 * Checks that animation curves reach a light's properties by path. A path is hashed into a key,
 * the registry resolves that key from the light's transform to a target, and reads and writes
 * through the target end in the light's own getters and setters, with their clamping and
 * copy-on-write. The registry is global and has to exist before the light binding is created. The
 * last two tests cover creating the binding without a registry and binding a curve after the
 * binding is destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Animation/LightBinding/LightPropertyBinding.h"
#include "Runtime/Lighting/Light.h"
#include "tests/Runtime/Lighting/LightingTestEnvironment.h"

namespace
{
// The CRC32 of the path's characters without the terminating zero, computed here independently to
// compare with the binding's keys.
uint32_t Key(const char* path)
{
    return CRC32End(CRC32Update(CRC32Begin(), path, std::strlen(path)));
}

// The binding registered with a running registry for the test's length.
struct RegisteredLightBinding
{
    // The registry comes first: without one, CreateLightPropertyBinding makes no binding.
    RegisteredLightBinding()
    {
        CreateCurveBindingRegistry();
        CreateLightPropertyBinding();
    }
    // Only the light binding is removed. The registry stays, which is why the test that needs none
    // destroys it itself.
    ~RegisteredLightBinding() { DestroyLightPropertyBinding(); }
};

// The curve for path bound on the light's transform the way clips bind theirs.
CurveBindingTarget Bind(LightObject& object, const char* path, int32_t& valueClass)
{
    // BindAttributeName fills in the attribute key; the class and custom type set here lead the
    // registry to the light binding. A failed bind is reported through valueClass as kNotBound.
    GenericBinding binding;
    binding.classID = kClassLight;
    binding.customType = kLightBindingType;
    EXPECT_TRUE(GetLightPropertyBinding()->BindAttributeName(path, 0, binding)) << path;
    CurveBindingTarget target;
    valueClass = GetCurveBindingRegistry()->BindFloatCurve(binding, object.transform, target);
    return target;
}

CurveBindingTarget Bind(LightObject& object, const char* path)
{
    int32_t valueClass = 0;
    CurveBindingTarget target = Bind(object, path, valueClass);
    // A non-fatal check, because the ASSERT macros cannot be used in a function that returns a
    // value. The caller carries on with the target even after a failure.
    EXPECT_NE(valueClass, kNotBound) << path;
    return target;
}
}

TEST(LightAnimation, PathsBindToTheirKeysAndValueKinds)
{
    RegisteredLightBinding registered;
    const LightPropertyBinding& binding = *GetLightPropertyBinding();
    EXPECT_EQ(GetCurveBindingRegistry()->GetCustomBinding(kLightBindingType), &binding);

    GenericBinding generic;
    EXPECT_TRUE(binding.BindAttributeName("m_Color.g", 0, generic));
    EXPECT_EQ(generic.attribute, Key("m_Color.g"));
    EXPECT_EQ(generic.attribute, binding.GetKey(1));
    // A colour is bound one channel at a time, so the bare name is not a known path.
    EXPECT_FALSE(binding.BindAttributeName("m_Color", 0, generic));
    EXPECT_EQ(generic.attribute, Key("m_Color")) << "the key is kept even when unknown";
    EXPECT_FALSE(binding.BindAttributeName("m_Shadows.m_NearPlane", 0, generic));

    LightObject light(kLightSpot);
    int32_t valueClass = 0;
    Bind(light, "m_DrawHalo", valueClass);
    EXPECT_EQ(valueClass, kBoolValueClassID);
    Bind(light, "m_Shadows.m_NormalBias", valueClass);
    EXPECT_EQ(valueClass, kFloatValueClassID);

    GenericBinding reference;
    reference.classID = kClassLight;
    reference.customType = kLightBindingType;
    reference.attribute = Key("m_Range");
    // m_Range is a valid float key, so the refusal comes from the object-reference flag alone.
    // Clearing the flag and using an unknown key then tests the other cause by itself.
    reference.isPPtrCurve = 1;
    CurveBindingTarget target;
    EXPECT_EQ(binding.BindCurve(light.light, reference, target), kNotBound);
    reference.isPPtrCurve = 0;
    reference.attribute = Key("m_Color");
    EXPECT_EQ(binding.BindCurve(light.light, reference, target), kNotBound);
    EXPECT_EQ(binding.GetObjectReferenceValue(target), 0);
}

TEST(LightAnimation, AnimatedValuesGoThroughTheLightsSetters)
{
    RegisteredLightBinding registered;
    LightObject object(kLightSpot);
    Light& light = *object.light;
    light.SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    const SharedLightData* held = &light.GetSharedLightData();
    // The extra reference makes the data shared, so the next setter has to write to a copy instead
    // of changing what this holder sees.
    held->AddRef();

    const CurveBindingTarget green = Bind(object, "m_Color.g");
    EXPECT_FLOAT_EQ(GetCurveFloatValue(green), 0.2f);
    SetCurveFloatValue(green, 0.5f);
    EXPECT_EQ(light.GetColor(), ColorRGBAf(0.1f, 0.5f, 0.3f, 0.4f));
    EXPECT_EQ(held->m_Color, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f)) << "a frame's snapshot keeps its value";
    // Balances the AddRef. This may free the old data, so held is not used afterwards.
    held->Release(MemLabel::BaseObject);

    SetCurveFloatValue(Bind(object, "m_SpotAngle"), 200);
    EXPECT_EQ(light.GetSpotAngle(), 179.0f);
    const CurveBindingTarget range = Bind(object, "m_Range");
    SetCurveFloatValue(range, -3);
    EXPECT_EQ(light.GetRange(), 0.0f);
    // NaN fails every ordered comparison, so it counts as not above 0 just as -3 does.
    SetCurveFloatValue(range, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(light.GetRange(), 0.0f) << "a value not above 0 stores 0";
    SetCurveFloatValue(Bind(object, "m_Intensity"), 12);
    EXPECT_EQ(light.GetIntensity(), 8.0f);
    const CurveBindingTarget halo = Bind(object, "m_DrawHalo");
    EXPECT_EQ(GetCurveFloatValue(halo), 0.0f);
    // A bool is animated as a float: 0.3 turns the halo on, and it reads back as 1 rather than
    // 0.3.
    GetLightPropertyBinding()->SetFloatValue(halo, 0.3f);
    EXPECT_TRUE(light.GetDrawHalo());
    EXPECT_EQ(GetCurveFloatValue(halo), 1.0f);
    const CurveBindingTarget bias = Bind(object, "m_Shadows.m_Bias");
    SetCurveFloatValue(bias, 20);
    EXPECT_EQ(light.GetShadows().m_Bias, 20.0f) << "not clamped until the next consistency check";
    EXPECT_EQ(GetCurveFloatValue(bias), 20.0f);
    SetCurveFloatValue(Bind(object, "m_Shadows.m_Strength"), 0.25f);
    EXPECT_EQ(light.GetShadows().m_Strength, 0.25f);
    SetCurveFloatValue(Bind(object, "m_CookieSize"), 4);
    EXPECT_EQ(light.GetCookieSize(), 4.0f);
    // Alpha still has its first value, so writing green and the other properties left it alone.
    EXPECT_FLOAT_EQ(GetCurveFloatValue(Bind(object, "m_Color.a")), 0.4f);
}

TEST(LightAnimation, WithoutTheAnimationSystemNoBindingIsMade)
{
    // An earlier test may have left the registry behind. With it gone, the destroy call below also
    // runs with no binding to remove.
    DestroyCurveBindingRegistry();
    CreateLightPropertyBinding();
    EXPECT_EQ(GetLightPropertyBinding(), nullptr);
    DestroyLightPropertyBinding();
}

TEST(LightAnimation, ClassCleanUpTakesTheBindingOut)
{
    CreateCurveBindingRegistry();
    CreateLightPropertyBinding();
    ASSERT_NE(GetLightPropertyBinding(), nullptr);
    // The registry outlives the binding, so the binding has to take its own entry out or the
    // registry would keep a dangling pointer.
    DestroyLightPropertyBinding();
    EXPECT_EQ(GetLightPropertyBinding(), nullptr);
    EXPECT_EQ(GetCurveBindingRegistry()->GetCustomBinding(kLightBindingType), nullptr);

    LightObject object;
    GenericBinding binding;
    binding.classID = kClassLight;
    binding.customType = kLightBindingType;
    // The key is set by hand, as there is no binding left to compute it. It is a valid one, so the
    // missing binding is what makes the curve fail.
    binding.attribute = Key("m_Range");
    CurveBindingTarget target;
    EXPECT_EQ(GetCurveBindingRegistry()->BindFloatCurve(binding, object.transform, target), kNotBound);
}
