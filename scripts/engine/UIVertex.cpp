#include "scripts/engine/UIVertex.h"

#include "platform/zarvik/ClassDef.h"

namespace KovexEngine
{
namespace
{
template <class List>
List* NewList(ZarvikClass* element, int32_t capacity)
{
    auto* list = reinterpret_cast<List*>(zarvik_object_new(List::zarvik_class));
    list->_items = zarvik_array_new(element, uintptr_t(capacity > 0 ? capacity : 0));
    list->_size = 0;
    list->_version = 0;
    return list;
}

template <class T>
T ItemAt(zarvik::ListBase* self, int32_t index)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(zarvik::NullCheck(self)->_size))
        ZarvikRaiseException(zarvik_get_exception_index_out_of_range());
    return zarvik::ArrayAt<T>(self->_items, index);
}

template <class List, auto Count, auto Item>
void DefineList()
{
    zarvik::ClassDef<List>(zarvik::corlib().image, "System.Collections.Generic", "List`1")
        .field("_items", &List::_items, kZarvikFieldPrivate)
        .field("_size", &List::_size, kZarvikFieldPrivate)
        .field("_version", &List::_version, kZarvikFieldPrivate)
        .template method<Count>("get_Count")
        .template method<Item>("get_Item")
        .done();
    List::zarvik_class->generic = true;
    List::zarvik_class->inflated = true;
}
}

// The static constructor: white, the default tangent, and the simple
// vertex made of them.
void UIVertex_cctor(ZarvikObject*, const ZarvikMethod*)
{
    auto* statics = static_cast<UIVertexStatics*>(UIVertex::zarvik_class->static_fields);
    statics->s_DefaultColor = Color32{255, 255, 255, 255};
    statics->s_DefaultTangent = Vector4{1.0f, 0.0f, 0.0f, -1.0f};
    UIVertex simple;
    simple.position = Vector3{0.0f, 0.0f, 0.0f};
    simple.normal = Vector3{0.0f, 0.0f, -1.0f};
    simple.color = statics->s_DefaultColor;
    simple.uv0 = Vector2{0.0f, 0.0f};
    simple.uv1 = Vector2{0.0f, 0.0f};
    simple.tangent = statics->s_DefaultTangent;
    statics->s_SimpleVert = simple;
}

#include "scripts/engine/UICharInfo.bindings.inc"
#include "scripts/engine/UILineInfo.bindings.inc"
#include "scripts/engine/UIVertex.bindings.inc"

const UIVertexStatics& GetUIVertexStatics()
{
    return *zarvik::Statics<UIVertexStatics>(UIVertex::zarvik_class);
}

UIVertexList* NewUIVertexList(int32_t capacity)
{
    return NewList<UIVertexList>(UIVertex::zarvik_class, capacity);
}
UICharInfoList* NewUICharInfoList(int32_t capacity)
{
    return NewList<UICharInfoList>(UICharInfo::zarvik_class, capacity);
}
UILineInfoList* NewUILineInfoList(int32_t capacity)
{
    return NewList<UILineInfoList>(UILineInfo::zarvik_class, capacity);
}

int32_t UIVertexList_get_Count(UIVertexList* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->_size;
}
UIVertex UIVertexList_get_Item(UIVertexList* self, int32_t index, const ZarvikMethod*)
{
    return ItemAt<UIVertex>(self, index);
}
int32_t UICharInfoList_get_Count(UICharInfoList* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->_size;
}
UICharInfo UICharInfoList_get_Item(UICharInfoList* self, int32_t index, const ZarvikMethod*)
{
    return ItemAt<UICharInfo>(self, index);
}
int32_t UILineInfoList_get_Count(UILineInfoList* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->_size;
}
UILineInfo UILineInfoList_get_Item(UILineInfoList* self, int32_t index, const ZarvikMethod*)
{
    return ItemAt<UILineInfo>(self, index);
}

void RegisterUIRecords(ZarvikImage* image)
{
    RegisterUIVertex(image);
    RegisterUICharInfo(image);
    RegisterUILineInfo(image);
    DefineList<UIVertexList, &UIVertexList_get_Count, &UIVertexList_get_Item>();
    DefineList<UICharInfoList, &UICharInfoList_get_Count, &UICharInfoList_get_Item>();
    DefineList<UILineInfoList, &UILineInfoList_get_Count, &UILineInfoList_get_Item>();
}
}
