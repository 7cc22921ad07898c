// The canvas classes' internal calls: every one of the 45 has a body of its
// own, and the conversions between a managed list of UI vertices and
// separate channel lists (split, index fill, join) work on managed lists
// through their backing arrays; a join index outside any list is refused.
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/UI/CanvasBindings.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Zarvik.h"

namespace
{
// Checks the canvas internal calls in two ways: by resolving each registered name to a function
// address, and by calling the vertex stream functions directly on hand-built managed lists.
// Classes() starts the runtime and registers the list and element classes on first use; NewList()
// and Streams build empty or part-filled lists from them, and Items() gives typed access to a
// backing array. Vertex() is the common source of test data, so expected values are computed again
// from an index rather than read back from the input. List versions start at zero, which lets a
// test see exactly how often a call counted a change.
const char* const kCanvasCalls[] = {
    "KovexEngine.Canvas::get_renderMode",
    "KovexEngine.Canvas::get_isRootCanvas",
    "KovexEngine.Canvas::get_worldCamera",
    "KovexEngine.Canvas::get_scaleFactor",
    "KovexEngine.Canvas::set_scaleFactor",
    "KovexEngine.Canvas::get_referencePixelsPerUnit",
    "KovexEngine.Canvas::set_referencePixelsPerUnit",
    "KovexEngine.Canvas::get_pixelPerfect",
    "KovexEngine.Canvas::get_renderOrder",
    "KovexEngine.Canvas::get_overrideSorting",
    "KovexEngine.Canvas::set_overrideSorting",
    "KovexEngine.Canvas::get_sortingOrder",
    "KovexEngine.Canvas::set_sortingOrder",
    "KovexEngine.Canvas::get_targetDisplay",
    "KovexEngine.Canvas::get_sortingLayerID",
    "KovexEngine.Canvas::set_sortingLayerID",
    "KovexEngine.Canvas::GetDefaultCanvasMaterial",
    "KovexEngine.CanvasGroup::get_alpha",
    "KovexEngine.CanvasGroup::set_alpha",
    "KovexEngine.CanvasGroup::get_interactable",
    "KovexEngine.CanvasGroup::get_blocksRaycasts",
    "KovexEngine.CanvasGroup::get_ignoreParentGroups",
    "KovexEngine.CanvasRenderer::INTERNAL_CALL_SetColor",
    "KovexEngine.CanvasRenderer::INTERNAL_CALL_GetColor",
    "KovexEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping",
    "KovexEngine.CanvasRenderer::DisableRectClipping",
    "KovexEngine.CanvasRenderer::set_hasPopInstruction",
    "KovexEngine.CanvasRenderer::get_materialCount",
    "KovexEngine.CanvasRenderer::set_materialCount",
    "KovexEngine.CanvasRenderer::SetMaterial",
    "KovexEngine.CanvasRenderer::set_popMaterialCount",
    "KovexEngine.CanvasRenderer::SetPopMaterial",
    "KovexEngine.CanvasRenderer::SetTexture",
    "KovexEngine.CanvasRenderer::SetMesh",
    "KovexEngine.CanvasRenderer::Clear",
    "KovexEngine.CanvasRenderer::get_cull",
    "KovexEngine.CanvasRenderer::set_cull",
    "KovexEngine.CanvasRenderer::get_absoluteDepth",
    "KovexEngine.CanvasRenderer::get_hasMoved",
    "KovexEngine.CanvasRenderer::SplitUIVertexStreamsInternal",
    "KovexEngine.CanvasRenderer::SplitIndiciesStreamsInternal",
    "KovexEngine.CanvasRenderer::CreateUIVertexStreamInternal",
    "KovexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
    "KovexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
    "KovexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect",
};

TEST(CanvasBindings, EveryCanvasCallHasABodyOfItsOwn)
{
    // An assertion rather than an expectation: if the calls were not entered, the lookups below
    // would only add a failure for each name.
    ASSERT_TRUE(UI::CanvasInternalCallsEntered());
    RegisterAllInternalCalls();
    // Equal addresses collapse in the set, so two names sharing one body would leave it one entry
    // short of the array's length.
    std::set<const void*> bodies;
    for (const char* name : kCanvasCalls)
    {
        const void* body = zarvik_resolve_icall(name);
        EXPECT_NE(body, nullptr) << name;
        bodies.insert(body);
    }
    // The "not available" stand-in would be one body for all.
    EXPECT_EQ(bodies.size(), std::size(kCanvasCalls));
    // Distinct addresses alone would not notice two names bound to each other's functions, so one
    // name is also tied to its exact function.
    EXPECT_EQ(zarvik_resolve_icall("KovexEngine.CanvasRenderer::CreateUIVertexStreamInternal"),
              reinterpret_cast<const void*>(&UI::CreateUIVertexStreamInternal));
}

// Managed lists of each element type the streams use, as the class library
// lays a List<T> out.
struct ListObject : ZarvikObject
{
    ZarvikArray* _items;
    int32_t _size;
    int32_t _version;
    static inline ZarvikClass* zarvik_class;
};

// Each instantiation has a static zarvik_class of its own, so every element type can be registered
// as a separate class.
template <class T, int kTag>
struct Element
{
    T value;
    static inline ZarvikClass* zarvik_class;
};

struct StreamClasses
{
    ZarvikClass *list, *vertex, *vector3, *color32, *vector2, *vector4, *int32;
};

// The function-local static runs the lambda once, on the first call, and later tests reuse the
// same class pointers. Code that needs a list or element class has to get it through here, because
// that is what starts the domain and registers the image.
const StreamClasses& Classes()
{
    static const StreamClasses classes = []
    {
        zarvik_init("Canvas Bindings Test Domain");
        ZarvikImage* image = zarvik::register_image("CanvasStreams.dll");
        StreamClasses made{};
        made.list = zarvik::ClassDef<ListObject>(image, "System.Collections.Generic", "List`1")
                        .field("_items", &ListObject::_items)
                        .field("_size", &ListObject::_size)
                        .field("_version", &ListObject::_version)
                        .done();
        made.vertex = zarvik::ClassDef<Element<UIVertex, 0>>(image, "T", "UIVertex").done();
        made.vector3 = zarvik::ClassDef<Element<Vector3f, 1>>(image, "T", "Vector3").done();
        made.color32 = zarvik::ClassDef<Element<ColorRGBA32, 2>>(image, "T", "Color32").done();
        made.vector2 = zarvik::ClassDef<Element<Vector2f, 3>>(image, "T", "Vector2").done();
        made.vector4 = zarvik::ClassDef<Element<Vector4f, 4>>(image, "T", "Vector4").done();
        made.int32 = zarvik::ClassDef<Element<int32_t, 5>>(image, "T", "Int32").done();
        return made;
    }();
    return classes;
}

// A list with an array of capacity elements, of which size are in use.
ListObject* NewList(ZarvikClass* element, uint32_t capacity, int32_t size = 0)
{
    // The cast relies on ListObject deriving from ZarvikObject and on the list class having been
    // defined from ListObject.
    auto* list = reinterpret_cast<ListObject*>(zarvik_object_new(Classes().list));
    list->_items = zarvik_array_new(element, capacity);
    list->_size = size;
    list->_version = 0;
    return list;
}

// T has to match the element class the array was made with; nothing here checks it. Fetch the
// pointer again after a call that may replace _items, since an older one would still point into
// the previous array.
template <class T>
T* Items(ListObject* list)
{
    return static_cast<T*>(scripting_array_element_ptr(list->_items, 0, int(sizeof(T))));
}

// Channels of the same type get different values, so a mix-up shows. For i = 1 the position is (1,
// 2, 3) and the normal (0, 0, -1), while uv0 is (1, -1) and uv1 is (-1, 1). Keep i within 0 to
// 255, as it is also cast to a byte for the colour.
UIVertex Vertex(float i)
{
    return UIVertex{Vector3f(i, 2 * i, 3 * i), Vector3f(0, 0, -i), ColorRGBA32(uint8_t(i), 1, 2, 3),
                    Vector2f(i, -i),           Vector2f(-i, i),    Vector4f(i, i, i, -1)};
}

struct Streams
{
    ListObject *positions, *colors, *uv0, *uv1, *normals, *tangents, *indices;

    // Capacity sets only the length of the backing arrays; every list starts with a size of zero,
    // so a test that uses the streams as input must set _size itself.
    explicit Streams(uint32_t capacity)
    {
        const StreamClasses& c = Classes();
        positions = NewList(c.vector3, capacity);
        colors = NewList(c.color32, capacity);
        uv0 = NewList(c.vector2, capacity);
        uv1 = NewList(c.vector2, capacity);
        normals = NewList(c.vector3, capacity);
        tangents = NewList(c.vector4, capacity);
        indices = NewList(c.int32, capacity);
    }
};

TEST(CanvasBindings, SplittingFourVerticesFillsEveryStreamAndTheIndices)
{
    ListObject* verts = NewList(Classes().vertex, 4, 4);
    // Counting starts at 1 because Vertex(0) is zero in most channels and could match a slot that
    // was never written.
    for (int i = 0; i < 4; ++i)
        Items<UIVertex>(verts)[i] = Vertex(float(i + 1));
    // Streams too short for four: each gets a new array.
    Streams s(1);
    UI::SplitUIVertexStreamsInternal(verts, s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents);
    UI::SplitIndiciesStreamsInternal(verts, s.indices);
    // The first call fills six lists and the second fills the indices, so a version of 1 means
    // each list was counted once, not once per element.
    for (ListObject* list : {s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents, s.indices})
    {
        EXPECT_EQ(list->_size, 4);
        EXPECT_EQ(list->_version, 1);
        // Only a lower bound, so the new array may have room to spare.
        EXPECT_GE(zarvik_array_length(list->_items), 4u);
    }
    for (int i = 0; i < 4; ++i)
    {
        const UIVertex v = Vertex(float(i + 1));
        EXPECT_EQ(Items<Vector3f>(s.positions)[i], v.position);
        EXPECT_EQ(Items<Vector3f>(s.normals)[i], v.normal);
        EXPECT_EQ(Items<ColorRGBA32>(s.colors)[i], v.color);
        EXPECT_EQ(Items<Vector2f>(s.uv0)[i], v.uv0);
        EXPECT_EQ(Items<Vector2f>(s.uv1)[i], v.uv1);
        EXPECT_EQ(Items<Vector4f>(s.tangents)[i], v.tangent);
        // The index fill numbers the vertices in order: four vertices give 0, 1, 2, 3.
        EXPECT_EQ(Items<int32_t>(s.indices)[i], i);
    }
}

TEST(CanvasBindings, TheIndexFillOfAnEmptyListStillCountsAVersion)
{
    ListObject* verts = NewList(Classes().vertex, 0, 0);
    Streams s(0);
    UI::SplitIndiciesStreamsInternal(verts, s.indices);
    EXPECT_EQ(s.indices->_size, 0);
    EXPECT_EQ(s.indices->_version, 1);
}

TEST(CanvasBindings, TheJoinRepeatsAVertexForARepeatedIndex)
{
    // Three slots are needed for the indices; the channel lists use only two of theirs.
    Streams s(3);
    for (ListObject* list : {s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents})
        list->_size = 2;
    for (int i = 0; i < 2; ++i)
    {
        const UIVertex v = Vertex(float(i + 1));
        Items<Vector3f>(s.positions)[i] = v.position;
        Items<Vector3f>(s.normals)[i] = v.normal;
        Items<ColorRGBA32>(s.colors)[i] = v.color;
        Items<Vector2f>(s.uv0)[i] = v.uv0;
        Items<Vector2f>(s.uv1)[i] = v.uv1;
        Items<Vector4f>(s.tangents)[i] = v.tangent;
    }
    s.indices->_size = 3;
    // The result's length follows the indices, not the channels: two source vertices and three
    // indices give three vertices, the first one twice.
    const int32_t indices[3] = {0, 0, 1};
    for (int i = 0; i < 3; ++i)
        Items<int32_t>(s.indices)[i] = indices[i];
    // The target starts with a zero-length array, so the join has to provide storage for all three
    // vertices.
    ListObject* verts = NewList(Classes().vertex, 0, 0);
    UI::CreateUIVertexStreamInternal(verts, s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents, s.indices);
    // Stops the test on a wrong size, because the loop below reads three elements.
    ASSERT_EQ(verts->_size, 3);
    EXPECT_EQ(verts->_version, 1);
    for (int j = 0; j < 3; ++j)
    {
        // Entries 0 and 1 both expect Vertex(1), and entry 2 expects Vertex(2).
        const UIVertex expected = Vertex(float(indices[j] + 1));
        const UIVertex& got = Items<UIVertex>(verts)[j];
        EXPECT_EQ(got.position, expected.position) << j;
        EXPECT_EQ(got.color, expected.color) << j;
        EXPECT_EQ(got.tangent, expected.tangent) << j;
    }
}

TEST(CanvasBindings, AJoinIndexOutsideAChannelListIsRefused)
{
    struct Case
    {
        const char* what;
        int32_t index;
        int shortList; // -1: all lists hold two
    };
    // With two elements per list, index 2 is the first one past the end. In the last case index 1
    // fits five of the lists but not the colours, which hold one, so checking against the
    // positions alone would not be enough.
    for (const Case c : {Case{"past every list", 2, -1}, Case{"negative", -1, -1}, Case{"past the colours", 1, 1}})
    {
        // Every backing array has two slots, even that of the shortened colour list. Index 1
        // therefore lies inside the colour array, and the refusal must come from _size, not from
        // the array's length.
        Streams s(2);
        // The order matters: shortList is a position in this array, and 1 selects the colours. A
        // value of -1 matches no position, so all six lists keep two elements.
        ListObject* lists[] = {s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents};
        for (int k = 0; k < 6; ++k)
            lists[k]->_size = k == c.shortList ? 1 : 2;
        s.indices->_size = 2;
        // The first index is valid, so the bad one is met only at the second entry, after a join
        // working entry by entry could already have begun.
        Items<int32_t>(s.indices)[0] = 0;
        Items<int32_t>(s.indices)[1] = c.index;
        ListObject* verts = NewList(Classes().vertex, 4, 0);
        EXPECT_THROW(UI::CreateUIVertexStreamInternal(verts, s.positions, s.colors, s.uv0, s.uv1, s.normals, s.tangents,
                                                      s.indices),
                     zarvik::ManagedException)
            << c.what;
        // The vertex list is left as it was.
        EXPECT_EQ(verts->_size, 0) << c.what;
        // An unchanged version shows that the refused join did not count as a change to the list
        // either.
        EXPECT_EQ(verts->_version, 0) << c.what;
    }
}
} // namespace
