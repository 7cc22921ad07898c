// The rules a script meets when it builds meshes, sets material properties
// and makes textures through the engine assembly: sizes and indices the
// mesh refuses with their messages (the mesh kept as it was), the list
// count of SetUVs, property names turned into IDs on every call, the
// whole-level rectangles of the pixel calls, and the render texture's
// defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ScriptedPassCache.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "scripts/engine/Immediate.h"
#include "scripts/engine/Rendering.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// Gives each vertex its own position: vertex 257 is (1, 1, z). The z value marks the whole array,
// so a test can tell which of two arrays a mesh still holds.
ZarvikArray* Vectors(int count, float z = 0)
{
    ZarvikArray* array = zarvik_array_new(Vector3::zarvik_class, uintptr_t(count));
    for (int i = 0; i < count; ++i)
        zarvik::ArrayAt<Vector3>(array, i) = Vector3{float(i % 256), float(i / 256), z};
    return array;
}

// Builds the managed int array that the triangle setter takes, from a list written out in the
// test.
ZarvikArray* Ints(const std::vector<int32_t>& values)
{
    ZarvikArray* array = zarvik_array_new(zarvik::corlib().int32, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        zarvik::ArrayAt<int32_t>(array, int64_t(i)) = values[i];
    return array;
}
}

class ScriptMeshMaterialRulesTest : public ScriptRenderingTest
{
protected:
    // Allocates the managed object and then runs its constructor, the two steps of a script's new;
    // the native mesh is reached through the wrapper only after the constructor has run.
    Mesh* NewMesh()
    {
        Mesh* mesh = New<Mesh>();
        Mesh_ctor(mesh, nullptr);
        Keep(mesh);
        return mesh;
    }
    // The shader goes straight to the material's constructor, so it need not be findable by name.
    // The material reports itself under the shader's name, which is why messages below speak of
    // 'Test/RulesSolid'.
    Material* NewMaterial()
    {
        const ShaderAssetBuilder programs = BuildTestPrograms({{kSolidColourProgramES3, {"_Color"}, {}}});
        Shader* shader = static_cast<Shader*>(GetOrCreateScriptingWrapper(
            MakeShader(TestShaderText("Test/RulesSolid", "Geometry", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                                      TestPassText(0, nullptr, "")),
                       &programs)));
        Material* material = New<Material>();
        Material_ctor_shader(material, shader, nullptr);
        Keep(material);
        return material;
    }
};

// Tests both sides of the limit that is applied, 65535, which is not the 65000 named in the
// message.
TEST_F(ScriptMeshMaterialRulesTest, PositionsUpTo65535AreTakenAndOneMoreIsRefused)
{
    Mesh* mesh = NewMesh();
    LogCapture log;
    Mesh_set_vertices(mesh, Vectors(65535), nullptr);
    EXPECT_EQ(Mesh_get_vertexCount(mesh, nullptr), 65535);
    EXPECT_TRUE(log.Empty());
    // The refused array has z = 1 and the accepted one z = 0. Reading z back shows that the old
    // positions themselves survived, not merely their count.
    Mesh_set_vertices(mesh, Vectors(65536, 1), nullptr);
    EXPECT_EQ(log.CountExactly("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), 1u);
    EXPECT_EQ(Mesh_get_vertexCount(mesh, nullptr), 65535) << "the old positions stay";
    EXPECT_EQ(zarvik::ArrayAt<Vector3>(Mesh_get_vertices(mesh, nullptr), 0).z, 0.0f);
}

// A channel array must have as many entries as the mesh has vertices, so the positions are set
// first. Three normals for four vertices are refused, four are taken, and null takes the channel
// away.
TEST_F(ScriptMeshMaterialRulesTest, ChannelsOfAnotherLengthAreRefusedAndNullRemovesThem)
{
    Mesh* mesh = NewMesh();
    Mesh_set_vertices(mesh, Vectors(4), nullptr);
    LogCapture log;
    Mesh_set_normals(mesh, Vectors(3), nullptr);
    EXPECT_EQ(log.CountExactly("Mesh.normals is out of bounds. The supplied array needs to be the same size as the "
                               "Mesh.vertices array."),
              1u);
    Mesh_set_normals(mesh, Vectors(4, 1), nullptr);
    EXPECT_EQ(zarvik::ArrayAt<Vector3>(Mesh_get_normals(mesh, nullptr), 3).z, 1.0f);
    auto* native = static_cast<::Mesh*>(ScriptingWrapperGetCachedPtr(mesh));
    // Asks the native vertex data, because the question is whether the channel exists there at
    // all; the null assignment below must remove it, not fill it with zeros.
    EXPECT_TRUE(native->GetVertexData().HasChannel(kShaderChannelNormal));
    Mesh_set_normals(mesh, nullptr, nullptr);
    EXPECT_FALSE(native->GetVertexData().HasChannel(kShaderChannelNormal));
}

// Reading a channel a readable mesh lacks gives an empty array quietly; a
// mesh scripts may not read gives an empty array and names the channel.
TEST_F(ScriptMeshMaterialRulesTest, AbsentChannelsAndUnreadableMeshesComeBackEmpty)
{
    Mesh* mesh = NewMesh();
    Mesh_set_vertices(mesh, Vectors(4), nullptr);
    auto* native = static_cast<::Mesh*>(ScriptingWrapperGetCachedPtr(mesh));
    // The name appears in the message expected further down, once the mesh is made unreadable.
    native->SetName("Locked");
    // The getters share one signature, so a table of function pointers puts the same checks to
    // each channel.
    struct Getter
    {
        const char* channel;
        ZarvikArray* (*get)(Mesh*, const ZarvikMethod*);
    };
    const Getter absent[] = {{"normals", &Mesh_get_normals},
                             {"tangents", &Mesh_get_tangents},
                             {"uv", &Mesh_get_uv},
                             {"uv2", &Mesh_get_uv2},
                             {"colors", &Mesh_get_colors32}};
    // One capture serves both halves: it must still be empty after the absent channels, and only
    // then may the unreadable mesh add its message.
    LogCapture log;
    for (const Getter& getter : absent)
    {
        ZarvikArray* values = getter.get(mesh, nullptr);
        ASSERT_NE(values, nullptr) << getter.channel;
        EXPECT_EQ(zarvik_array_length(values), 0u) << getter.channel;
    }
    EXPECT_TRUE(log.Empty()) << "a readable mesh without those channels";
    // Shows that the empty array came from the missing channel: once normals are set, the same
    // getter returns four.
    Mesh_set_normals(mesh, Vectors(4, 1), nullptr);
    EXPECT_EQ(zarvik_array_length(Mesh_get_normals(mesh, nullptr)), 4u);

    // From here the positions exist but scripts may not read them. The getter still returns an
    // array of length 0 rather than null, so a script can loop over the result without a check.
    native->SetIsReadable(false);
    ZarvikArray* vertices = Mesh_get_vertices(mesh, nullptr);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(zarvik_array_length(vertices), 0u);
    EXPECT_EQ(log.CountExactly("Not allowed to access vertices on mesh 'Locked'"), 1u);
    native->SetIsReadable(true);
}

TEST_F(ScriptMeshMaterialRulesTest, TrianglesMustComeInThreesAndStayWithinTheVertices)
{
    Mesh* mesh = NewMesh();
    Mesh_set_vertices(mesh, Vectors(10), nullptr);
    // A valid triangle goes in first, so that there is something for the refused arrays to leave
    // untouched.
    Mesh_set_triangles(mesh, Ints({0, 1, 2}), nullptr);
    LogCapture log;
    // All five indices are below 10, so the count alone can be the reason for the refusal.
    Mesh_set_triangles(mesh, Ints({0, 1, 2, 3, 4}), nullptr);
    EXPECT_EQ(log.CountExactly("Failed setting triangles. The number of supplied triangle indices must be a multiple "
                               "of 3."),
              1u);
    // Here the count is right and index 10 is one too many, since ten vertices allow 0 to 9.
    Mesh_set_triangles(mesh, Ints({0, 1, 10}), nullptr);
    EXPECT_EQ(log.CountExactly("Failed setting triangles. Some indices are referencing out of bounds vertices. "
                               "IndexCount: 3, VertexCount: 10"),
              1u);
    ZarvikArray* kept = Mesh_get_triangles(mesh, nullptr);
    ASSERT_EQ(zarvik_array_length32(kept), 3);
    // The length of 3 rules out the five-index array, and the last element tells the first
    // triangle, ending in 2, from the refused one ending in 10.
    EXPECT_EQ(zarvik::ArrayAt<int32_t>(kept, 2), 2) << "the refused arrays left the first";
    // The mesh has no submesh 5. The call reports that and returns an empty array instead of
    // raising an exception.
    EXPECT_EQ(zarvik_array_length32(Mesh_GetIndices(mesh, 5, nullptr)), 0);
    EXPECT_EQ(log.CountExactly("Failed getting indices. Submesh index is out of bounds."), 1u);
    Mesh_Clear(mesh, nullptr);
    EXPECT_EQ(Mesh_get_vertexCount(mesh, nullptr), 0);
}

// A pass that needs soft vegetation is not applied while the quality level
// turns it off: SetPass answers false without a report.
TEST_F(ScriptMeshMaterialRulesTest, SetPassRefusesAPassTheQualityLevelCannotRun)
{
    // The shader has two passes that differ only in the tag, so the different answers of SetPass
    // can come from the requirement alone.
    const ShaderAssetBuilder programs = BuildTestPrograms({{kSolidColourProgramES3, {}, {}}});
    Shader* shader = static_cast<Shader*>(GetOrCreateScriptingWrapper(
        MakeShader(TestShaderText("Test/SoftOnly", "Geometry", "",
                                  TestPassText(0, nullptr, "  Tags { \"RequireOptions\" = \"SoftVegetation\" }\n") +
                                      TestPassText(0, nullptr, "")),
                   &programs)));
    Material* material = New<Material>();
    Material_ctor_shader(material, shader, nullptr);
    Keep(material);
    // The settings may not be loaded at all. That counts as soft vegetation being off, so the
    // assertion fails only if a loaded level has it on.
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    ASSERT_FALSE(quality != nullptr && quality->GetCurrent().softVegetation) << "the fixture's level has it off";
    LogCapture log;
    EXPECT_FALSE(Material_SetPass(material, 0, nullptr));
    // The second pass keeps index 1 although the first cannot run: a refused pass is not taken out
    // of the numbering.
    EXPECT_TRUE(Material_SetPass(material, 1, nullptr)) << "a pass without the requirement";
    EXPECT_TRUE(log.Empty());
}

// The pass a script set belongs to its shader's runtime objects: a shader
// that parses its text again (or is destroyed) drops it, and immediate-mode
// drawing afterwards goes on without the freed pass.
TEST_F(ScriptMeshMaterialRulesTest, ImmediateDrawingAfterTheShaderDroppedThePassUsesNoFreedPass)
{
    // SetPass leaves the applied pass in ScriptedPassCache, where later GL drawing finds it. The
    // test follows that entry through a re-parse of its own shader and then of a different one.
    const ShaderAssetBuilder programs = BuildTestPrograms({{kSolidColourProgramES3, {"_Color"}, {}}});
    const std::string text = TestShaderText("Test/Reparsed", "Geometry", "_Color (\"Colour\", Color) = (1, 1, 1, 1)\n",
                                            TestPassText(0, nullptr, ""));
    ::Shader* native = MakeShader(text.c_str(), &programs);
    Shader* shader = static_cast<Shader*>(GetOrCreateScriptingWrapper(native));
    Material* material = New<Material>();
    Material_ctor_shader(material, shader, nullptr);
    Keep(material);
    ASSERT_TRUE(Material_SetPass(material, 0, nullptr));
    ASSERT_NE(ScriptedPassCache::GetChannels(), nullptr);
    // The cache also records which shader the pass belongs to, and that is what separates the two
    // halves of this test.
    EXPECT_EQ(ScriptedPassCache::GetShaderInstanceID(), native->GetInstanceID());

    // Takes up whatever the re-parse reports; nothing is asserted about these messages.
    LogCapture log; // the re-parse finds no compiled programs left
    native->SetScript(text.c_str());
    EXPECT_EQ(ScriptedPassCache::GetChannels(), nullptr) << "the re-parse destroyed the pass";
    // With no pass in the cache the vertices have nothing to be drawn with. There is no pixel to
    // compare; the point is that the calls run through to the end.
    GL_Begin(nullptr, kGLQuads, nullptr);
    GL_Vertex(nullptr, Vector3{0, 0, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{0, 1, 0}, nullptr);
    GL_Vertex(nullptr, Vector3{1, 1, 0}, nullptr);
    GL_End(nullptr, nullptr);

    // A pass of another shader stays when this one drops its own.
    ASSERT_TRUE(Material_SetPass(NewMaterial(), 0, nullptr));
    // The cached pass now belongs to the shader made by NewMaterial, so parsing this one again
    // must not clear the entry.
    native->SetScript(text.c_str());
    EXPECT_NE(ScriptedPassCache::GetChannels(), nullptr);
}

TEST_F(ScriptMeshMaterialRulesTest, SetUVsUsesTheListsCountNotItsArraysLength)
{
    Mesh* mesh = NewMesh();
    Mesh_set_vertices(mesh, Vectors(3), nullptr);
    Vector2List* uvs = NewVector2List();
    for (int i = 0; i < 3; ++i)
        Vector2List_Add(uvs, Vector2{float(i), 0.5f});
    // Adding three items leaves a backing array of four. Had SetUVs gone by the array's length, it
    // would have passed four coordinates for three vertices, a size mismatch.
    ASSERT_EQ(zarvik_array_length32(uvs->_items), 4) << "room for a fourth";
    LogCapture log;
    Mesh_SetUVs(mesh, 0, uvs, nullptr);
    EXPECT_TRUE(log.Empty()) << "three coordinates for three vertices";
    ZarvikArray* read = Mesh_get_uv(mesh, nullptr);
    ASSERT_EQ(zarvik_array_length32(read), 3);
    EXPECT_EQ(zarvik::ArrayAt<Vector2>(read, 2).x, 2.0f);
    // A null list raises after its item array was asked for.
    EXPECT_EQ(
        ManagedExceptionRaisedBy([mesh] { Mesh_SetUVs(mesh, 0, nullptr, nullptr); }).rfind("NullReferenceException", 0),
        0u);
}

TEST_F(ScriptMeshMaterialRulesTest, ByNamePropertiesGoThroughTheirIDs)
{
    Material* material = NewMaterial();
    auto* native = static_cast<Kovex::Material*>(ScriptingWrapperGetCachedPtr(material));
    // The shader declares no _Count, yet the value is stored under the name's ID, and as a float:
    // the integer 3 reads back as 3.0.
    Material_SetInt(material, Text("_Count"), 3, nullptr);
    EXPECT_EQ(native->GetFloat(FastPropertyName(FastPropertyName::GetID("_Count"))), 3.0f);
    // Vectors and colours share storage, so x, y, z, w come back as r, g, b, a. The values above 1
    // also show that nothing is clamped on the way.
    Material_SetVector(material, Text("_Color"), Vector4{1, 2, 3, 4}, nullptr);
    const Color colour = Material_GetColor(material, Text("_Color"), nullptr);
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.a, 4.0f);
    EXPECT_EQ(Material_get_color(material, nullptr).g, 2.0f) << "the main colour is _Color";
    EXPECT_TRUE(Material_HasProperty(material, Text("_Color"), nullptr));
    EXPECT_FALSE(Material_HasProperty(material, Text("_Missing"), nullptr));
    // A name that no shader declares still has an ID, the same one native code gets, and asking
    // again gives the same number. Only HasProperty says whether the material has such a property.
    EXPECT_EQ(Shader_PropertyToID(nullptr, Text("_Missing"), nullptr), FastPropertyName::GetID("_Missing"));
    EXPECT_EQ(Shader_PropertyToID(nullptr, Text("_Missing"), nullptr),
              Shader_PropertyToID(nullptr, Text("_Missing"), nullptr));
    // No name is no property: not the empty name's ID.
    EXPECT_EQ(Shader_PropertyToID(nullptr, nullptr, nullptr), -1);
    EXPECT_NE(Shader_PropertyToID(nullptr, Text(""), nullptr), -1);
    LogCapture log;
    // An index below zero is refused by a report and a false result, like one that is too high,
    // not by an exception.
    EXPECT_FALSE(Material_SetPass(material, -1, nullptr));
    EXPECT_EQ(log.CountExactly("Trying to access pass -1, but material 'Test/RulesSolid' subshader (0) has only 1 "
                               "valid passes."),
              1u);
    // A null source is reported too, and the call returns without raising.
    Material_CopyPropertiesFromMaterial(material, nullptr, nullptr);
    EXPECT_EQ(log.CountExactly("Trying to copy properties from null material."), 1u);
    // An unknown name gives null, so callers have to test the result before they build a material
    // from it.
    EXPECT_EQ(Shader_Find(nullptr, Text("Test/NoSuchShader"), nullptr), nullptr);
}

// Scripts find shaders by name through the script mapper alone: a loaded
// shader it does not list stays unfound until it is entered, and a legacy
// name finds the shader listed under its current name.
TEST_F(ScriptMeshMaterialRulesTest, FindSeesOnlyTheShadersTheScriptMapperLists)
{
    // Each case asks twice for the same loaded shader, once before and once after Findable, so
    // that being listed is the only thing that changes between the two answers.
    const ShaderAssetBuilder programs = BuildTestPrograms({{kSolidColourProgramES3, {"_Color"}, {}}});
    struct Case
    {
        const char* declared;
        const char* asked;
    };
    for (const Case& c : {Case{"Test/Unlisted", "Test/Unlisted"}, Case{"Skybox/Cubemap", "RenderFX/Skybox Cubed"}})
    {
        ::Shader* native =
            MakeShader(TestShaderText(c.declared, "Geometry", "", TestPassText(0, nullptr, "")), &programs);
        EXPECT_EQ(Shader_Find(nullptr, Text(c.asked), nullptr), nullptr) << c.asked << ": loaded, not listed";
        Findable(native);
        Shader* found = Shader_Find(nullptr, Text(c.asked), nullptr);
        ASSERT_NE(found, nullptr) << c.asked;
        // The script object found must wrap this very shader, not another one of the same name.
        EXPECT_EQ(ScriptingWrapperGetCachedPtr(found), native) << c.asked;
    }
}

// Goes from size rules to access rules on one texture. The order matters: the pixel reads have to
// come before the texture is made unreadable.
TEST_F(ScriptMeshMaterialRulesTest, WholeLevelPixelCallsUseTheLevelsSizeAndPixelsNeedAReadableTexture)
{
    Texture2D* texture = New<Texture2D>();
    Texture2D_ctor(texture, 20, 6, nullptr);
    Keep(texture);
    // The constructor with only a width and a height chooses ARGB32 by itself.
    EXPECT_EQ(Texture2D_get_format(texture, nullptr), kTextureFormatARGB32);
    // Level 3 of 20 x 6: 20 >> 3 = 2, 6 >> 3 = 0 raised to 1.
    EXPECT_EQ(zarvik_array_length32(Texture2D_GetPixelsLevel(texture, 3, nullptr)), 2);
    // Level 0 is the full 20 x 6 = 120 pixels.
    EXPECT_EQ(zarvik_array_length32(Texture2D_GetPixels(texture, nullptr)), 120);
    // The size of this texture cannot be assigned through the base class property; the setter
    // raises instead of ignoring the value.
    EXPECT_EQ(ManagedExceptionRaisedBy([texture] { Texture_set_width(texture, 4, nullptr); }),
              std::string("Exception: ") + kTextureSizeMessage);
    auto* native = static_cast<::Texture2D*>(ScriptingWrapperGetCachedPtr(texture));
    native->SetName("Photo");
    native->SetIsReadable(false);
    EXPECT_EQ(ManagedExceptionRaisedBy([texture] { Texture2D_GetPixels32(texture, nullptr); }),
              "KovexException: Texture 'Photo' is not readable, the texture memory can not be accessed from "
              "scripts. You can make the texture readable in the Texture Import Settings.");
    // Finding the text at position 0 means that the message starts with it, so the rest of the
    // message is left open here.
    EXPECT_EQ(ManagedExceptionRaisedBy([texture] { Texture2D_EncodeToPNG(texture, nullptr); })
                  .rfind("KovexException: Texture 'Photo' is not readable", 0),
              0u);
}

TEST_F(ScriptMeshMaterialRulesTest, ARenderTextureOfTheThreeArgumentConstructorHasTheDefaultFormat)
{
    RenderTexture* texture = New<RenderTexture>();
    RenderTexture_ctor(texture, 32, 16, 24, nullptr);
    Keep(texture);
    auto* native = static_cast<::RenderTexture*>(ScriptingWrapperGetCachedPtr(texture));
    // The default colour format, which the engine resolves to the device's.
    EXPECT_EQ(native->GetColorFormat(), GetGfxDevice().GetDefaultRTFormat());
    // The texture's sRGB flag follows the colour space scripts see: on when that is 1, linear, and
    // off otherwise.
    EXPECT_EQ(native->GetSRGBReadWrite(), QualitySettings_get_activeColorSpace(nullptr, nullptr) == 1);
    // Width and height through the texture's virtual properties.
    EXPECT_EQ(Texture_get_width(texture, nullptr), 32);
    EXPECT_EQ(Texture_get_height(texture, nullptr), 16);
    // Read back through the base class's getter, so the new width is seen to reach the property
    // all textures share.
    RenderTexture_set_width(texture, 64, nullptr);
    EXPECT_EQ(Texture_get_width(texture, nullptr), 64);
}

// Follows the difference between the shared material and the renderer's own: reading
// sharedMaterial hands out what is assigned, while reading material may first replace it with a
// copy.
TEST_F(ScriptMeshMaterialRulesTest, TheFirstMaterialReadMakesTheRenderersOwnCopyAndTheSecondHandsOutTheSameOne)
{
    Material* shared = NewMaterial();
    Material_SetColor(shared, Text("_Color"), Color{1, 0, 0, 1}, nullptr);
    auto* renderer = static_cast<Renderer*>(
        GetOrCreateScriptingWrapper(Get<::MeshRenderer>(MakeGameObject({"MeshFilter", "MeshRenderer"}))));
    Renderer_set_sharedMaterial(renderer, shared, nullptr);
    EXPECT_EQ(Renderer_get_sharedMaterial(renderer, nullptr), shared);

    // This read has a side effect: it creates the copy and assigns it to the renderer, so from
    // here on sharedMaterial returns the copy as well.
    Material* own = Renderer_get_material(renderer, nullptr);
    Keep(own);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared) << "the first read copies";
    EXPECT_EQ(Renderer_get_material(renderer, nullptr), own) << "the second read hands out the same copy";
    EXPECT_EQ(Renderer_get_sharedMaterial(renderer, nullptr), own) << "the copy is now the renderer's material";

    // The copy starts with the shared one's values and changes alone.
    EXPECT_FLOAT_EQ(Material_GetColor(own, Text("_Color"), nullptr).r, 1.0f);
    // Turning the copy green must leave the shared material red, so both of its channels are
    // looked at again.
    Material_SetColor(own, Text("_Color"), Color{0, 1, 0, 1}, nullptr);
    EXPECT_FLOAT_EQ(Material_GetColor(shared, Text("_Color"), nullptr).r, 1.0f);
    EXPECT_FLOAT_EQ(Material_GetColor(shared, Text("_Color"), nullptr).g, 0.0f);

    // Giving the renderer the shared material again makes the next read copy anew.
    Renderer_set_sharedMaterial(renderer, shared, nullptr);
    // The renderer does not remember the earlier copy. After a new assignment the next read makes
    // another, different from both the shared material and the first copy.
    Material* again = Renderer_get_material(renderer, nullptr);
    Keep(again);
    EXPECT_NE(again, shared);
    EXPECT_NE(again, own);
}
}

namespace KovexEngine
{
// The scripts' colour space is the player settings' desired one, asked
// afresh on every read: linear only where the device renders linear. The
// engine's own colour-space state stays as the engine last set it.
TEST_F(ScriptMeshMaterialRulesTest, TheActiveColourSpaceIsThePlayerSettingsDesiredOne)
{
    // The player settings and the device capabilities are global, so both are remembered here and
    // put back at the end.
    PlayerSettings* kept = GetPlayerSettingsPtr();
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool keptLinear = caps.hasLinearRendering;
    // A separate settings object is registered as the global manager, so the test can change its
    // fields without touching the one that was there.
    auto* settings = static_cast<PlayerSettings*>(
        ::Object::Produce(PlayerSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    settings->Reset();
    SetGlobalManager(kPlayerSettings, settings);

    struct Case
    {
        int stored;
        bool deviceLinear;
        int expected;
    };
    // All four combinations: the answer is linear, 1, only if it is stored and the device can
    // render it. Stored 1 on a device without linear rendering gives 0.
    for (const Case& c : {Case{1, true, 1}, Case{1, false, 0}, Case{0, true, 0}, Case{0, false, 0}})
    {
        settings->m_ActiveColorSpace = c.stored;
        caps.hasLinearRendering = c.deviceLinear;
        EXPECT_EQ(QualitySettings_get_activeColorSpace(nullptr, nullptr), c.expected)
            << "stored " << c.stored << ", linear device " << c.deviceLinear;
    }

    // Brings the engine's cached colour space to 1 by asking through GetActiveColorSpace. The
    // stored value then drops to 0, so the script's answer and the cached state differ and can be
    // told apart.
    settings->m_ActiveColorSpace = 1;
    caps.hasLinearRendering = true;
    ASSERT_EQ(GetActiveColorSpace(), 1);
    settings->m_ActiveColorSpace = 0;
    EXPECT_EQ(QualitySettings_get_activeColorSpace(nullptr, nullptr), 0);
    EXPECT_EQ(GetCachedActiveColorSpace(), 1) << "a script's read is no change of the engine's colour space";

    // Without player settings the scripts read gamma, never an invalid space.
    SetGlobalManager(kPlayerSettings, nullptr);
    EXPECT_EQ(QualitySettings_get_activeColorSpace(nullptr, nullptr), 0);

    // The order counts: the kept manager and capability go back first, then GetActiveColorSpace
    // renews the cached state from them, and the temporary settings are destroyed only when they
    // are no longer the global manager.
    SetGlobalManager(kPlayerSettings, kept);
    caps.hasLinearRendering = keptLinear;
    GetActiveColorSpace();
    DestroySingleObject(settings);
}
}

namespace KovexEngine
{
// Adds a shader with two sub-shaders to the rules fixture: the first has level 300 and two passes,
// the second level 100 and one pass. The level limit thus decides both the active index and the
// number of passes.
class ScriptShaderLevelsTest : public ScriptMeshMaterialRulesTest
{
protected:
    void SetUp() override
    {
        ScriptMeshMaterialRulesTest::SetUp();
        // The limit applies to all shaders and outlasts a test, so it is read before the test body
        // can change it and restored in TearDown.
        keptLOD = ::Shader::GetGlobalMaximumLOD();
        const std::string pass = TestPassText(0, nullptr, "");
        // The inserted text closes the first SubShader and opens the second itself, and the ending
        // that TestShaderText adds closes the second. The braces look unbalanced here for that
        // reason.
        native = MakeShader(TestShaderText("Test/TwoLevels", "Geometry", "",
                                           " LOD 300\n" + pass + pass + "}\nSubShader {\n LOD 100\n" + pass),
                            &programs);
        material = New<Material>();
        Material_ctor_shader(material, static_cast<Shader*>(GetOrCreateScriptingWrapper(native)), nullptr);
        Keep(material);
    }
    void TearDown() override
    {
        ::Shader::SetGlobalMaximumLOD(keptLOD);
        ScriptMeshMaterialRulesTest::TearDown();
    }

    // A member, not a local of SetUp, so the builder handed to MakeShader by address exists as
    // long as the test object does.
    const ShaderAssetBuilder programs = BuildTestPrograms({{kSolidColourProgramES3, {}, {}}});
    int keptLOD = 0;
    ::Shader* native = nullptr;
    Material* material = nullptr;
};

// A script's level of detail makes every loaded shader choose its
// sub-shader again.
TEST_F(ScriptShaderLevelsTest, TheScriptsLevelOfDetailMakesLoadedShadersChooseTheirSubShaderAgain)
{
    ASSERT_EQ(native->GetActiveSubShaderIndex(), 0);
    // The first sub-shader whose level is not above the limit is chosen: 300 is above 200, 100 is
    // not, so index 1 becomes active in a shader that was already loaded.
    Shader_set_globalMaximumLOD(nullptr, 200, nullptr);
    EXPECT_EQ(::Shader::GetGlobalMaximumLOD(), 200);
    EXPECT_EQ(native->GetActiveSubShaderIndex(), 1) << "the level of 300 is above the script's 200";
    // Setting the same limit again must leave the choice as it is.
    Shader_set_globalMaximumLOD(nullptr, 200, nullptr);
    EXPECT_EQ(native->GetActiveSubShaderIndex(), 1);
    // A level equal to the limit still qualifies, so at 300 the first sub-shader is active again.
    Shader_set_globalMaximumLOD(nullptr, 300, nullptr);
    EXPECT_EQ(native->GetActiveSubShaderIndex(), 0);
}

// SetPass counts the passes of the sub-shader the shader chose.
TEST_F(ScriptShaderLevelsTest, SetPassCountsThePassesOfTheChosenSubShader)
{
    // The expected messages contain the material's name, so it is read from the native material
    // instead of being written out.
    const std::string name = static_cast<Kovex::Material*>(ScriptingWrapperGetCachedPtr(material))->GetName();
    ::Shader::SetGlobalMaximumLOD(200);
    ASSERT_EQ(native->GetActiveSubShaderIndex(), 1);
    LogCapture log;
    EXPECT_TRUE(Material_SetPass(material, 0, nullptr));
    EXPECT_FALSE(Material_SetPass(material, 1, nullptr)) << "the chosen sub-shader has one pass";
    // The number in brackets is 0 although sub-shader 1 is active here, so it does not tell which
    // one was chosen; the pass count does. Take also empties the capture, so the second comparison
    // sees only what follows.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Trying to access pass 1, but material '" + name +
                                                    "' subshader (0) has only 1 valid passes."}));

    ::Shader::SetGlobalMaximumLOD(300);
    ASSERT_EQ(native->GetActiveSubShaderIndex(), 0);
    // The same index 1 that was just refused is now valid, because the first sub-shader has two
    // passes; the first index out of range moves up to 2.
    EXPECT_TRUE(Material_SetPass(material, 1, nullptr));
    EXPECT_FALSE(Material_SetPass(material, 2, nullptr));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Trying to access pass 2, but material '" + name +
                                                    "' subshader (0) has only 2 valid passes."}));
}
}
