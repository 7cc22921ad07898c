// The managed canvas classes' internal calls (Canvas, CanvasGroup,
// CanvasRenderer, RectTransformUtility): each takes the managed object
// first, finds its native component (a managed object without one raises
// the null-reference exception before anything else) and calls the native
// operation. Also the three conversions between a list of UI vertices and
// separate channel lists, and the per-frame call of the managed
// SendWillRenderCanvases.
#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/UISystem.h"
#include "platform/zarvik/Metadata.h"
#include "platform/zarvik/Zarvik.h"

namespace
{
// Resolves the component that a call works on, or raises. The raise must not return, since the
// line after it dereferences the pointer; callers use the reference without a check of their own.
template <class T>
T& Self(ScriptingObjectPtr self)
{
    T* object = ScriptingObjectToObject<T>(self);
    if (object == nullptr)
        RaiseNullExceptionForObject(self);
    return *object;
}

// For arguments that may be absent: a null managed reference, or one for which the lookup gives
// null, becomes a null pointer and is no error here. The native operation receives that null and
// decides what it means.
template <class T>
T* Argument(ScriptingObjectPtr object)
{
    return object != nullptr ? ScriptingObjectToObject<T>(object) : nullptr;
}

// A managed List<T> seen through its backing array, count and version.
class ManagedList
{
public:
    // Finds the three fields by name on the list's own class, so one piece of code serves lists of
    // different element types. Afterwards the object holds addresses inside the managed list, not
    // copies: Count sees a later change of size, and Resize writes straight through them.
    explicit ManagedList(ScriptingObjectPtr list)
    {
        if (list == nullptr)
            RaiseNullReferenceException("list");
        ScriptingClassPtr klass = scripting_object_get_class(list);
        m_ItemsField = scripting_class_get_field_from_name(klass, "_items");
        ScriptingFieldPtr size = scripting_class_get_field_from_name(klass, "_size");
        ScriptingFieldPtr version = scripting_class_get_field_from_name(klass, "_version");
        // This has to be settled before the offsets are taken from the fields below.
        if (m_ItemsField == nullptr || size == nullptr || version == nullptr)
            RaiseArgumentException("The object is not a list");
        auto* base = reinterpret_cast<uint8_t*>(list);
        m_Items = reinterpret_cast<ScriptingArrayPtr*>(base + scripting_field_get_offset(m_ItemsField));
        m_Size = reinterpret_cast<int32_t*>(base + scripting_field_get_offset(size));
        m_Version = reinterpret_cast<int32_t*>(base + scripting_field_get_offset(version));
    }

    // A negative size reads as empty, so limits built on the count do not start below zero.
    int32_t Count() const { return *m_Size < 0 ? 0 : *m_Size; }

    // The first count elements, or null when the list holds fewer.
    template <class T>
    const T* Elements(int32_t count) const
    {
        // The size and the array are separate fields, so both must cover count: a size of 10 over
        // an array of 8 gives null for 10 elements but a pointer for 8. An empty request gives
        // null as well, so the caller has to tell empty from inconsistent by its own count.
        if (count <= 0 || Count() < count || scripting_array_length_or_zero(*m_Items) < count)
            return nullptr;
        return static_cast<const T*>(scripting_array_element_ptr(*m_Items, 0, sizeof(T)));
    }

    // Resizes the list to count elements (a new array when the old one is
    // shorter) and answers where to write them.
    template <class T>
    T* Resize(int32_t count)
    {
        // Growing replaces the array without copying, so the old elements are gone and the caller
        // must write all count of them. An array of 8 is kept for 6 elements; for 9 a new one of
        // exactly 9 is made.
        if (scripting_array_length_or_zero(*m_Items) < count)
        {
            // The new array has the element class of the old one (or of the
            // field), which must hold exactly the elements written here.
            ScriptingClassPtr element =
                *m_Items != nullptr ? reinterpret_cast<ZarvikObject*>(*m_Items)->klass->element_class
                                    : scripting_type_get_class_or_element_class(scripting_field_get_type(m_ItemsField));
            // The caller writes the array as packed Ts, so a managed element of another size would
            // put later elements in the wrong place or run past the end.
            if (element == nullptr || zarvik_class_array_element_size(element) != int32_t(sizeof(T)))
                RaiseArgumentException("The list's element type does not match the stream");
            *m_Items = scripting_array_new(element, sizeof(T), uint32_t(count));
        }
        *m_Size = count;
        // Managed enumerators compare the version with the one they started from, so raising it
        // lets an enumeration in progress notice the change.
        ++*m_Version;
        return count > 0 ? static_cast<T*>(scripting_array_element_ptr(*m_Items, 0, sizeof(T))) : nullptr;
    }

private:
    // Kept after construction because Resize takes the element class from the field's type when
    // the list has no array yet.
    ScriptingFieldPtr m_ItemsField = nullptr;
    ScriptingArrayPtr* m_Items = nullptr;
    int32_t* m_Size = nullptr;
    int32_t* m_Version = nullptr;
};

// Copies one member of every vertex into one list. The member pointer picks the member, and T is
// the element type written to the list. With count 0 the list is just emptied: Resize answers null
// and the loop never touches it.
template <class T, class Member>
void SplitChannel(ManagedList& target, const UIVertex* vertices, int32_t count, Member member)
{
    T* out = target.Resize<T>(count);
    for (int32_t i = 0; i < count; ++i)
        out[i] = vertices[i].*member;
}

// Canvas.
int Canvas_get_renderMode(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetEffectiveRenderMode();
}
bool Canvas_get_isRootCanvas(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).IsRootCanvas();
}
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self)
{
    // Having no camera is a normal answer and reaches the script as null; a wrapper is asked for
    // only when there is a native camera.
    Camera* camera = Self<UI::Canvas>(self).GetWorldCamera();
    return camera != nullptr ? GetOrCreateScriptingWrapper(camera) : nullptr;
}
float Canvas_get_scaleFactor(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetScaleFactor();
}
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value)
{
    Self<UI::Canvas>(self).SetScaleFactor(value);
}
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetReferencePixelsPerUnit();
}
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value)
{
    Self<UI::Canvas>(self).SetReferencePixelsPerUnit(value);
}
bool Canvas_get_pixelPerfect(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetPixelPerfect();
}
int Canvas_get_renderOrder(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetRenderOrder();
}
bool Canvas_get_overrideSorting(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetOverrideSorting();
}
void Canvas_set_overrideSorting(ScriptingObjectPtr self, bool value)
{
    Self<UI::Canvas>(self).SetOverrideSorting(value);
}
int Canvas_get_sortingOrder(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetSortingOrder();
}
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int value)
{
    // The order is narrowed to 16 bits here: 100 stays 100, while 40000 arrives as -25536.
    Self<UI::Canvas>(self).SetSortingOrder(int16_t(value));
}
int Canvas_get_targetDisplay(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetTargetDisplay();
}
int Canvas_get_sortingLayerID(ScriptingObjectPtr self)
{
    return Self<UI::Canvas>(self).GetSortingLayerID();
}
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int value)
{
    Self<UI::Canvas>(self).SetSortingLayerID(value);
}
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial()
{
    Kovex::Material* material = UI::Canvas::GetDefaultCanvasMaterial();
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

// CanvasGroup.
float CanvasGroup_get_alpha(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetAlpha();
}
void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value)
{
    Self<UI::CanvasGroup>(self).SetAlpha(value);
}
bool CanvasGroup_get_interactable(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetInteractable();
}
bool CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetBlocksRaycasts();
}
bool CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self)
{
    return Self<UI::CanvasGroup>(self).GetIgnoreParentGroups();
}

// CanvasRenderer.
void CanvasRenderer_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color)
{
    Self<UI::CanvasRenderer>(self).SetColor(*color);
}
// Answers through the pointer instead of a return value. If Self raises, the caller's colour is
// left as it was.
void CanvasRenderer_GetColor(ScriptingObjectPtr self, ColorRGBAf* color)
{
    *color = Self<UI::CanvasRenderer>(self).GetColor();
}
void CanvasRenderer_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect)
{
    Self<UI::CanvasRenderer>(self).EnableRectClipping(*rect);
}
void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self)
{
    Self<UI::CanvasRenderer>(self).DisableRectClipping();
}
void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, bool value)
{
    Self<UI::CanvasRenderer>(self).SetHasPopInstruction(value);
}
int CanvasRenderer_get_materialCount(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetMaterialCount();
}
void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int count)
{
    Self<UI::CanvasRenderer>(self).SetMaterialCount(count);
}
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int index)
{
    // Self has a statement of its own, so a missing renderer raises before the material is looked
    // at. A null material is passed on as null, and index goes through as given. The pop material,
    // texture and mesh setters below follow the same order.
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    renderer.SetMaterial(Argument<Kovex::Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int count)
{
    Self<UI::CanvasRenderer>(self).SetPopMaterialCount(count);
}
void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int index)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    renderer.SetPopMaterial(Argument<Kovex::Material>(material), index);
}
void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    renderer.SetTexture(Argument<Texture>(texture));
}
void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    UI::CanvasRenderer& renderer = Self<UI::CanvasRenderer>(self);
    renderer.SetMesh(Argument<Mesh>(mesh));
}
void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    Self<UI::CanvasRenderer>(self).Clear();
}
bool CanvasRenderer_get_cull(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetCull();
}
void CanvasRenderer_set_cull(ScriptingObjectPtr self, bool cull)
{
    Self<UI::CanvasRenderer>(self).SetCull(cull);
}
int CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetAbsoluteDepth();
}
bool CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
{
    return Self<UI::CanvasRenderer>(self).GetHasMoved();
}

// RectTransformUtility.
bool RectTransformUtility_RectangleContainsScreenPoint(ScriptingObjectPtr rect, const Vector2f* point,
                                                       ScriptingObjectPtr camera)
{
    // The RectTransformUtility calls have no self. Their objects go through Argument, so a null
    // rect, transform, canvas or camera reaches the native function as a null pointer and raises
    // nothing here.
    return UI::RectangleContainsScreenPoint(*point, Argument<UI::RectTransform>(rect), Argument<Camera>(camera));
}
void RectTransformUtility_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr transform,
                                           ScriptingObjectPtr canvas, Vector2f* result)
{
    *result = UI::PixelAdjustPoint(*point, Argument<Transform>(transform), Argument<UI::Canvas>(canvas));
}
void RectTransformUtility_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas, Rectf* result)
{
    *result = UI::PixelAdjustRect(Argument<UI::RectTransform>(rect), Argument<UI::Canvas>(canvas));
}

// The managed SendWillRenderCanvases, looked up once (again after the
// managed classes were refilled).
ScriptingMethodPtr g_SendWillRenderCanvases = nullptr;
bool g_SendWillRenderCanvasesLookedUp = false;

// Both values are reset together. Clearing the pointer alone would silence the callback for good,
// since the flag would keep InvokeSendWillRenderCanvases from looking the method up again.
void ForgetSendWillRenderCanvases()
{
    g_SendWillRenderCanvases = nullptr;
    g_SendWillRenderCanvasesLookedUp = false;
}

void InvokeSendWillRenderCanvases()
{
    if (!g_SendWillRenderCanvasesLookedUp)
    {
        // Set before the lookup, so that a failed one is remembered too and is not repeated at
        // each call. The pointer cannot tell the two cases apart, being null both before a lookup
        // and after a failed one.
        g_SendWillRenderCanvasesLookedUp = true;
        g_SendWillRenderCanvases =
            GetScriptingMethodChecked("KovexEngine.dll", "KovexEngine", "Canvas", "SendWillRenderCanvases");
    }
    if (g_SendWillRenderCanvases == nullptr)
        return;
    ScriptingInvocation invocation(g_SendWillRenderCanvases);
    invocation.Invoke();
}

// The vertex-stream conversions are the UI module's own.
using UI::CreateUIVertexStreamInternal;
using UI::SplitIndiciesStreamsInternal;
using UI::SplitUIVertexStreamsInternal;
#include "Runtime/UI/CanvasBindings.calls.inc"

// Besides the table of calls this connects the will-render callback and, with it, the reset of the
// method that callback caches; the two belong together, or a pointer into replaced managed classes
// could be invoked.
void RegisterCanvasInternalCalls()
{
    RegisterModuleCalls(kCanvasBindingsCalls);
    UI::SetWillRenderCanvasesCallback(&InvokeSendWillRenderCanvases);
    RegisterCommonScriptingClassesCallbacks(&ForgetSendWillRenderCanvases, nullptr);
}

// Set by static initialisation, which enters the registrar without a call from elsewhere.
// CanvasInternalCallsEntered reads it, so a caller of that function depends on this object file
// and pulls it into the link.
const bool s_CanvasCallsEntered = AddInternalCallRegistrar(&RegisterCanvasInternalCalls);
} // namespace

namespace UI
{
bool CanvasInternalCallsEntered()
{
    return s_CanvasCallsEntered;
}

void SplitUIVertexStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                  ScriptingObjectPtr uv0S, ScriptingObjectPtr uv1S, ScriptingObjectPtr normals,
                                  ScriptingObjectPtr tangents)
{
    const ManagedList source(verts);
    const int32_t n = source.Count();
    const UIVertex* vertices = source.Elements<UIVertex>(n);
    // Elements answers null for an empty list too, so n decides: an empty verts is valid and
    // empties the outputs, while a size beyond the backing array raises before an output is
    // touched.
    if (n > 0 && vertices == nullptr)
        RaiseArgumentException("The vertex list is inconsistent");
    // All six outputs are opened before the first one is written, so a null list raises while the
    // others still hold their old contents.
    ManagedList positionList(positions), normalList(normals), colorList(colors), uv0List(uv0S), uv1List(uv1S),
        tangentList(tangents);
    SplitChannel<Vector3f>(positionList, vertices, n, &UIVertex::position);
    SplitChannel<Vector3f>(normalList, vertices, n, &UIVertex::normal);
    SplitChannel<ColorRGBA32>(colorList, vertices, n, &UIVertex::color);
    SplitChannel<Vector2f>(uv0List, vertices, n, &UIVertex::uv0);
    SplitChannel<Vector2f>(uv1List, vertices, n, &UIVertex::uv1);
    SplitChannel<Vector4f>(tangentList, vertices, n, &UIVertex::tangent);
}

void SplitIndiciesStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr indices)
{
    const int32_t n = ManagedList(verts).Count();
    ManagedList indexList(indices);
    // Three vertices give the indices 0, 1, 2 whatever the vertices contain: equal vertices are
    // not merged.
    int32_t* out = indexList.Resize<int32_t>(n);
    for (int32_t i = 0; i < n; ++i)
        out[i] = i;
}

void CreateUIVertexStreamInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                  ScriptingObjectPtr uv0S, ScriptingObjectPtr uv1S, ScriptingObjectPtr normals,
                                  ScriptingObjectPtr tangents, ScriptingObjectPtr indices)
{
    const ManagedList indexList(indices), positionList(positions), colorList(colors), uv0List(uv0S), uv1List(uv1S),
        normalList(normals), tangentList(tangents);
    const int32_t n = indexList.Count();
    const int32_t* index = indexList.Elements<int32_t>(n);
    const Vector3f* p = positionList.Elements<Vector3f>(positionList.Count());
    const Vector3f* nrm = normalList.Elements<Vector3f>(normalList.Count());
    const ColorRGBA32* c = colorList.Elements<ColorRGBA32>(colorList.Count());
    const Vector2f* t0 = uv0List.Elements<Vector2f>(uv0List.Count());
    const Vector2f* t1 = uv1List.Elements<Vector2f>(uv1List.Count());
    const Vector4f* tan = tangentList.Elements<Vector4f>(tangentList.Count());
    // Every index must name an element of every channel list: the lists come
    // from scripts, and an index past one would read beyond its array.
    const int32_t limit = std::min({positionList.Count(), normalList.Count(), colorList.Count(), uv0List.Count(),
                                    uv1List.Count(), tangentList.Count()});
    // All indices are checked before verts is resized, which is what keeps verts unchanged on
    // failure. The limit is the shortest channel: with 4 positions but 3 colours, index 3 raises.
    // When the index list's array is shorter than its size, index is null and the message reports
    // -1. An empty index list passes, and verts is then emptied.
    for (int32_t j = 0; j < n; ++j)
        if (index == nullptr || index[j] < 0 || index[j] >= limit)
            RaiseArgumentException("Vertex stream index %d is out of range: the channel lists hold %d elements",
                                   index != nullptr ? index[j] : -1, limit);
    // The vertex count is that of the indices, not of the channels: indices 0, 1, 2, 2, 3, 0 over
    // 4 elements give 6 vertices, the shared corners being copied.
    UIVertex* out = ManagedList(verts).Resize<UIVertex>(n);
    for (int32_t j = 0; j < n; ++j)
    {
        const int32_t k = index[j];
        out[j] = UIVertex{p[k], nrm[k], c[k], t0[k], t1[k], tan[k]};
    }
}
} // namespace UI
