// The GUI's blit and blend materials: made over the built-in GUI shaders,
// hidden, kept, made again when destroyed, and handed to scripts.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/IMGUI/Module/GUIMaterials.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/PersistentObjectProvider.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
class GUIMaterials : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Scripts see the materials through the engine's Material class.
        static const bool defined = []
        {
            const TestEngineClasses& engine = GetTestEngineClasses();
            const bool made =
                zarvik::ClassDef<TestEngineObject>(engine.image, "KovexEngine", "Material", engine.object).done() !=
                nullptr;
            if (ScriptingManager* manager = GetScriptingManagerPtr())
                manager->RebuildClassIDToScriptingClass();
            return made;
        }();
        ASSERT_TRUE(defined);
        m_Provider = GetPersistentObjectProvider();
        SetPersistentObjectProvider(&GetStoredObjects());
        const std::string& path = GetBuiltinResourceManager().GetResourcePath();
        for (const char* name : {"Internal-GUITextureBlit.shader", "Internal-GUITextureClip.shader"})
            GetStoredObjects().AddStoredObject(
                path, GetBuiltinResourceLocalID(name, kClassShader), kClassShader,
                [name](Object& shader)
                {
                    static_cast<Shader&>(shader).SetScript(
                        (std::string("Shader \"Hidden/") + name + "\" { SubShader { Pass { } } }").c_str());
                });
        GetBuiltinResourceManager().InitializeResources();
    }
    void TearDown() override
    {
        for (Kovex::Material* material : {GetGUIBlitMaterial(), GetGUIClipMaterial()})
            if (material != nullptr)
                DestroySingleObject(material);
        GetBuiltinResourceManager().DestroyAllResources();
        SetPersistentObjectProvider(m_Provider);
    }
    PersistentObjectProvider* m_Provider = nullptr;
};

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
    for (const Case& c :
         {Case{&GetGUIBlitMaterial, "Internal-GUITextureBlit.shader", "KovexEngine.GUI::get_blitMaterial"},
          Case{&GetGUIClipMaterial, "Internal-GUITextureClip.shader", "KovexEngine.GUI::get_blendMaterial"}})
    {
        Kovex::Material* material = c.get();
        ASSERT_NE(material, nullptr) << c.shader;
        ASSERT_NE(material->GetShader(), nullptr) << c.shader;
        EXPECT_EQ(material->GetShader(), GetBuiltinResourceManager().GetResource(kClassShader, c.shader));
        EXPECT_EQ(material->GetHideFlags(), 61u) << c.shader;
        EXPECT_EQ(c.get(), material) << "kept";

        ZarvikObject* wrapper = CallGetter(c.scriptCall);
        ASSERT_NE(wrapper, nullptr) << c.scriptCall;
        EXPECT_EQ(ScriptingWrapperGetCachedPtr(wrapper), static_cast<Object*>(material)) << c.scriptCall;

        const int32_t first = material->GetInstanceID();
        DestroySingleObject(material);
        Kovex::Material* again = c.get();
        ASSERT_NE(again, nullptr) << c.shader;
        EXPECT_NE(again->GetInstanceID(), first) << "made again once destroyed";
    }
}
