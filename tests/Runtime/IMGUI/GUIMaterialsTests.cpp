// The GUI's blit, blend and clip-text materials: made over the built-in GUI
// shaders, hidden, kept, made again when destroyed, and (the first two)
// handed to scripts; making one makes the clip texture and sets it as the
// global "_GUIClipTexture"; the clip rectangle becomes the device's GUI clip
// matrix.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/IMGUI/Module/GUIMaterials.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PersistentObjectProvider.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Runs the GUI material getters against minimal built-in shaders served from a store of test
// objects, with a recording graphics device installed. SetUp installs the device and the object
// provider and stores the shaders before the resource manager is initialised; TearDown removes the
// materials, the clip texture and the resources, then puts the provider back. The materials, the
// clip texture, the global shader properties and the clip matrix are shared by the whole process,
// so the tests clear what an earlier round may have left before judging a new one.
class GUIMaterials : public ::testing::Test
{
protected:
    // The materials' script getters are reached through the runtime.
    static void SetUpTestSuite() { StartGUITestScripting(); }
    void SetUp() override
    {
        // Scripts see the materials through the engine's Material class.
        static const bool defined = []
        {
            const TestEngineClasses& engine = GetTestEngineClasses();
            const bool made =
                zarvik::ClassDef<TestEngineObject>(engine.image, "KovexEngine", "Material", engine.object).done() !=
                nullptr;
            // The map from class ids to script classes is rebuilt, so that it takes in the
            // Material class just defined.
            if (ScriptingManager* manager = GetScriptingManagerPtr())
                manager->RebuildClassIDToScriptingClass();
            return made;
        }();
        ASSERT_TRUE(defined);
        // The clip texture is a device texture.
        SetGfxDevice(&m_Device);
        // Kept so that TearDown can put the earlier provider back.
        m_Provider = GetPersistentObjectProvider();
        SetPersistentObjectProvider(&GetStoredObjects());
        const std::string& path = GetBuiltinResourceManager().GetResourcePath();
        // Each shader is stored under the resource path and the local id that belongs to its name,
        // the key by which a built-in resource is found. The text is a shader with one empty pass,
        // enough to make a material over it.
        for (const char* name :
             {"Internal-GUITextureBlit.shader", "Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"})
            GetStoredObjects().AddStoredObject(
                path, GetBuiltinResourceLocalID(name, kClassShader), kClassShader,
                [name](Object& shader)
                {
                    static_cast<Shader&>(shader).SetScript(
                        (std::string("Shader \"Hidden/") + name + "\" { SubShader { Pass { } } }").c_str());
                });
        // Runs after the provider is in place and the shaders are stored, as both are needed to
        // find them.
        GetBuiltinResourceManager().InitializeResources();
    }
    void TearDown() override
    {
        // A getter makes its material when there is none, so this loop may create one just to
        // destroy it. That can also make the clip texture, which is why the texture is destroyed
        // after the loop.
        for (Kovex::Material* material : {GetGUIBlitMaterial(), GetGUIClipMaterial(), GetGUIClipTextMaterial()})
            if (material != nullptr)
                DestroySingleObject(material);
        DestroyGUIClipTexture();
        // Done while the test's provider and device are still installed.
        GetBuiltinResourceManager().DestroyAllResources();
        SetPersistentObjectProvider(m_Provider);
        SetGfxDevice(nullptr);
    }
    PersistentObjectProvider* m_Provider = nullptr;
    RecordingGfxDevice m_Device;
};

// For static getters without parameters: the resolved body is called at once.
ZarvikObject* CallGetter(const char* name)
{
    return reinterpret_cast<ZarvikObject* (*)()>(zarvik_resolve_icall(name))();
}
} // namespace

TEST_F(GUIMaterials, BlitAndBlendMaterialsUseTheBuiltinGUIShaders)
{
    struct Case
    {
        Kovex::Material* (*get)();
        const char* shader;
        const char* scriptCall;
    };
    // The clip-text material has no script call, so its null entry skips the wrapper check.
    for (const Case& c :
         {Case{&GetGUIBlitMaterial, "Internal-GUITextureBlit.shader", "KovexEngine.GUI::get_blitMaterial"},
          Case{&GetGUIClipMaterial, "Internal-GUITextureClip.shader", "KovexEngine.GUI::get_blendMaterial"},
          Case{&GetGUIClipTextMaterial, "Internal-GUITextureClipText.shader", nullptr}})
    {
        Kovex::Material* material = c.get();
        ASSERT_NE(material, nullptr) << c.shader;
        ASSERT_NE(material->GetShader(), nullptr) << c.shader;
        EXPECT_EQ(material->GetShader(), GetBuiltinResourceManager().GetResource(kClassShader, c.shader));
        EXPECT_EQ(material->GetHideFlags(), 61u) << c.shader;
        EXPECT_EQ(c.get(), material) << "kept";

        if (c.scriptCall != nullptr)
        {
            ZarvikObject* wrapper = CallGetter(c.scriptCall);
            ASSERT_NE(wrapper, nullptr) << c.scriptCall;
            // The wrapper holds the native address as an Object pointer, so the material is
            // converted to that base before comparing.
            EXPECT_EQ(ScriptingWrapperGetCachedPtr(wrapper), static_cast<Object*>(material)) << c.scriptCall;
        }

        // The id is read before the material is destroyed. Comparing pointers afterwards would
        // prove little, as a new object may get the old address.
        const int32_t first = material->GetInstanceID();
        DestroySingleObject(material);
        Kovex::Material* again = c.get();
        ASSERT_NE(again, nullptr) << c.shader;
        EXPECT_NE(again->GetInstanceID(), first) << "made again once destroyed";
    }
}

// Whichever GUI material is made first makes the clip texture: 16 x 16, one
// alpha channel, named "KovexGUIClip", hidden, 255 inside and 0 on its
// one-pixel border, set as the global "_GUIClipTexture"; the others find it.
TEST_F(GUIMaterials, MakingAMaterialMakesTheClipTextureTheShadersSample)
{
    // Every round starts without a clip texture, so each getter in turn has to make it.
    for (Kovex::Material* (*get)() : {&GetGUIClipTextMaterial, &GetGUIClipMaterial, &GetGUIBlitMaterial})
    {
        DestroyGUIClipTexture();
        ShaderPropertySheet& globals = GetDefaultPassContext().properties;
        const FastPropertyName clipName(FastPropertyName::GetID("_GUIClipTexture"));
        // The global property outlives the texture. Clearing its record means that a match further
        // down comes from this round and not from an earlier one.
        if (const int offset = globals.FindTextureProperty(clipName); offset >= 0)
            globals.GetTextureRecordAt(offset).texture = TextureID();
        Kovex::Material* material = get();
        ASSERT_NE(material, nullptr);
        // Looked up again because the property may not have existed before the material was made.
        const int offset = globals.FindTextureProperty(clipName);
        ASSERT_GE(offset, 0) << "set as a global texture";
        // The texture exists by now, so this returns it and does not make a second one.
        Texture2D* clip = InitGUIClipTexture();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(globals.GetTextureRecordAt(offset).texture, clip->GetShaderTextureID());
        EXPECT_STREQ(clip->GetName(), "KovexGUIClip");
        EXPECT_EQ(clip->GetHideFlags(), 61u);
        EXPECT_EQ(clip->GetDataWidth(), 16);
        EXPECT_EQ(clip->GetDataHeight(), 16);
        EXPECT_EQ(clip->GetTextureFormat(), kTexFormatAlpha8);
        const uint8_t* pixels = clip->GetTextureData()->GetLevel(0, 0);
        ASSERT_NE(pixels, nullptr);
        int inside = 0, border = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Each texel is counted only if it has the value expected for its place, so one
                // wrong texel makes a total fall short.
                const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                (edge ? border : inside) += pixels[y * 16 + x] == (edge ? 0 : 255);
            }
        // 14 x 14 = 196 texels inside, which leaves 256 - 196 = 60 on the border.
        EXPECT_EQ(inside, 14 * 14);
        EXPECT_EQ(border, 16 * 16 - 14 * 14);
        EXPECT_EQ(InitGUIClipTexture(), clip) << "kept";
        DestroySingleObject(material);
    }
}

// The clip rectangle maps onto texels 1-14 of the clip texture through the
// device's GUI clip matrix, the one the shaders read as
// "_GUIClipTextureMatrix": u = sx x + (0.0625 - x0 sx), sx = 0.875 / width;
// v likewise; a rectangle without width or height scales by infinity.
TEST_F(GUIMaterials, TheClipRectangleBecomesTheDevicesGUIClipMatrix)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Rectf rect;
        float sx, tx, sy, ty;
    };
    // For the first rectangle sx = 0.875 / 40 = 0.021875 and tx = 0.0625 - 10 * 0.021875 =
    // -0.15625. Its left edge x = 10 then lands on 0.0625 and its right edge x = 50 on 0.9375, one
    // texel in from either side. The rectangle without width starts at x = 5 and not 0, because 0
    // times infinity is not a number and would match no expected value.
    const Case cases[] = {
        {Rectf(10, 20, 40, 80), 0.021875f, -0.15625f, 0.0109375f, -0.15625f},
        {Rectf(0, 0, 0.875f, 1.75f), 1.0f, 0.0625f, 0.5f, 0.0625f},
        {Rectf(-8, 4, 14, 7), 0.0625f, 0.5625f, 0.125f, -0.4375f},
        {Rectf(5, 6, 0, 10), inf, -inf, 0.0875f, -0.4625f},
    };
    // A reference to the live value, so each SetGUIClipRect below shows through it without another
    // lookup.
    Matrix4x4f& device = GetBuiltinShaderParamValues().matrices[FindBuiltinMatrixParam("_GUIClipTextureMatrix")];
    for (const Case& c : cases)
    {
        SetGUIClipRect(c.rect);
        // Column 3 holds the offset, and the scales are on the diagonal of the first two rows.
        EXPECT_FLOAT_EQ(device.Get(0, 0), c.sx) << c.rect.x;
        EXPECT_FLOAT_EQ(device.Get(0, 3), c.tx) << c.rect.x;
        EXPECT_FLOAT_EQ(device.Get(1, 1), c.sy) << c.rect.x;
        EXPECT_FLOAT_EQ(device.Get(1, 3), c.ty) << c.rect.x;
        EXPECT_EQ(device.Get(0, 1), 0.0f);
        EXPECT_EQ(device.Get(1, 0), 0.0f);
        // Both lower rows are (0, 0, 0, 1), so the third is not that of an identity matrix: the z
        // that comes out is the constant 1 for a point with w = 1.
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(device.Get(2, column), column == 3 ? 1.0f : 0.0f);
            EXPECT_EQ(device.Get(3, column), column == 3 ? 1.0f : 0.0f);
        }
    }
}
