// The renderers' animation bindings through the animation module: material
// slots, material properties written into the renderer's own sheet (and
// realtime GI for an emission colour), and a SpriteRenderer's sprite.
#include "Runtime/Animation/CurveBinding.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"

namespace
{
// Keeps the emissive colours handed to realtime GI in the order they arrive, so a test can count
// the calls and see which renderer and colour each one carried. The other overrides do nothing, as
// the emission test looks at no more of the interface than this.
class RecordingEnlighten final : public IEnlighten
{
public:
    bool SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color) override
    {
        calls.push_back({&renderer, color});
        return true;
    }
    bool MarkRendererAlbedoDirty(int32_t) override { return false; }
    void LoadSceneGI(int) override {}
    void LoadGIData(const char*) override {}
    void MarkAllAlbedoDirty() override {}
    struct Call
    {
        Renderer* renderer;
        ColorRGBAf color;
    };
    std::vector<Call> calls;
};

class RendererBindingTest : public RendererTest
{
protected:
    // Binds a curve of a binding type on the GameObject's own component of
    // that class, as a clip's binding would name it.
    int32_t Bind(Kovex::GameObject* gameObject, int classID, int32_t type, uint32_t attribute, bool pptr,
                 CurveBindingTarget& out)
    {
        // The class ID has to fit in 16 bits and the binding type in 8, since the casts cut off
        // anything higher. The pptr argument both marks the binding and picks the registry call,
        // so the two cannot disagree. The result is the class ID of the curve's values, such as
        // kClassMaterial or kFloatValueClassID, or kNotBound when the component does not suit the
        // type.
        GenericBinding binding;
        binding.classID = uint16_t(classID);
        binding.customType = uint8_t(type);
        binding.attribute = attribute;
        binding.isPPtrCurve = pptr ? 1 : 0;
        Transform* transform = dynamic_cast<Transform*>(gameObject->GetTransform());
        CurveBindingRegistry& registry = *GetCurveBindingRegistry();
        return pptr ? registry.BindObjectReferenceCurve(binding, transform, out)
                    : registry.BindFloatCurve(binding, transform, out);
    }
    // Gets the attribute from the property binding's own name parser, with flags 0 for a float
    // curve, so a test binds the same packed value that the parser produces. A refused name is
    // reported as a failure but does not stop the test.
    uint32_t PropertyAttribute(const char* name)
    {
        GenericBinding binding;
        EXPECT_TRUE(GetRendererMaterialPropertyBinding().BindAttributeName(name, 0, binding)) << name;
        return binding.attribute;
    }
    // A null property gives a material with no vector added; otherwise the value goes straight
    // into the material's shared data, where the property curves later read it.
    Kovex::Material* MakeMaterial(const char* property, const Vector4f& value)
    {
        auto* material = dynamic_cast<Kovex::Material*>(
            Object::Produce(kClassMaterial, 0, MemLabel::BaseObject, kCreateObjectDefault));
        // TearDown destroys from the back of the list, so an asset put at the front outlives the
        // GameObjects whose renderers refer to it.
        made.insert(made.begin(), material);
        if (property != nullptr)
            material->GetSharedMaterialData().properties.SetVector(Name(property), value, false);
        return material;
    }
    static FastPropertyName Name(const char* name) { return FastPropertyName(FastPropertyName::GetID(name)); }
};

TEST_F(RendererBindingTest, ClassInitialisationRegisteredTheBindingsWithTheAnimationModule)
{
    ASSERT_NE(GetIAnimation(), nullptr);
    CurveBindingRegistry& registry = *GetCurveBindingRegistry();
    // The registry is compared by address: it has to hold the very objects the getters return, not
    // equal copies.
    EXPECT_EQ(registry.GetCustomBinding(kRendererMaterialSlotBinding), &GetRendererMaterialSlotBinding());
    EXPECT_EQ(registry.GetCustomBinding(kRendererMaterialPropertyBinding), &GetRendererMaterialPropertyBinding());
    EXPECT_EQ(registry.GetCustomBinding(kSpriteRendererSpriteBinding), &GetSpriteRendererSpriteBinding());

    // Unregistering another object leaves the type alone.
    GetIAnimation()->UnregisterBinding(Renderer::kClassID, kRendererMaterialSlotBinding,
                                       const_cast<IAnimationBinding*>(&GetSpriteRendererSpriteBinding()));
    EXPECT_EQ(registry.GetCustomBinding(kRendererMaterialSlotBinding), &GetRendererMaterialSlotBinding());
    UnregisterRendererAnimationBindings();
    EXPECT_EQ(registry.GetCustomBinding(kRendererMaterialSlotBinding), nullptr);
    EXPECT_EQ(registry.GetCustomBinding(kRendererMaterialPropertyBinding), nullptr);
    // The registry is shared by the whole process, and the other tests here bind through it, so
    // the types have to be put back before this test ends.
    RegisterRendererAnimationBindings();
    EXPECT_EQ(registry.GetCustomBinding(kRendererMaterialPropertyBinding), &GetRendererMaterialPropertyBinding());
}

TEST_F(RendererBindingTest, AttributeNamesBindOnlyInTheirPatternAndCurveKind)
{
    // Expected attributes are this hash with the suffix packed above it. Bits 28 and 29 hold the
    // component index, bit 30 is set for the letters r, g, b, a and clear for x, y, z, w, and bit
    // 31 is set when no component is named. So ".b" adds 0x60000000 (index 2 plus the colour bit)
    // and ".w" adds 0x30000000.
    const uint32_t color = FastPropertyName::NameHash("_Color");
    struct Case
    {
        const IAnimationBinding* binding;
        const char* name;
        // In the table 1 asks for an object reference curve and 0 for a float curve. Slots and the
        // sprite bind only with 1, material properties only with 0.
        uint32_t flags;
        bool binds;
        uint32_t attribute;
    };
    const IAnimationBinding* slots = &GetRendererMaterialSlotBinding();
    const IAnimationBinding* properties = &GetRendererMaterialPropertyBinding();
    const IAnimationBinding* sprite = &GetSpriteRendererSpriteBinding();
    const Case cases[] = {
        {slots, "m_Materials.Array.data[2]", 1, true, 2},
        {slots, "m_Materials.Array.data[2]", 0, false, 0},
        {slots, "m_Materials.Array.data[17]", 1, true, 17},
        {slots, "m_Materials.Array.data[-1]", 1, false, 0},
        {slots, "m_Materials.Array.data[x]", 1, false, 0},
        {slots, "m_Materials.Array.data[]", 1, false, 0},
        {slots, "m_Materials.Array.data[3", 1, false, 0},
        {slots, "m_Materials.Array.size", 1, false, 0},
        {slots, "m_Materials.Array.data[99999999999]", 1, false, 0},
        {properties, "material._Color.r", 0, true, color | 0x40000000u},
        {properties, "material._Color.b", 0, true, color | (2u << 28) | 0x40000000u},
        {properties, "material._Color.x", 0, true, color},
        {properties, "material._Color.w", 0, true, color | (3u << 28)},
        {properties, "material._Color", 0, true, color | 0x80000000u},
        {properties, "material._Color", 1, false, 0},
        {properties, "material._Color.rgb", 0, false, 0},
        {properties, "material._Color.q", 0, false, 0},
        {properties, "material._Color.", 0, false, 0},
        {properties, "material..r", 0, false, 0},
        {properties, "materials._Color", 0, false, 0},
        {sprite, "m_Sprite", 1, true, 0},
        {sprite, "m_Sprite", 0, false, 0},
        {sprite, "m_Color.r", 0, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GenericBinding binding;
        // The marker value shows that a refused name leaves the caller's attribute as it was,
        // instead of writing a zero that would pass for slot 0.
        binding.attribute = 0xDEADu;
        EXPECT_EQ(c.binding->BindAttributeName(c.name, c.flags, binding), c.binds);
        EXPECT_EQ(binding.attribute, c.binds ? c.attribute : 0xDEADu);
    }
}

TEST_F(RendererBindingTest, MaterialSlotCurveSwapsOnlyExistingSlots)
{
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    // Two slots make index 1 valid and index 5 out of range, which is what the two curves below
    // differ in.
    renderer->SetMaterialCount(2);
    Kovex::Material* material = MakeMaterial(nullptr, Vector4f());

    CurveBindingTarget slot1;
    ASSERT_EQ(Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialSlotBinding, 1, true, slot1), kClassMaterial);
    SetCurveObjectReferenceValue(slot1, material->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialID(1), material->GetInstanceID());
    EXPECT_EQ(GetCurveObjectReferenceValue(slot1), material->GetInstanceID());

    CurveBindingTarget slot5;
    // Binding checks the component, not the slot number, so a curve for a missing slot still
    // binds; its writes are then dropped and its reads give 0.
    ASSERT_EQ(Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialSlotBinding, 5, true, slot5), kClassMaterial);
    SetCurveObjectReferenceValue(slot5, material->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialCount(), 2) << "the list never grows";
    EXPECT_EQ(GetCurveObjectReferenceValue(slot5), 0);

    // A clip naming a component that is no renderer does not bind.
    CurveBindingTarget onFilter;
    EXPECT_EQ(Bind(gameObject, MeshFilter::kClassID, kRendererMaterialSlotBinding, 0, true, onFilter), kNotBound);
    EXPECT_EQ(Bind(gameObject, MeshFilter::kClassID, kRendererMaterialPropertyBinding, 0, false, onFilter), kNotBound);
    // A refused bind leaves the target's kind at 0, so the target can be told apart from a bound
    // one.
    EXPECT_EQ(onFilter.kind, 0);
}

TEST_F(RendererBindingTest, PropertyCurvesWriteTheRendererSheetAndReadMaterialsInSlotOrder)
{
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    // The three slots are an empty one, a material lacking _Tint and one that has it, so the value
    // 0.3 can be found only by looking past the first two.
    Kovex::Material* without = MakeMaterial("_Other", Vector4f(9, 9, 9, 9));
    Kovex::Material* with = MakeMaterial("_Tint", Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
    renderer->SetMaterialCount(3);
    renderer->SetMaterial(0, 0);
    renderer->SetMaterial(without->GetInstanceID(), 1);
    renderer->SetMaterial(with->GetInstanceID(), 2);

    CurveBindingTarget tintB, tintA, plain, unknown;
    ASSERT_EQ(Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialPropertyBinding,
                   PropertyAttribute("material._Tint.b"), false, tintB),
              kFloatValueClassID);
    Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialPropertyBinding, PropertyAttribute("material._Tint.a"),
         false, tintA);
    Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialPropertyBinding, PropertyAttribute("material._Gloss"),
         false, plain);
    // The attribute is put together by hand from the hash and the bit for a whole property, so
    // that nothing here asks for an ID for the name.
    GenericBinding never;
    never.attribute = FastPropertyName::NameHash("_NeverRegisteredName") | 0x80000000u;
    Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialPropertyBinding, never.attribute, false, unknown);
    // For a property curve the target's pointer field carries a packed number, not an address. Bit
    // 31 is kept from the attribute, and the low 28 bits are all ones because the hash matched no
    // known name.
    EXPECT_EQ(uint32_t(reinterpret_cast<uintptr_t>(unknown.target)), 0x8FFFFFFFu) << "no name has that hash";

    // Empty and property-less slots are passed over.
    EXPECT_FLOAT_EQ(GetCurveFloatValue(tintB), 0.3f);
    EXPECT_FLOAT_EQ(GetCurveFloatValue(tintA), 0.4f);
    EXPECT_FLOAT_EQ(GetCurveFloatValue(plain), 0.0f);
    // Reading must not create the sheet; the first write does that.
    EXPECT_EQ(renderer->GetCustomProperties(), nullptr);

    SetCurveFloatValue(tintB, 0.75f);
    SetCurveFloatValue(plain, 0.5f);
    const ShaderPropertySheet* sheet = renderer->GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    // The difference between the end and the beginning of a kind is its number of properties. The
    // component curve made _Tint a vector, while the curve without a suffix made _Gloss a float.
    EXPECT_EQ(sheet->GetKindEnd(kShaderPropVector) - sheet->GetKindBegin(kShaderPropVector), 1);
    EXPECT_EQ(sheet->GetKindEnd(kShaderPropFloat) - sheet->GetKindBegin(kShaderPropFloat), 1);
    EXPECT_FLOAT_EQ(GetCurveFloatValue(tintB), 0.75f);
    // Once the sheet holds _Tint, reads come from there and no longer from the material. Only b
    // has been written, so a reads 0 and not the material's 0.4.
    EXPECT_FLOAT_EQ(GetCurveFloatValue(tintA), 0.0f) << "the sheet's vector starts from zero";
    EXPECT_FLOAT_EQ(GetCurveFloatValue(plain), 0.5f);
    EXPECT_FLOAT_EQ(with->GetVector(Name("_Tint")).z, 0.3f) << "the shared material is untouched";
}

TEST_F(RendererBindingTest, EmissionReachesRealtimeGIOnTheThirdComponentOfARealtimeLightmappedRenderer)
{
    RecordingEnlighten gi;
    SetIEnlighten(&gi);
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    CurveBindingTarget r, b;
    Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialPropertyBinding,
         PropertyAttribute("material._EmissionColor.r"), false, r);
    Bind(gameObject, MeshRenderer::kClassID, kRendererMaterialPropertyBinding,
         PropertyAttribute("material._EmissionColor.b"), false, b);

    // The second index is the realtime lightmap, and 0xFFFF means the renderer has none, so
    // neither write may reach GI, not even the one to b.
    renderer->SetLightmapIndices(kNoLightmap, 0xFFFF);
    SetCurveFloatValue(r, 0.5f);
    SetCurveFloatValue(b, 0.25f);
    EXPECT_TRUE(gi.calls.empty()) << "not in realtime GI";

    renderer->SetLightmapIndices(kNoLightmap, 3);
    // Writing r changes the stored colour but sends nothing. The write to b then sends the whole
    // colour once, which is why the single recorded call holds both r 0.75 and b 1.0.
    SetCurveFloatValue(r, 0.75f);
    EXPECT_TRUE(gi.calls.empty());
    SetCurveFloatValue(b, 1.0f);
    // The interface is taken away before gi goes out of scope, and ahead of the ASSERT that could
    // leave the test early. The write that follows also shows that a colour change without
    // realtime GI is accepted and not recorded.
    SetIEnlighten(nullptr);
    SetCurveFloatValue(b, 0.0f);
    ASSERT_EQ(gi.calls.size(), 1u);
    EXPECT_EQ(gi.calls[0].renderer, renderer);
    EXPECT_FLOAT_EQ(gi.calls[0].color.r, 0.75f);
    EXPECT_FLOAT_EQ(gi.calls[0].color.b, 1.0f);
}

TEST_F(RendererBindingTest, SpriteCurveSetsTheSpriteThroughTheRenderer)
{
    Kovex::GameObject* gameObject = MakeGameObject({"SpriteRenderer"});
    SpriteRenderer* renderer = Get<SpriteRenderer>(gameObject);
    Sprite* sprite = MakeSprite({{0, 0, 2, 1}});

    CurveBindingTarget target;
    ASSERT_EQ(Bind(gameObject, SpriteRenderer::kClassID, kSpriteRendererSpriteBinding, 0, true, target),
              Sprite::kClassID);
    SetCurveObjectReferenceValue(target, sprite->GetInstanceID());
    EXPECT_EQ(renderer->GetSpriteID(), sprite->GetInstanceID());
    EXPECT_EQ(GetCurveObjectReferenceValue(target), sprite->GetInstanceID());
    // Reading an object reference target as a float gives 0, not the instance ID turned into a
    // number.
    EXPECT_FLOAT_EQ(GetCurveFloatValue(target), 0.0f);

    // A renderer of another kind under the sprite type does not bind.
    Kovex::GameObject* meshObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    // The sprite binding wants a SpriteRenderer, so being some kind of Renderer is not enough.
    CurveBindingTarget onMesh;
    EXPECT_EQ(Bind(meshObject, MeshRenderer::kClassID, kSpriteRendererSpriteBinding, 0, true, onMesh), kNotBound);
}
} // namespace
