/*
 * Checks how a material merges its shader's declared properties with its own saved values, then
 * renders and serializes the result. Most cases build a material on one small shader text, change
 * it through setters and read it back through getters, the saved sheet or the shared runtime data.
 * The saved sheet is what is serialized; the runtime sheet is rebuilt from shader and saved values
 * when the material wakes. Objects made here go on a fixture list, so a test that destroys one
 * takes it off first. Later cases feed edited bytes or cut-down stored types to the reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Shaders/ShaderTags.h"
#include "tests/Runtime/Shaders/Runtime/ShaderRuntimeTestSupport.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

using Kovex::Material;

namespace
{
// Several tests depend on the details of this text: two floats (a Range counts as one), one colour
// and one texture; a source blend factor read from _SrcBlend, so that setting a float can change
// render state; and a keyword variant for the vertex program but none for the fragment program.
const char* const kLitText = R"(Shader "Test/Lit" {
Properties {
 _Color ("Color", Color) = (1, 0.5, 0.25, 1)
 _Glossiness ("Gloss", Range(0, 1)) = 0.5
 _SrcBlend ("Src", Float) = 1
 _MainTex ("Base", 2D) = "white" {}
}
SubShader {
 Tags { "Queue" = "AlphaTest" }
 Pass { Name "BASE" Blend [_SrcBlend] Zero
  Program "vp" { SubProgram { Keywords { "FANCY_ON" } "VS_FANCY" } SubProgram { "VS_PLAIN" } }
  Program "fp" { SubProgram { "FS_PLAIN" } } }
}
Fallback Off
})";

// Identifiers are handed out as names are first initialised, so the order of calls to this helper
// can decide how two names compare by identifier. The name-order test below relies on that.
FastPropertyName Property(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property;
}

}

class MaterialTest : public ShaderRuntimeTest
{
protected:
    Material* MakeMaterial()
    {
        Material* material = Material::CreateMaterial(*lit, 0);
        made.push_back(material);
        return material;
    }
    // Goes through the object factory instead of CreateMaterial, so the result has no shader
    // assigned. Tests use it as the target of a read or to choose the shader themselves.
    Material* MakeBlank()
    {
        Material* material =
            dynamic_cast<Material*>(Object::Produce(kClassMaterial, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(material);
        return material;
    }
    // The base set-up runs before Make is used. A failed assertion here keeps the test body from
    // running, so tests may use lit without checking it.
    void SetUp() override
    {
        ShaderRuntimeTest::SetUp();
        lit = Make(kLitText);
        ASSERT_TRUE(lit->IsSupported());
    }
    Shader* lit = nullptr;
};

TEST_F(MaterialTest, PropertiesComeFromTheShaderAndSettersReachTheRuntimeSheet)
{
    Material* material = MakeMaterial();
    EXPECT_STREQ(material->NamedObject::GetName(), "Test/Lit");
    EXPECT_FLOAT_EQ(material->GetFloat(Property("_Glossiness")), 0.5f);
    EXPECT_FLOAT_EQ(material->GetVector(Property("_Color")).y, 0.5f);
    // Scale is in x and y, offset in z and w, so an untouched texture reads (1, 1, 0, 0).
    EXPECT_EQ(material->GetTextureScaleAndOffset(Property("_MainTex")), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(material->GetTextureInstanceID(Property("_MainTex")), 0) << "declared, never set";
    // The slot has an entry in the saved sheet even though no texture was assigned to it.
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.count(Property("_MainTex")), 1u);

    material->SetFloat(Property("_Glossiness"), 0.25f);
    material->SetColor(Property("_Color"), ColorRGBAf(0, 1, 0, 1));
    // Index 2 is the blue channel: (0, 1, 0, 1) becomes (0, 1, 0.75, 1), and the other three
    // channels must stay as they were.
    material->SetColorIndexed(Property("_Color"), 2, 0.75f);
    material->SetTextureScaleAndOffset(Property("_MainTex"), Vector2f(2, 3), Vector2f(0.5f, 0));
    // Index 3 is the y offset, so (2, 3, 0.5, 0) becomes (2, 3, 0.5, 0.25).
    material->SetTextureScaleAndOffsetIndexed(Property("_MainTex"), 3, 0.25f);
    EXPECT_FLOAT_EQ(material->GetFloat(Property("_Glossiness")), 0.25f);
    EXPECT_EQ(material->GetVector(Property("_Color")), Vector4f(0, 1, 0.75f, 1));
    EXPECT_EQ(material->GetTextureScaleAndOffset(Property("_MainTex")), Vector4f(2, 3, 0.5f, 0.25f));
    // An indexed write must reach the saved sheet as well as the runtime one, or the change would
    // be lost at the next rebuild.
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Colors.at(Property("_Color")).b, 0.75f);

    // A name the shader does not declare reaches the runtime sheet only.
    material->SetFloat(Property("_Other"), 7);
    EXPECT_TRUE(material->HasProperty(Property("_Other")));
    EXPECT_FLOAT_EQ(material->GetFloat(Property("_Other")), 7);
    EXPECT_EQ(material->GetSavedProperties().m_Floats.count(Property("_Other")), 0u);
    // Waking rebuilds the runtime sheet from the declared properties and the saved values. _Other
    // is in neither and disappears, while _Glossiness comes back as the saved 0.25 and not the
    // shader's 0.5.
    material->AwakeAfterLoad(0);
    EXPECT_FALSE(material->HasProperty(Property("_Other")));
    EXPECT_FLOAT_EQ(material->GetFloat(Property("_Glossiness")), 0.25f) << "saved values survive a reload";

    // Missing properties read as defaults, without a message.
    EXPECT_EQ(material->GetVector(Property("_Nothing")), Vector4f(0, 0, 0, 0));
    EXPECT_EQ(material->GetTextureScaleAndOffset(Property("_Nothing")), Vector4f(1, 1, 0, 0));
}

TEST_F(MaterialTest, KeywordsQueueAndShaderChanges)
{
    Material* material = MakeMaterial();
    material->EnableKeyword("FANCY_ON");
    material->EnableKeyword("ALPHA_ON");
    // The keyword string is sorted by name, not by the order of enabling: FANCY_ON was enabled
    // first but is listed second.
    EXPECT_EQ(material->GetShaderKeywords(), "ALPHA_ON FANCY_ON");
    // Clears the stale mark first, so that the next check shows whether the repeated EnableKeyword
    // set it again.
    material->UpdateHashes();
    material->EnableKeyword("FANCY_ON");
    EXPECT_FALSE(material->GetSharedMaterialData().AreHashesStale()) << "enabling an enabled keyword changes nothing";
    material->DisableKeyword("ALPHA_ON");
    EXPECT_EQ(material->GetShaderKeywords(), "FANCY_ON");
    EXPECT_TRUE(material->GetSharedMaterialData().AreHashesStale());

    // The AlphaTest queue tag in the shader text gives 2450, as the material has no queue of its
    // own yet.
    EXPECT_EQ(material->GetActualRenderQueue(), 2450);
    material->SetShader(lit);
    // The shader's queue is changed behind the material's back to show that the material reads its
    // own copy. The value is put back below because lit is used again.
    lit->GetRuntimeShader()->queue = 1000;
    EXPECT_EQ(material->GetActualRenderQueue(), 2450) << "SetShader copied the queue of that moment";
    lit->GetRuntimeShader()->queue = 2450;

    // A null shader is replaced by the error shader, so GetShader still returns a usable object
    // and the pass count is that shader's single pass.
    material->SetShader(nullptr);
    EXPECT_EQ(material->GetShader(), Shader::GetErrorShader());
    EXPECT_EQ(material->GetPassCount(), 1);
    EXPECT_FLOAT_EQ(material->GetFloat(Property("_Glossiness")), 0.5f) << "the values stay";

    material->SetShader(lit);
    // Reset keeps the shader and the enabled keywords; the custom queue reads -1, the value a
    // material has when none was set.
    material->Reset();
    EXPECT_EQ(material->GetShaderInstanceID(), lit->GetInstanceID());
    EXPECT_EQ(material->GetShaderKeywords(), "FANCY_ON");
    EXPECT_EQ(material->GetCustomRenderQueue(), -1);
}

// A load may wake a material before the shader it names can be found: it
// is built from the error shader then, and from its own shader once that is
// there, with the values it was loaded with (saved ones win over defaults).
TEST_F(MaterialTest, AMaterialWokenBeforeItsShaderIsBuiltAgainWhenTheShaderArrives)
{
    // A shader of its own is used here because the test destroys it, and lit must outlive the test
    // body.
    Shader* first = Make(kLitText);
    // The ID is taken while the shader still exists; it is needed later to create the replacement
    // under the same number.
    const int32_t shaderID = first->GetInstanceID();
    Material* material = MakeBlank();
    material->SetShader(first);
    material->SetFloat(Property("_Glossiness"), 0.25f);
    // Taken off the list before it is destroyed, since the list would otherwise keep a dangling
    // pointer.
    made.erase(std::find(made.begin(), made.end(), first));
    DestroySingleObject(first);

    // The shader is gone by now. The material must keep the ID it refers to, although its runtime
    // data comes from the error shader; that kept ID is what lets it find the shader later.
    material->AwakeAfterLoad(3);
    EXPECT_EQ(material->GetShaderInstanceID(), shaderID);
    EXPECT_EQ(material->AcquireSharedMaterialData()->shader, Shader::GetErrorShader());
    // Gives back the reference taken by the acquire call inside the comparison above, whose result
    // was not stored.
    material->GetSharedMaterialData().Release(MemLabel::Material);
    EXPECT_FALSE(material->HasProperty(Property("_Color"))) << "the error shader declares none";

    // The shader is loaded under the instance ID the material holds.
    Shader* arrived =
        dynamic_cast<Shader*>(Object::Produce(kClassShader, shaderID, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(arrived, nullptr);
    made.push_back(arrived);
    arrived->SetScript(kLitText);
    // Nothing wakes the material again after SetScript, yet this read already sees the new
    // shader's default. _Color was never set on the material and so reads 0.5, while the saved
    // 0.25 wins over the default 0.5 for _Glossiness.
    EXPECT_FLOAT_EQ(material->GetVector(Property("_Color")).y, 0.5f) << "the shader's default";
    EXPECT_FLOAT_EQ(material->GetFloat(Property("_Glossiness")), 0.25f) << "the value it was loaded with";
    SharedMaterialData* data = material->AcquireSharedMaterialData();
    EXPECT_EQ(data->shader, arrived);
    data->Release(MemLabel::Material);

    // Built from its own shader, it is not built again on every access.
    material->SetFloat(Property("_Glossiness"), 0.75f);
    EXPECT_FLOAT_EQ(material->GetFloat(Property("_Glossiness")), 0.75f);
}

// Shared data is copied on write: a holder sees the values of the moment it acquired them, and the
// material moves on to data of its own.
TEST_F(MaterialTest, HeldDataKeepsItsValuesWhileTheMaterialChanges)
{
    Material* material = MakeMaterial();
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    // One reference belongs to the material and one to the holder. That second reference is what
    // forces the next write to make a copy.
    EXPECT_EQ(held->GetRefCount(), 2);
    const int32_t key = held->stateKey;

    // A float no render state reads leaves the key alone.
    material->SetFloat(Property("_Glossiness"), 0.125f);
    // The write moved the material to new data, so each side is left with one reference and the
    // held object is unchanged.
    EXPECT_NE(&material->GetSharedMaterialData(), held);
    EXPECT_EQ(material->GetSharedMaterialData().GetRefCount(), 1);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_FALSE(material->GetSharedMaterialData().AreHashesStale());
    // The offset points into a raw value buffer. Copying the bytes out with memcpy makes no
    // assumption about alignment or the buffer's element type.
    const int index = held->properties.FindFloatOffset(Property("_Glossiness"));
    float heldValue = 0;
    memcpy(&heldValue, held->properties.GetValueBuffer() + index, sizeof(float));
    EXPECT_FLOAT_EQ(heldValue, 0.5f);

    // One a blend state reads marks the key stale and a new one follows.
    material->SetFloat(Property("_SrcBlend"), 5);
    EXPECT_TRUE(material->GetSharedMaterialData().AreHashesStale());
    // The key is compared after this call because a write merely marks it stale; the new key is
    // computed here.
    material->UpdateHashes();
    EXPECT_NE(material->GetSharedMaterialData().stateKey, key);

    // The material goes; the holder's data stays valid.
    made.erase(std::find(made.begin(), made.end(), material));
    DestroySingleObject(material);
    EXPECT_EQ(held->shader, lit);
    // This is the last reference, since the material gave up its own at the first write above.
    held->Release(MemLabel::Material);

    // Without a shader of its own the material builds from the error shader.
    Material* blank = MakeBlank();
    SharedMaterialData* none = blank->AcquireSharedMaterialData();
    EXPECT_EQ(none->shader, Shader::GetErrorShader());
    EXPECT_EQ(none->GetRefCount(), 2);
    none->Release(MemLabel::Material);
}

TEST_F(MaterialTest, SetPassDrawsTheMaterialsVariantWithItsStatesAndRestoresTheContext)
{
    Material* material = MakeMaterial();
    ShaderPassContext& context = GetDefaultPassContext();
    // A keyword from outside the material is enabled first, so the comparison at the end can tell
    // a restored set from one that was simply emptied.
    context.keywords.Enable(ShaderKeywordMap::Create("OUTER_KEYWORD"));
    const ShaderKeywordSet before = context.keywords;

    // Old calls are dropped so that index 0 below is the first call made by this SetPass.
    device.ClearCalls();
    EXPECT_NE(material->SetPass(0, context, 0), nullptr);
    // FANCY_ON is off, so the keyword variant is passed over although the text lists it first.
    EXPECT_EQ(device.CallsNamed("SetShaders")[0], "SetShaders vs=VS_PLAIN fs=FS_PLAIN");
    // The source factor is the default 1 of _SrcBlend, and the destination 0 comes from the
    // literal Zero in the Blend command.
    EXPECT_EQ(device.CallsNamed("SetBlendState")[0], "SetBlendState src=1 dst=0 mask=15 op=0");

    material->EnableKeyword("FANCY_ON");
    material->SetFloat(Property("_SrcBlend"), 5);
    device.ClearCalls();
    material->SetPass(0, context, 0);
    // The vertex program switches to its keyword variant, while the fragment program has one
    // variant and keeps it.
    EXPECT_EQ(device.CallsNamed("SetShaders")[0], "SetShaders vs=VS_FANCY fs=FS_PLAIN");
    EXPECT_EQ(device.CallsNamed("SetBlendState")[0], "SetBlendState src=5 dst=0 mask=15 op=0");
    // The set must equal the snapshot: FANCY_ON must not leak into the context, and OUTER_KEYWORD
    // must still be enabled.
    EXPECT_EQ(context.keywords, before);
}

TEST_F(MaterialTest, AWriteThenReadGivesTheSameMaterialAndTheSameBytes)
{
    Material* material = MakeMaterial();
    material->SetFloat(Property("_Glossiness"), 0.75f);
    material->SetColor(Property("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // Written straight into the saved sheet, because SetFloat and its like put an undeclared name
    // in the runtime sheet alone.
    material->GetSavedProperties().m_Colors[Property("_Undeclared")] = ColorRGBAf(1, 2, 3, 4);
    material->EnableKeyword("FANCY_ON");
    material->SetCustomRenderQueue(3100);
    material->SetLightmapFlags(2);
    material->SetTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    const dynamic_array<uint8_t> bytes = WriteObjectStream(*material);

    Material* copy = MakeBlank();
    ReadObjectStream(*copy, bytes);
    // The read fills the saved values; waking then builds the runtime sheet that GetFloat and
    // HasProperty use.
    copy->AwakeAfterLoad(0);
    EXPECT_EQ(copy->GetShaderInstanceID(), lit->GetInstanceID());
    EXPECT_EQ(copy->GetShaderKeywords(), "FANCY_ON");
    EXPECT_EQ(copy->GetCustomRenderQueue(), 3100);
    EXPECT_EQ(copy->GetLightmapFlags(), 2u);
    EXPECT_EQ(copy->GetTags(), material->GetTags());
    EXPECT_FLOAT_EQ(copy->GetFloat(Property("_Glossiness")), 0.75f);
    EXPECT_FLOAT_EQ(copy->GetSavedProperties().m_Colors.at(Property("_Undeclared")).g, 2);
    EXPECT_FALSE(copy->HasProperty(Property("_Undeclared"))) << "kept and saved, never applied";
    // Compared after waking, so this also shows that building the runtime data adds nothing to the
    // saved values and loses nothing from them, including the undeclared colour.
    EXPECT_TRUE(SameBytes(WriteObjectStream(*copy), bytes));
}

TEST_F(MaterialTest, PropertiesAreWrittenInNameOrderWhateverTheirIdentifiers)
{
    // "_Zeta" gets its identifier before "_Alpha".
    Material* first = MakeBlank();
    first->GetSavedProperties().m_Floats[Property("_Zeta")] = 1;
    first->GetSavedProperties().m_Floats[Property("_Alpha")] = 2;
    Material* second = MakeBlank();
    second->GetSavedProperties().m_Floats[Property("_Alpha")] = 2;
    second->GetSavedProperties().m_Floats[Property("_Zeta")] = 1;
    const dynamic_array<uint8_t> bytes = WriteObjectStream(*first);
    EXPECT_TRUE(SameBytes(bytes, WriteObjectStream(*second)));
    // Built from a byte range and not a C string, so zero bytes in the stream do not cut the text
    // short before the names.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_LT(text.find("_Alpha"), text.find("_Zeta"));
}

TEST_F(MaterialTest, AnUnusedMaterialStoresEveryPropertyItsShaderDeclares)
{
    Material* material = MakeBlank();
    material->SetShader(lit);
    // Both sheets are emptied, so whatever the saved sheet holds afterwards was put there by the
    // write.
    material->ClearProperties();
    material->GetSavedProperties() = KovexPropertySheet();
    // The returned bytes are not needed. The call is made for its side effect of filling the saved
    // sheet from the shader's declarations.
    WriteObjectStream(*material);
    // The two are _Glossiness, declared as a Range, and _SrcBlend, declared as a Float.
    EXPECT_EQ(material->GetSavedProperties().m_Floats.size(), 2u);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.size(), 1u) << "texture companions are not colours";
    EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.size(), 1u);
}

TEST_F(MaterialTest, TagKeysThatDifferOnlyInCaseBecomeOneEntry)
{
    Material* material = MakeBlank();
    const dynamic_array<uint8_t> bytes = WriteObjectStream(*material);
    // Rewrite the tag map by hand: {"RENDERTYPE": "A", "RenderType": "B"}.
    dynamic_array<uint8_t> edited;
    Material* source = MakeBlank();
    source->SetTag(GetShaderTagID("TagCaseOne"), GetShaderTagID("A"));
    source->SetTag(GetShaderTagID("tagcasetwo"), GetShaderTagID("B"));
    edited = WriteObjectStream(*source);
    std::string text(edited.begin(), edited.end());
    const size_t at = text.find("tagcasetwo");
    ASSERT_NE(at, std::string::npos);
    // The new name has the same ten characters in length, so the stored string length and all that
    // follows stay valid. Upper-case T sorts before lower-case t, so TagCaseOne is read first with
    // A and tAGCASEONE second with B.
    text.replace(at, 10, "tAGCASEONE");
    edited.assign(text.begin(), text.end());
    Material* read = MakeBlank();
    ReadObjectStream(*read, edited);
    // Tag names are matched without regard to case, so both keys give one tag and the second read
    // overwrites the first.
    ASSERT_EQ(read->GetTags().size(), 1u);
    EXPECT_STREQ(GetShaderTagName(read->GetTags().begin()->second), "B") << "the key sorting later wins";
    EXPECT_FALSE(bytes.empty());
}

// Stored names are not trusted to be distinct: a name listed twice keeps the
// value listed first.
TEST_F(MaterialTest, ASavedNameListedTwiceKeepsItsFirstValue)
{
    Material* source = MakeBlank();
    source->GetSavedProperties().m_Floats[Property("_DupOne")] = 1;
    source->GetSavedProperties().m_Floats[Property("_DupTwo")] = 2;
    source->GetSavedProperties().m_Colors[Property("_DupOne")] = ColorRGBAf(1, 0, 0, 1);
    source->GetSavedProperties().m_Colors[Property("_DupTwo")] = ColorRGBAf(0, 1, 0, 1);
    const dynamic_array<uint8_t> bytes = WriteObjectStream(*source);
    std::string text(bytes.begin(), bytes.end());
    // Replaces the name in both the float and the colour map. Both names are seven characters,
    // which keeps the stored lengths right, and the loop ends because the new text does not
    // contain the old one.
    for (size_t at = text.find("_DupTwo"); at != std::string::npos; at = text.find("_DupTwo"))
        text.replace(at, 7, "_DupOne");
    dynamic_array<uint8_t> edited;
    edited.assign(text.begin(), text.end());
    Material* read = MakeBlank();
    ReadObjectStream(*read, edited);
    ASSERT_EQ(read->GetSavedProperties().m_Floats.size(), 1u);
    // _DupOne was written before _DupTwo, so its 1 comes first and the 2 is dropped. Tags follow
    // the opposite rule: there the later key wins.
    EXPECT_EQ(read->GetSavedProperties().m_Floats.at(Property("_DupOne")), 1);
    ASSERT_EQ(read->GetSavedProperties().m_Colors.size(), 1u);
    EXPECT_EQ(read->GetSavedProperties().m_Colors.at(Property("_DupOne")).r, 1);
}

namespace
{
// Takes the place of a property name in a stored tree. The type string and the field name have to
// match the real type's, as the reader pairs stored fields with its own by them.
struct StoredName
{
    EngineString name;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
    }
    // Compares the text, so the map is written in name order.
    bool operator<(const StoredName& other) const { return strcmp(name.c_str(), other.name.c_str()) < 0; }
};

// A stored sheet that holds only its floats.
struct StoredFloatsOnly
{
    std::map<StoredName, float> m_Floats;
    static const char* GetTypeString() { return "KovexPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Floats, "m_Floats");
    }
};

// Holds the saved properties and nothing else, so the queue, the tags and the other material
// fields are absent from the stored tree.
struct StoredMaterialFloatsOnly
{
    StoredFloatsOnly m_SavedProperties;
    static const char* GetTypeString() { return "Material"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
};
}

// A stored tree without one of the saved maps leaves the material's map as
// it was; the maps it holds replace the material's.
TEST_F(MaterialTest, ASafeReadReplacesOnlyTheSavedMapsTheStoredDataHolds)
{
    Material* material = MakeBlank();
    material->GetSavedProperties().m_Floats[Property("_Before")] = 5;
    material->GetSavedProperties().m_Colors[Property("_Kept")] = ColorRGBAf(0, 0, 1, 1);
    // Set before the read to show that tags do not follow the rule for saved maps: with no stored
    // tags the map ends up empty.
    material->SetTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    StoredMaterialFloatsOnly stored;
    stored.m_SavedProperties.m_Floats[StoredName{EngineString("_Stored")}] = 7;
    LoadStoredForm(*material, stored);
    EXPECT_EQ(material->GetCustomRenderQueue(), -1) << "absent from the stored tree";
    EXPECT_TRUE(material->GetTags().empty()) << "the tag map is rebuilt from what was read";
    const KovexPropertySheet& saved = material->GetSavedProperties();
    // The stored float map replaces the old one as a whole and is not merged with it, so _Before
    // is gone.
    ASSERT_EQ(saved.m_Floats.size(), 1u);
    EXPECT_EQ(saved.m_Floats.at(Property("_Stored")), 7);
    ASSERT_EQ(saved.m_Colors.size(), 1u);
    EXPECT_EQ(saved.m_Colors.at(Property("_Kept")).b, 1);
}

namespace
{
// Stored elements of an older shape: property names without their text
// (the ordinal only keeps them apart here), texture slots without their
// scale.
struct StoredNameless
{
    int ordinal = 0;
    static const char* GetTypeString() { return "FastPropertyName"; }
    template <class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
    // The ordinal is not stored, but without it the map would treat the two keys as equal and drop
    // one before anything is written.
    bool operator<(const StoredNameless& other) const { return ordinal < other.ordinal; }
};

// Stores the offset alone, leaving the reader to supply m_Scale.
struct StoredTexEnvWithoutScale
{
    Vector2f m_Offset;
    static const char* GetTypeString() { return "KovexTexEnv"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

// Texture keys keep their names and float keys do not, so the missing scale and the missing name
// are tested apart from each other.
struct StoredOlderSheet
{
    std::map<StoredName, StoredTexEnvWithoutScale> m_TexEnvs;
    std::map<StoredNameless, float> m_Floats;
    static const char* GetTypeString() { return "KovexPropertySheet"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_TexEnvs, "m_TexEnvs");
        transfer.Transfer(m_Floats, "m_Floats");
    }
};

struct StoredOlderMaterial
{
    StoredOlderSheet m_SavedProperties;
    static const char* GetTypeString() { return "Material"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
};
}

// Elements whose stored type lacks a field take it from the one record the
// read fills: a texture slot keeps the unit scale, and elements without a
// name keep the identifier "not set" (no empty name is made up for them), so
// they are one entry holding the first value.
TEST_F(MaterialTest, StoredElementsLackingAFieldTakeItFromTheElementRecord)
{
    StoredOlderMaterial stored;
    stored.m_SavedProperties.m_TexEnvs[StoredName{EngineString("_MainTex")}].m_Offset = Vector2f(0.25f, 0.5f);
    stored.m_SavedProperties.m_TexEnvs[StoredName{EngineString("_Detail")}].m_Offset = Vector2f(2, 3);
    // Ordinal 0 is written first, so 3 is the value that must survive and 4 the one dropped.
    stored.m_SavedProperties.m_Floats = {{StoredNameless{0}, 3.0f}, {StoredNameless{1}, 4.0f}};
    Material* material = MakeBlank();
    material->GetSavedProperties().m_Floats[Property("_Before")] = 5;
    LoadStoredForm(*material, stored);

    const KovexPropertySheet& saved = material->GetSavedProperties();
    ASSERT_EQ(saved.m_TexEnvs.size(), 2u);
    const KovexTexEnv& main = saved.m_TexEnvs.at(Property("_MainTex"));
    // Both slots must have the unit scale along with their own offsets, which shows that reusing
    // one record does not carry an offset from one element to the next.
    EXPECT_EQ(main.m_Scale, Vector2f(1, 1));
    EXPECT_EQ(main.m_Offset, Vector2f(0.25f, 0.5f));
    const KovexTexEnv& detail = saved.m_TexEnvs.at(Property("_Detail"));
    EXPECT_EQ(detail.m_Scale, Vector2f(1, 1));
    EXPECT_EQ(detail.m_Offset, Vector2f(2, 3));
    ASSERT_EQ(saved.m_Floats.size(), 1u);
    // The key equals a default-constructed name. _Before is gone too, because the stored float map
    // replaced the old one.
    EXPECT_EQ(saved.m_Floats.begin()->first, FastPropertyName());
    EXPECT_EQ(saved.m_Floats.begin()->second, 3);
}
