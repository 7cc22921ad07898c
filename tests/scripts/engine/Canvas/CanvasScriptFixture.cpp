#include "tests/scripts/engine/Canvas/CanvasScriptFixture.h"

#include <vector>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Renderers/Managed/RenderingBindings.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/UI/CanvasBindings.h"
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/KovexEngineAssembly.h"

void CanvasScriptTest::StartScripting(std::initializer_list<const char*> assemblies)
{
    KovexEngine::RegisterKovexEngineAssembly();
    RegisterRenderingInternalCalls();
    ASSERT_TRUE(UI::CanvasInternalCallsEntered());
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
    for (const char* name : assemblies)
        names.push_back(EngineString(name));
    manager->AwakeFromLoad(0);
}

KovexEngine::Mesh* CanvasScriptTest::ScriptQuad(const Rectf& rect)
{
    using namespace KovexEngine;
    auto* mesh = reinterpret_cast<KovexEngine::Mesh*>(zarvik_object_new(KovexEngine::Mesh::zarvik_class));
    Mesh_ctor(mesh, nullptr);
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
    ZarvikArray* positions = zarvik_array_new(Vector3::zarvik_class, 4);
    for (int i = 0; i < 4; ++i)
        zarvik::ArrayAt<Vector3>(positions, i) = corners[i];
    Mesh_set_vertices(mesh, positions, nullptr);
    ZarvikArray* triangles = zarvik_array_new(zarvik::corlib().int32, 6);
    const int32_t indices[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i)
        zarvik::ArrayAt<int32_t>(triangles, i) = indices[i];
    Mesh_set_triangles(mesh, triangles, nullptr);
    made.push_back(static_cast<::Mesh*>(ScriptingWrapperGetCachedPtr(mesh)));
    return mesh;
}

UI::CanvasRenderer* CanvasScriptTest::MakeElement(::Transform& parent, const Vector2f& size, const Vector2f& position)
{
    Kovex::GameObject* gameObject = CreateGameObject("Element", {"RectTransform", "CanvasRenderer"});
    auto* transform = static_cast<::Transform*>(gameObject->GetTransform());
    transform->SetParent(&parent, kLocalPositionStays);
    UI::RectTransform* rect = AsRectTransform(transform);
    rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
    rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return static_cast<UI::CanvasRenderer*>(gameObject->QueryComponentExactClassID(UI::CanvasRenderer::kClassID));
}
