// The UI assembly's VertexHelper as a script reaches
// them: members found by name and called through the runtime, vertices
// added one by one and by quads, read back as a triangle stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/StringText.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{
ZarvikClass* UIClass(const char* name)
{
    return zarvik_class_from_name(RegisterUIAssembly(), "KovexEngine.UI", name);
}

// The method of that name and parameter count the object's class calls;
// the exception it raised, or null.
ZarvikException* Call(void* target, const char* name, uint32_t params, std::vector<void*> args = {})
{
    auto* object = static_cast<ZarvikObject*>(target);
    const ZarvikMethod* method = zarvik_class_get_method_from_name(object->klass, name, int(params));
    EXPECT_NE(method, nullptr) << name;
    if (method == nullptr)
        return nullptr;
    ZarvikException* thrown = nullptr;
    zarvik_runtime_invoke(zarvik_object_get_virtual_method(object, method), object, args.data(), &thrown);
    return thrown;
}

ZarvikObject* NewHelper()
{
    ZarvikClass* klass = UIClass("VertexHelper");
    EXPECT_NE(klass, nullptr);
    if (klass == nullptr)
        return nullptr;
    ZarvikObject* helper = zarvik_object_new(klass);
    EXPECT_EQ(Call(helper, ".ctor", 0), nullptr);
    return helper;
}

UIVertex At(float x, float y, uint8_t alpha = 255)
{
    UIVertex v;
    v.position = {x, y, 0.0f};
    v.color = {255, 255, 255, alpha};
    return v;
}

ZarvikArray* Quad(float x0, float y0, float x1, float y1)
{
    ZarvikArray* quad = zarvik_array_new(UIVertex::zarvik_class, 4);
    const UIVertex corners[4] = {At(x0, y0), At(x0, y1), At(x1, y1), At(x1, y0)};
    for (int i = 0; i < 4; ++i)
        zarvik::ArrayAt<UIVertex>(quad, i) = corners[i];
    return quad;
}

std::vector<UIVertex> TriangleStream(ZarvikObject* helper)
{
    UIVertexList* list = NewUIVertexList(0);
    EXPECT_EQ(Call(helper, "ToTriangleStream", 1, {list}), nullptr);
    std::vector<UIVertex> out;
    for (int32_t i = 0; i < UIVertexList_get_Count(list); ++i)
        out.push_back(UIVertexList_get_Item(list, i));
    return out;
}

int32_t VertexCount(ZarvikObject* helper)
{
    ZarvikException* thrown = nullptr;
    const ZarvikMethod* count = zarvik_class_get_method_from_name(helper->klass, "get_vertexCount", 0);
    EXPECT_NE(count, nullptr);
    ZarvikObject* boxed = count != nullptr ? zarvik_runtime_invoke(count, helper, nullptr, &thrown) : nullptr;
    return boxed != nullptr ? *static_cast<int32_t*>(zarvik_object_unbox(boxed)) : -1;
}

std::string ExceptionClass(ZarvikException* thrown)
{
    return thrown != nullptr ? zarvik_class_get_name(thrown->header.klass) : "none";
}

TEST(ScriptVertexHelperTest, IsADisposableWithTheBuildersMembers)
{
    ZarvikClass* klass = UIClass("VertexHelper");
    ASSERT_NE(klass, nullptr);
    EXPECT_TRUE(
        zarvik_class_is_assignable_from(zarvik_class_from_name(zarvik_get_corlib(), "System", "IDisposable"), klass));
    const std::vector<std::pair<const char*, int>> members = {{".ctor", 0},
                                                              {".ctor", 1},
                                                              {"Clear", 0},
                                                              {"get_vertexCount", 0},
                                                              {"ReadVertex", 2},
                                                              {"WriteVertex", 2},
                                                              {"AddVertex", 6},
                                                              {"AddVertex", 3},
                                                              {"AddVertex", 1},
                                                              {"AddTriangle", 3},
                                                              {"AddQuad", 1},
                                                              {"SetFromTriangleStream", 1},
                                                              {"ToTriangleStream", 1},
                                                              {"FillMesh", 1},
                                                              {"Dispose", 0}};
    for (const auto& [name, params] : members)
        EXPECT_NE(zarvik_class_get_method_from_name(klass, name, params), nullptr) << name << "/" << params;
}

// Two quads: indices 0 1 2 2 3 0, then 4 5 6 6 7 4; the stream repeats the
// shared corners in index order.
TEST(ScriptVertexHelperTest, QuadsAddedByAScriptComeBackAsTheirTriangleStream)
{
    ZarvikObject* helper = NewHelper();
    ASSERT_NE(helper, nullptr);
    ASSERT_EQ(Call(helper, "AddQuad", 1, {Quad(0, 0, 10, 20)}), nullptr);
    ASSERT_EQ(Call(helper, "AddQuad", 1, {Quad(100, 100, 110, 120)}), nullptr);
    EXPECT_EQ(VertexCount(helper), 8);
    const std::vector<UIVertex> stream = TriangleStream(helper);
    ASSERT_EQ(stream.size(), 12u);
    const float expectedX[12] = {0, 0, 10, 10, 10, 0, 100, 100, 110, 110, 110, 100};
    const float expectedY[12] = {0, 20, 20, 20, 0, 0, 100, 120, 120, 120, 100, 100};
    for (size_t i = 0; i < stream.size(); ++i)
    {
        EXPECT_EQ(stream[i].position.x, expectedX[i]) << i;
        EXPECT_EQ(stream[i].position.y, expectedY[i]) << i;
    }

    // The three-argument vertex takes uv1 zero, the default normal and tangent.
    ASSERT_EQ(Call(helper, "Clear", 0), nullptr);
    EXPECT_EQ(VertexCount(helper), 0);
    Vector3 position{1, 2, 3};
    Color32 color{10, 20, 30, 40};
    Vector2 uv0{0.5f, 0.25f};
    ASSERT_EQ(Call(helper, "AddVertex", 3, {&position, &color, &uv0}), nullptr);
    UIVertex read = At(9, 9);
    read.uv1 = {7, 7};
    int32_t index = 0;
    ASSERT_EQ(Call(helper, "ReadVertex", 2, {&read, &index}), nullptr);
    EXPECT_EQ(read.position.z, 3.0f);
    EXPECT_EQ(read.color.a, 40);
    EXPECT_EQ(read.uv0.y, 0.25f);
    EXPECT_EQ(read.uv1.x, 0.0f);
    EXPECT_EQ(read.normal.z, -1.0f);
    EXPECT_EQ(read.tangent.x, 1.0f);
    EXPECT_EQ(read.tangent.w, -1.0f);

    // A vertex index outside the streams is the list's index error.
    index = 1;
    EXPECT_EQ(ExceptionClass(Call(helper, "ReadVertex", 2, {&read, &index})), "IndexOutOfRangeException");
    EXPECT_EQ(ExceptionClass(Call(helper, "WriteVertex", 2, {&read, &index})), "IndexOutOfRangeException");
    // A quad needs four vertices.
    ZarvikArray* three = zarvik_array_new(UIVertex::zarvik_class, 3);
    EXPECT_NE(Call(helper, "AddQuad", 1, {three}), nullptr);
    EXPECT_EQ(VertexCount(helper), 1);

    EXPECT_EQ(Call(helper, "Dispose", 0), nullptr);
    EXPECT_EQ(ExceptionClass(Call(helper, "Clear", 0)), "NullReferenceException") << "its lists are given back";
}

TEST(ScriptVertexHelperTest, ATriangleStreamSetIntoTheHelperIndexesEachVertexOnce)
{
    ZarvikObject* helper = NewHelper();
    ASSERT_NE(helper, nullptr);
    UIVertexList* list = NewUIVertexList(0);
    ASSERT_EQ(Call(helper, "AddQuad", 1, {Quad(0, 0, 1, 1)}), nullptr);
    ASSERT_EQ(Call(helper, "ToTriangleStream", 1, {list}), nullptr);
    ASSERT_EQ(UIVertexList_get_Count(list), 6);
    ASSERT_EQ(Call(helper, "SetFromTriangleStream", 1, {list}), nullptr);
    EXPECT_EQ(VertexCount(helper), 6) << "shared corners repeated";
    UIVertex changed = At(5, 6);
    int32_t index = 3;
    ASSERT_EQ(Call(helper, "WriteVertex", 2, {&changed, &index}), nullptr);
    const std::vector<UIVertex> stream = TriangleStream(helper);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream[3].position.x, 5.0f);
    EXPECT_EQ(stream[2].position.x, 1.0f) << "index i is vertex i: only vertex 3 moved";
    Call(helper, "Dispose", 0);
}

}
}
