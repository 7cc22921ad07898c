// A first level written by the engine's data writer with a UI: an overlay
// canvas whose child carries a canvas renderer and an Image with stored
// colour. Booted by the player with the engine's and the UI's assemblies,
// the engine enables the image, which binds itself to its canvas renderer
// and canvas; the player loop's will-render step rebuilds it through the
// canvas update registry and its quad reaches the canvas's batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatch.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UIRegistration.h"
#include "Runtime/UI/UISystem.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/StringText.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Rendering.h"
#include "scripts/ui/GraphicComponents.h"
#include "scripts/ui/MeshEffectComponents.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/VertexHelperObject.h"
#include "tests/Runtime/Player/Loop/PlayerLoopTestSupport.h"

namespace KovexEngine::UI
{
namespace
{
// The writer makes the level's canvas classes before the player registers them.
const bool g_UIClassesProvided = (RegisterUIClasses(), true);

template <class T>
T* On(Kovex::GameObject& gameObject)
{
    return dynamic_cast<T*>(gameObject.QueryComponentExactClassID(T::kClassID));
}

::UI::RectTransform* RectOf(Kovex::GameObject& gameObject)
{
    return AsRectTransform(static_cast<::Transform*>(gameObject.GetTransform()));
}

class UICanvasSceneTest : public BootedPlayerTest
{
protected:
    virtual std::vector<std::string> ScriptAssemblies() const { return {"KovexEngine.dll", "KovexEngine.UI.dll"}; }
    void Describe(EngineDataDescription& description) override
    {
        static const bool registered = []
        {
            RegisterKovexEngineAssembly();
            RegisterUIAssembly();
            return true;
        }();
        (void)registered;
        if (!zarvik_is_initialized())
        {
            const char* argv[] = {""};
            ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
        }
        PublishObjectScripting();
        MonoManager* manager = GetMonoManagerPtr();
        if (manager == nullptr)
            manager = static_cast<MonoManager*>(
                ::Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
        std::vector<EngineString>& names = manager->GetAssemblyNames();
        names.clear();
        for (const std::string& name : ScriptAssemblies())
            names.push_back(EngineString(name.c_str()));
        manager->AwakeFromLoad(0);

        description.firstLevelGameObjects = 0;
        description.scriptAssemblies = ScriptAssemblies();
        EngineDataDescription::ScriptedObject canvas;
        canvas.name = "Canvas";
        canvas.components = {"RectTransform", "Canvas"};
        canvas.componentFields = [](Kovex::GameObject& gameObject)
        { On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kScreenSpaceOverlay); };
        EngineDataDescription::ScriptedObject picture;
        picture.name = "Picture";
        picture.parent = "Canvas";
        picture.components = {"RectTransform", "CanvasRenderer"};
        picture.nameSpace = "KovexEngine.UI";
        picture.className = "Image";
        picture.assembly = "KovexEngine.UI.dll";
        // 40 x 20, its centre 30 units right of the canvas's centre.
        picture.componentFields = [](Kovex::GameObject& gameObject)
        {
            ::UI::RectTransform* rect = RectOf(gameObject);
            rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
            rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
            rect->SetSizeDelta(Vector2f(40, 20));
            rect->SetAnchoredPosition(Vector2f(30, 0));
        };
        picture.storedFields = [](::MonoBehaviour& behaviour) {
            reinterpret_cast<ImageObject*>(behaviour.GetInstance())->m_Color = {0, 1, 0, 1};
        };
        // Two more images, one with a shadow and one with an outline beside
        // it: the effects are the images' mesh modifiers.
        auto image = [&](const char* name, float x)
        {
            EngineDataDescription::ScriptedObject entry = picture;
            entry.name = name;
            entry.componentFields = [x](Kovex::GameObject& gameObject)
            {
                ::UI::RectTransform* rect = RectOf(gameObject);
                rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
                rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
                rect->SetSizeDelta(Vector2f(40, 20));
                rect->SetAnchoredPosition(Vector2f(x, 0));
            };
            return entry;
        };
        auto effect = [](const char* name, const char* className)
        {
            EngineDataDescription::ScriptedObject entry;
            entry.name = name;
            entry.parent = "Canvas";
            entry.nameSpace = "KovexEngine.UI";
            entry.className = className;
            entry.assembly = "KovexEngine.UI.dll";
            return entry;
        };
        description.firstLevelScripts = {canvas,
                                         picture,
                                         image("Shadowed", -60),
                                         effect("Shadowed", "Shadow"),
                                         image("Outlined", 90),
                                         effect("Outlined", "Outline")};
    }

    Kovex::GameObject* Named(const char* name)
    {
        dynamic_array<::Object*> found(MemLabel::DynamicArray);
        ::Object::FindObjectsOfType(kClassGameObject, found);
        for (::Object* object : found)
            if (std::string(static_cast<Kovex::GameObject*>(object)->GetName()) == name)
                return static_cast<Kovex::GameObject*>(object);
        return nullptr;
    }
    ImageObject* LoadedImage(const char* name = "Picture")
    {
        Kovex::GameObject* picture = Named(name);
        ::MonoBehaviour* behaviour = picture != nullptr ? On<::MonoBehaviour>(*picture) : nullptr;
        return behaviour != nullptr ? reinterpret_cast<ImageObject*>(behaviour->GetInstance()) : nullptr;
    }
    // The named images draw with a material of the test's, marked dirty.
    bool UseTestMaterial(std::initializer_list<const char*> names)
    {
        m_Shader =
            dynamic_cast<::Shader*>(::Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
        if (m_Shader == nullptr)
            return false;
        m_Shader->SetScript(
            "Shader \"UI/Test\" {\nSubShader {\n Tags { \"Queue\" = \"Transparent\" }\n Pass {\n }\n}\n}\n");
        m_Material = Kovex::Material::CreateMaterial(*m_Shader, 0);
        auto* material = reinterpret_cast<Material*>(GetOrCreateScriptingWrapper(m_Material));
        if (!Alive(material))
            return false;
        for (const char* name : names)
        {
            LoadedImage(name)->m_Material = material;
            GraphicOf(LoadedImage(name))->SetMaterialDirty();
        }
        return true;
    }
    void ReleaseTestMaterial(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            LoadedImage(name)->m_Material = nullptr;
        DestroySingleObject(m_Material);
        DestroySingleObject(m_Shader);
    }
    // The player loop's UI steps, up to the canvas's batches.
    void DrawTheCanvas(::UI::Canvas& canvas)
    {
        CallPlayerLoopHook(kUIBatchUpdateHook);
        CallPlayerLoopHook(kUIBatchSyncHook);
        CallPlayerLoopHook(kUIWillRenderCanvasesHook);
        ::UI::CanvasBatchBuilder::Wait(canvas.GetBatchData());
    }
    ::Shader* m_Shader = nullptr;
    Kovex::Material* m_Material = nullptr;
    // The vertex count the object's canvas renderer handed the canvas.
    size_t VerticesOnTheCanvas(::UI::Canvas& canvas, const char* name)
    {
        auto* renderer = On<::UI::CanvasRenderer>(*Named(name));
        if (renderer == nullptr || renderer->GetMainSlot().recordIndex == -1)
            return 0;
        return canvas.GetRenderData().records[size_t(renderer->GetMainSlot().recordIndex)].subMeshes[0].vertexCount;
    }
};

TEST_F(UICanvasSceneTest, TheLoadedImageBindsToItsCanvasAndReachesTheBatches)
{
    Kovex::GameObject* canvasObject = Named("Canvas");
    ASSERT_NE(canvasObject, nullptr);
    ::UI::Canvas* canvas = On<::UI::Canvas>(*canvasObject);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetRenderMode(), ::UI::kScreenSpaceOverlay);
    ImageObject* image = LoadedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_Color.g, 1.0f) << "the stored colour";

    Graphic* graphic = GraphicOf(image);
    ASSERT_NE(graphic, nullptr) << "bound when the level's image was enabled";
    EXPECT_TRUE(graphic->host.canvas.alive);
    EXPECT_EQ(graphic->host.canvas.canvas, GetOrCreateScriptingWrapper(canvas));
    EXPECT_EQ(graphic->host.rect.width, 40.0f);
    EXPECT_EQ(graphic->host.transformDepth, 1);

    // The built-in resources hold no UI material: the image draws with one
    // of the test's.
    ASSERT_TRUE(UseTestMaterial({"Picture", "Shadowed", "Outlined"}));
    DrawTheCanvas(*canvas);
    EXPECT_FALSE(graphic->verticesDirty()) << "rebuilt by the will-render step";
    auto* renderer = On<::UI::CanvasRenderer>(*Named("Picture"));
    ASSERT_NE(renderer->GetMainSlot().recordIndex, -1);
    const ::UI::CanvasElementRecord& record =
        canvas->GetRenderData().records[size_t(renderer->GetMainSlot().recordIndex)];
    EXPECT_EQ(record.subMeshes[0].vertexCount, 4u);
    // A quad's six stream vertices: a shadow adds a copy of each (12), an
    // outline four copies (30).
    EXPECT_EQ(VerticesOnTheCanvas(*canvas, "Shadowed"), 12u);
    EXPECT_EQ(VerticesOnTheCanvas(*canvas, "Outlined"), 30u);
    EXPECT_FLOAT_EQ(record.canvasBounds.min.x, 10.0f);
    EXPECT_FLOAT_EQ(record.canvasBounds.max.x, 50.0f);
    ASSERT_EQ(canvas->GetBatchData().usedBatches, 1);

    // One batch of the three: 4 + 12 + 30 vertices, 6 + 12 + 30 indices.
    const ::UI::CanvasBatchData& batches = canvas->GetBatchData();
    EXPECT_EQ(batches.batches[0].range.vertexCount, 46u);
    EXPECT_EQ(batches.batches[0].range.indexCount, 48u);

    // The canvas's buffers go back to the device that made them.
    canvas->ReleaseGraphics();
    ReleaseTestMaterial({"Picture", "Shadowed", "Outlined"});
}

// An image with an alpha hit threshold refuses a pointer over its sprite's
// transparent pixels: a 4 by 1 sprite, clear on its left half, opaque on
// its right half, stretched over the 40 by 20 picture. The engine's image is among
// the filters its own raycast walk asks.
TEST_F(UICanvasSceneTest, AnImagesAlphaThresholdRefusesPointsOverTransparentPixels)
{
    ImageObject* image = LoadedImage();
    ASSERT_NE(image, nullptr);
    Graphic* graphic = GraphicOf(image);
    ASSERT_NE(graphic, nullptr);
    auto* texture = dynamic_cast<::Texture2D*>(
        ::Object::Produce(::Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_TRUE(texture->InitTexture(4, 1, kTexFormatRGBA32, 0));
    const ColorRGBAf clear(1, 1, 1, 0), opaque(1, 1, 1, 1);
    const ColorRGBAf texels[4] = {clear, clear, opaque, opaque};
    texture->SetPixels(0, 0, 4, 1, 4, texels, 0, 0);
    texture->Apply(false, false);
    auto* sprite =
        dynamic_cast<::Sprite*>(::Object::Produce(::Sprite::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    const Rectf whole(0, 0, 4, 1);
    sprite->SetRect(whole);
    sprite->GetRenderData().texture = PPtr<::Texture2D>(texture);
    sprite->GetRenderData().textureRect = whole;
    image->m_Sprite = reinterpret_cast<Object*>(GetOrCreateScriptingWrapper(sprite));

    // Screen points a quarter and three quarters across (an overlay
    // canvas's world space is the screen's).
    ::UI::RectTransform* rect = RectOf(*Named("Picture"));
    const Vector3f left = rect->TransformPoint(Vector3f(-10, 0, 0));
    const Vector3f right = rect->TransformPoint(Vector3f(10, 0, 0));
    struct Case
    {
        float threshold;
        bool leftHits, rightHits;
    };
    for (const Case& c : {Case{1.0f, true, true}, Case{0.5f, false, true}, Case{0.0f, true, true}})
    {
        Image_set_alphaHitThreshold(image, c.threshold, nullptr);
        EXPECT_EQ(Image_get_alphaHitThreshold(image, nullptr), c.threshold);
        EXPECT_EQ(graphic->Raycast({left.x, left.y}, nullptr), c.leftHits) << "threshold " << c.threshold;
        EXPECT_EQ(graphic->Raycast({right.x, right.y}, nullptr), c.rightHits) << "threshold " << c.threshold;
    }
    Image_set_alphaHitThreshold(image, 1.0f, nullptr);
    image->m_Sprite = nullptr;
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
}
// A script's call of a member found by name on the object's class; the
// exception it raised, or null.
ZarvikException* CallByName(void* target, const char* name, uint32_t params, std::vector<void*> args = {})
{
    auto* object = static_cast<ZarvikObject*>(target);
    const ZarvikMethod* method = zarvik_class_get_method_from_name(object->klass, name, int(params));
    EXPECT_NE(method, nullptr) << name;
    ZarvikException* thrown = nullptr;
    if (method != nullptr)
        zarvik_runtime_invoke(zarvik_object_get_virtual_method(object, method), object, args.data(), &thrown);
    return thrown;
}

ZarvikObject* ScriptHelperWithAQuad()
{
    ZarvikObject* helper =
        zarvik_object_new(zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "VertexHelper"));
    EXPECT_EQ(CallByName(helper, ".ctor", 0), nullptr);
    ZarvikArray* quad = zarvik_array_new(UIVertex::zarvik_class, 4);
    const float corners[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (int i = 0; i < 4; ++i)
    {
        UIVertex v;
        v.position = {corners[i][0], corners[i][1], 0};
        v.color = {255, 255, 255, 255};
        zarvik::ArrayAt<UIVertex>(quad, i) = v;
    }
    EXPECT_EQ(CallByName(helper, "AddQuad", 1, {quad}), nullptr);
    return helper;
}

std::vector<UIVertex> StreamOf(ZarvikObject* helper)
{
    UIVertexList* list = NewUIVertexList(0);
    EXPECT_EQ(CallByName(helper, "ToTriangleStream", 1, {list}), nullptr);
    std::vector<UIVertex> out;
    for (int32_t i = 0; i < UIVertexList_get_Count(list); ++i)
        out.push_back(UIVertexList_get_Item(list, i));
    return out;
}

// The level's effects rewrite a script's helper through their managed
// ModifyMesh: a quad's 6 stream vertices become 12 under the shadow (the
// copies first, offset by (1, -1) in half-transparent black), 30 under the
// outline; the mesh form goes through a helper made from the mesh.
TEST_F(UICanvasSceneTest, TheLevelsEffectsRewriteAScriptsVertexHelper)
{
    auto* shadow = Component_GetComponentT<ShadowObject>(LoadedImage("Shadowed"));
    auto* outline = Component_GetComponentT<OutlineObject>(LoadedImage("Outlined"));
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(outline, nullptr);

    ZarvikObject* helper = ScriptHelperWithAQuad();
    ASSERT_EQ(CallByName(shadow, "ModifyMesh", 1, {helper}), nullptr);
    std::vector<UIVertex> stream = StreamOf(helper);
    ASSERT_EQ(stream.size(), 12u);
    const float sourceX[6] = {0, 0, 10, 10, 10, 0}, sourceY[6] = {0, 10, 10, 10, 0, 0};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(stream[i].position.x, sourceX[i] + 1) << i;
        EXPECT_EQ(stream[i].position.y, sourceY[i] - 1) << i;
        EXPECT_EQ(stream[i].color.r, 0) << i;
        EXPECT_EQ(stream[i].color.a, 127) << "0.5 as a byte, times 255 / 255";
        EXPECT_EQ(stream[i + 6].position.x, sourceX[i]) << "the source last, on top";
        EXPECT_EQ(stream[i + 6].color.a, 255);
    }
    CallByName(helper, "Dispose", 0);

    helper = ScriptHelperWithAQuad();
    ASSERT_EQ(CallByName(outline, "ModifyMesh", 1, {helper}), nullptr);
    EXPECT_EQ(StreamOf(helper).size(), 30u);
    CallByName(helper, "Dispose", 0);

    // Graphic alpha: 128 under an effect alpha of 128 gives 64.
    UIVertexList* list = NewUIVertexList(0);
    helper = ScriptHelperWithAQuad();
    CallByName(helper, "ToTriangleStream", 1, {list});
    CallByName(helper, "Dispose", 0);
    for (int32_t i = 0; i < list->_size; ++i)
        zarvik::ArrayAt<UIVertex>(list->_items, i).color.a = 128;
    Color32 half{0, 0, 0, 128};
    int32_t start = 0, end = list->_size;
    float x = 2, y = 3;
    ASSERT_EQ(CallByName(shadow, "ApplyShadow", 6, {list, &half, &start, &end, &x, &y}), nullptr);
    ASSERT_EQ(UIVertexList_get_Count(list), 12);
    EXPECT_EQ(UIVertexList_get_Item(list, 0).color.a, 64);
    EXPECT_EQ(UIVertexList_get_Item(list, 0).position.x, 2.0f);
    EXPECT_EQ(UIVertexList_get_Item(list, 11).color.a, 128);
    start = 12;
    end = 13;
    EXPECT_NE(CallByName(shadow, "ApplyShadowInPlace", 6, {list, &half, &start, &end, &x, &y}), nullptr)
        << "a source beyond the list";

    // The mesh form, through the interface's first slot.
    auto* mesh = reinterpret_cast<Mesh*>(zarvik_object_new(Mesh::zarvik_class));
    Mesh_ctor(mesh, nullptr);
    helper = ScriptHelperWithAQuad();
    ASSERT_EQ(CallByName(helper, "FillMesh", 1, {mesh}), nullptr);
    CallByName(helper, "Dispose", 0);
    EXPECT_EQ(Mesh_get_vertexCount(mesh, nullptr), 4);
    ZarvikClass* modifier = zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", "IMeshModifier");
    ZarvikException* thrown = nullptr;
    void* args[] = {mesh};
    zarvik_runtime_invoke(zarvik_interface_method(modifier, 0, reinterpret_cast<ZarvikObject*>(outline)), outline, args,
                          &thrown);
    ASSERT_EQ(thrown, nullptr);
    EXPECT_EQ(Mesh_get_vertexCount(mesh, nullptr), 30);
}

// A mesh takes 64,999 vertices from a helper; 65,000 raise an argument
// error that says so, and the mesh is left empty.
TEST_F(UICanvasSceneTest, AHelperFillsAMeshWithFewerThanSixtyFiveThousandVertices)
{
    auto* mesh = reinterpret_cast<Mesh*>(zarvik_object_new(Mesh::zarvik_class));
    Mesh_ctor(mesh, nullptr);
    ZarvikObject* helper = ScriptHelperWithAQuad();
    Vector3 position{0, 0, 0};
    Color32 color{255, 255, 255, 255};
    Vector2 uv{0, 0};
    for (int i = 4; i < 64999; ++i)
        ASSERT_EQ(CallByName(helper, "AddVertex", 3, {&position, &color, &uv}), nullptr);
    ASSERT_EQ(CallByName(helper, "FillMesh", 1, {mesh}), nullptr);
    EXPECT_EQ(Mesh_get_vertexCount(mesh, nullptr), 64999);

    ASSERT_EQ(CallByName(helper, "AddVertex", 3, {&position, &color, &uv}), nullptr);
    ZarvikException* thrown = CallByName(helper, "FillMesh", 1, {mesh});
    ASSERT_NE(thrown, nullptr);
    EXPECT_STREQ(zarvik_class_get_name(thrown->header.klass), "ArgumentException");
    EXPECT_EQ(zarvik::Utf8Of(thrown->message), "Mesh can not have more than 65000 vertices");
    EXPECT_EQ(Mesh_get_vertexCount(mesh, nullptr), 0) << "cleared";
    CallByName(helper, "Dispose", 0);
}

// A game's own mesh modifiers, as its scripts define them: QuadAbove
// derives from the UI's BaseMeshEffect and overrides its helper form;
// PlainModifier is a behaviour that implements IMeshModifier itself. Each
// adds a copy of the helper's first four vertices, 100 units up, as a quad.
struct QuadAbove : MeshEffectObject
{
    static inline ZarvikClass* zarvik_class;
};
struct PlainModifier : MonoBehaviour
{
    static inline ZarvikClass* zarvik_class;
};

std::vector<std::string>& ModifierTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

void AddTheFirstQuadAbove(VertexHelperObject* vh, const char* who)
{
    ModifierTrace().push_back(std::string(who) + " helper");
    ZarvikArray* quad = zarvik_array_new(UIVertex::zarvik_class, 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex& v = zarvik::ArrayAt<UIVertex>(quad, i);
        ASSERT_EQ(CallByName(vh, "ReadVertex", 2, {&v, &i}), nullptr);
        v.position.y += 100;
    }
    ASSERT_EQ(CallByName(vh, "AddQuad", 1, {quad}), nullptr);
}

void QuadAbove_ModifyMesh(QuadAbove*, VertexHelperObject* vh, const ZarvikMethod*)
{
    AddTheFirstQuadAbove(vh, "QuadAbove");
}
void PlainModifier_ModifyMesh(PlainModifier*, VertexHelperObject* vh, const ZarvikMethod*)
{
    AddTheFirstQuadAbove(vh, "PlainModifier");
}
void PlainModifier_ModifyMeshOfMesh(PlainModifier*, Mesh*, const ZarvikMethod*)
{
    ModifierTrace().push_back("PlainModifier mesh");
}

void RegisterMeshModifierScripts()
{
    ZarvikImage* game = zarvik::register_image("Assembly-CSharp.dll");
    zarvik::ClassDef<QuadAbove>(game, "Game", "QuadAbove", MeshEffectObject::zarvik_class)
        .virtual_method<&QuadAbove_ModifyMesh>("ModifyMesh")
        .done();
    zarvik::ClassDef<PlainModifier> plain(game, "Game", "PlainModifier", MonoBehaviour::zarvik_class);
    const ZarvikMethod* meshForm = plain.method<&PlainModifier_ModifyMeshOfMesh>("ModifyMesh").last_method();
    const ZarvikMethod* helperForm = plain.method<&PlainModifier_ModifyMesh>("ModifyMesh").last_method();
    plain.implements(IMeshModifier::zarvik_class, {meshForm, helperForm}).done();
}

// Two more images: "Stacked" carries QuadAbove and then a Shadow,
// "Underlaid" a Shadow and then PlainModifier.
class UICanvasScriptedEffectsTest : public UICanvasSceneTest
{
protected:
    std::vector<std::string> ScriptAssemblies() const override
    {
        return {"KovexEngine.dll", "KovexEngine.UI.dll", "Assembly-CSharp.dll"};
    }
    void Describe(EngineDataDescription& description) override
    {
        static const bool registered = []
        {
            RegisterUIAssembly();
            RegisterMeshModifierScripts();
            return true;
        }();
        (void)registered;
        UICanvasSceneTest::Describe(description);
        using Entry = EngineDataDescription::ScriptedObject;
        std::vector<Entry>& scripts = description.firstLevelScripts;
        const Entry picture = scripts[1], shadow = scripts[3];
        auto with =
            [](Entry entry, const char* name, const char* nameSpace, const char* className, const char* assembly)
        {
            entry.name = name;
            entry.nameSpace = nameSpace;
            entry.className = className;
            entry.assembly = assembly;
            return entry;
        };
        Entry stacked = picture, underlaid = picture;
        stacked.name = "Stacked";
        underlaid.name = "Underlaid";
        scripts.push_back(stacked);
        scripts.push_back(with(shadow, "Stacked", "Game", "QuadAbove", "Assembly-CSharp.dll"));
        scripts.push_back(with(shadow, "Stacked", "KovexEngine.UI", "Shadow", "KovexEngine.UI.dll"));
        scripts.push_back(underlaid);
        scripts.push_back(with(shadow, "Underlaid", "KovexEngine.UI", "Shadow", "KovexEngine.UI.dll"));
        scripts.push_back(with(shadow, "Underlaid", "Game", "PlainModifier", "Assembly-CSharp.dll"));
        ModifierTrace().clear();
    }
    const ::UI::CanvasElementRecord& RecordOf(::UI::Canvas& canvas, const char* name)
    {
        auto* renderer = On<::UI::CanvasRenderer>(*Named(name));
        return canvas.GetRenderData().records[size_t(renderer->GetMainSlot().recordIndex)];
    }
};

// The graphic calls every component of its object that modifies meshes,
// the script's through its managed helper form, in component order: the
// quad above first and then its shadow gives 8 vertices, 24 stream
// vertices shadowed; the shadow first gives 12, and the quad added above
// its first four (shadow copies, 1 lower) 16, whose top is 109, not 110.
TEST_F(UICanvasScriptedEffectsTest, AScriptsMeshModifiersRunInComponentOrderWithTheBuiltInOnes)
{
    ::UI::Canvas* canvas = On<::UI::Canvas>(*Named("Canvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(UseTestMaterial({"Stacked", "Underlaid"}));
    DrawTheCanvas(*canvas);

    EXPECT_EQ(VerticesOnTheCanvas(*canvas, "Stacked"), 24u);
    EXPECT_EQ(VerticesOnTheCanvas(*canvas, "Underlaid"), 16u);
    EXPECT_FLOAT_EQ(RecordOf(*canvas, "Stacked").canvasBounds.max.y, 110.0f) << "the quad above, on top";
    EXPECT_FLOAT_EQ(RecordOf(*canvas, "Stacked").canvasBounds.min.y, -11.0f) << "its shadow below";
    EXPECT_FLOAT_EQ(RecordOf(*canvas, "Underlaid").canvasBounds.max.y, 109.0f) << "copied from the shadow";
    std::vector<std::string> heard = ModifierTrace();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"PlainModifier helper", "QuadAbove helper"}))
        << "the helper form once each, the mesh form not at all";

    canvas->ReleaseGraphics();
    ReleaseTestMaterial({"Stacked", "Underlaid"});
}

// On the legacy path a script's modifier gets the mesh form, over a script
// mesh carrying the graphic's streams; on the helper path the managed
// helper is the graphic's own for the call, and a script that disposes it
// lets go of it without taking the graphic's lists.
TEST_F(UICanvasScriptedEffectsTest, AScriptsModifierGetsTheMeshFormOrALentHelper)
{
    auto* plain = Component_GetComponentT<PlainModifier>(LoadedImage("Underlaid"));
    ASSERT_NE(plain, nullptr);
    ScriptMeshModifier modifier;
    modifier.component = plain;
    MeshStreams mesh;
    mesh.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.triangles = {0, 1, 2};
    modifier.ModifyMesh(mesh);
    EXPECT_EQ(ModifierTrace(), (std::vector<std::string>{"PlainModifier mesh"}));
    EXPECT_EQ(mesh.vertices.size(), 3u) << "the streams come back";

    VertexHelper native;
    native.AddVertex({1, 2, 0}, {255, 255, 255, 255}, {0, 0});
    {
        LentVertexHelper lent(native);
        EXPECT_EQ(NativeVertexHelper(lent.object()).vertexCount(), 1) << "no copy: the graphic's helper";
        EXPECT_EQ(CallByName(lent.object(), "Dispose", 0), nullptr);
        EXPECT_NE(CallByName(lent.object(), "Clear", 0), nullptr) << "let go of";
    }
    EXPECT_EQ(native.vertexCount(), 1) << "the graphic's lists untouched";
}
}
}
