// Textures seen through shaders: a material rebuilt from its saved
// properties samples the texture it saved, and a partial clear draws the
// clear shader's pass for its flags at the far plane.
#include <gtest/gtest.h>

#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Shaders/Runtime/ShaderRuntimeTestSupport.h"

using Kovex::Material;

namespace
{
// SetUp stores the clear shader under this local id, at the built-in resource path.
constexpr int64_t kClearShaderLocalID = 68;

FastPropertyName Property(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property;
}

// Each pass names its vertex program after its own index while the fragment program stays the
// same, so the recorded SetShaders call reveals which pass was drawn.
std::string ClearShaderText(int passCount)
{
    std::string text = "Shader \"Hidden/InternalClear\" {\nSubShader {\n";
    for (int pass = 0; pass < passCount; ++pass)
        text += " Pass { Program \"vp\" { SubProgram { \"CLEAR_VS" + std::to_string(pass) +
                "\" } }\n  Program \"fp\" { SubProgram { \"CLEAR_FS\" } } }\n";
    return text + "}\n}\n";
}

// Logs immediate-mode vertices and colours as text that a test can compare. The fixed 1024x768
// target is what makes a 512x768 viewport a partial one.
class QuadDevice : public ShaderTestDevice
{
public:
    int GetCurrentTargetWidth() const override { return 1024; }
    int GetCurrentTargetHeight() const override { return 768; }
    void ImmediateVertex(float x, float y, float z) override { Record("vertex %g,%g,%g", x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { Record("color %g,%g,%g,%g", r, g, b, a); }
    void ImmediateBegin(int, const ChannelAssigns*) override {}
    void ImmediateEnd() override {}
};

class ShadedTextureTest : public ShaderRuntimeTest
{
protected:
    void SetUp() override
    {
        // Eight passes, 0 to 7, give each combination of three flag bits a pass of its own. The
        // object is stored before the base set-up runs, so it is already there for anything that
        // step loads.
        GetStoredObjects().AddStoredObject(
            GetBuiltinResourceManager().GetResourcePath(), kClearShaderLocalID, kClassShader,
            [](Object& object) { static_cast<Shader&>(object).SetScript(ClearShaderText(8).c_str()); });
        ShaderRuntimeTest::SetUp();
    }
};

TEST_F(ShadedTextureTest, AMaterialRebuiltFromSavedPropertiesBindsItsTexture)
{
    Shader* shader = Make(R"(Shader "Test/Textured" {
Properties { _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass { Program "vp" { SubProgram { "VS" } } Program "fp" { SubProgram { "FS" } } } }
})");
    ASSERT_TRUE(shader->IsSupported());
    auto* texture =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(8, 4, kTexFormatRGBA32, 0));
    Material* material = Material::CreateMaterial(*shader, 0);
    made.push_back(material);

    material->SetTexture(Property("_MainTex"), texture, texture->GetInstanceID());
    // The sheet is read after this call, which rebuilds it from the properties SetTexture saved.
    material->AwakeAfterLoad(0);
    const ShaderPropertySheet& sheet = material->GetSharedMaterialData().properties;
    const int offset = sheet.FindTextureProperty(Property("_MainTex"));
    // A negative offset means the sheet has no such property, so the test stops before indexing
    // with it.
    ASSERT_GE(offset, 0);
    // The sheet refers to the texture by its texture id, the material's saved entry by its
    // instance id; both must lead to the same texture.
    EXPECT_EQ(sheet.GetTextureRecordAt(offset).texture, texture->GetTextureID());
    EXPECT_EQ(material->GetTextureInstanceID(Property("_MainTex")), texture->GetInstanceID());
}

TEST_F(ShadedTextureTest, APartialClearDrawsThePassOfItsFlagsAtTheFarPlane)
{
    QuadDevice quad;
    SetGfxDevice(&quad);
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool anyViewport = caps.hasClearForAnyViewport;
    // Without this capability a clear of part of the target has to be drawn as a quad instead of
    // going to the device's Clear.
    caps.hasClearForAnyViewport = false;
    quad.SetViewport(RectInt{0, 0, 512, 768});
    // Drops what was recorded so far, so the checks below see just the calls made by the clear.
    quad.ClearCalls();
    const float color[4] = {0.5f, 0.25f, 0, 1};
    GraphicsHelper::Clear(6, color, 1.0f, 0, nullptr);
    const std::vector<std::string> shaders = quad.CallsNamed("SetShaders");
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_EQ(shaders[0], "SetShaders vs=CLEAR_VS6 fs=CLEAR_FS");
    EXPECT_TRUE(quad.CallsNamed("Clear").empty());
    const std::vector<std::string> vertices = quad.CallsNamed("vertex");
    const std::vector<std::string> expected = {"vertex 0,0,-100", "vertex 0,1,-100", "vertex 1,1,-100",
                                               "vertex 1,0,-100"};
    EXPECT_EQ(vertices, expected);
    EXPECT_EQ(quad.CallsNamed("color"), std::vector<std::string>{"color 0.5,0.25,0,1"});
    EXPECT_FALSE(quad.GetWireframe());
    caps.hasClearForAnyViewport = anyViewport;
    SetGfxDevice(&device);
}
}
