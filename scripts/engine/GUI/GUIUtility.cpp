// GUIUtility, the managed side of one GUI pass (called by the engine by
// name around every OnGUI), with control IDs, the hot control and the
// per-control state objects; and GUIClip, the front end of the native clip
// stack and GUI matrix.
#include <optional>
#include <unordered_map>

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Math/Quaternion.h"

namespace KovexEngine
{
#include "scripts/engine/GUI/GUIClip.bindings.inc"

namespace
{
#define UTILITY_KEY(name, args) "KovexEngine.GUIUtility::" name "(" args ")"
KOVEX_ICALL(kGetControlID, UTILITY_KEY("GetControlID", "System.Int32,KovexEngine.FocusType"),
            int32_t (*)(int32_t, int32_t));
KOVEX_ICALL(kGetControlIDRect,
            UTILITY_KEY("INTERNAL_CALL_Internal_GetNextControlID2",
                        "System.Int32,KovexEngine.FocusType,KovexEngine.Rect&"),
            int32_t (*)(int32_t, int32_t, Rect*));
KOVEX_ICALL(kGetHotControl, UTILITY_KEY("Internal_GetHotControl", ""), int32_t (*)());
KOVEX_ICALL(kSetHotControl, UTILITY_KEY("Internal_SetHotControl", "System.Int32"), void (*)(int32_t));
KOVEX_ICALL(kGetKeyboardControl, UTILITY_KEY("get_keyboardControl", ""), int32_t (*)());
KOVEX_ICALL(kGetPixelsPerPoint, UTILITY_KEY("Internal_GetPixelsPerPoint", ""), float (*)());
KOVEX_ICALL(kGetDefaultSkin, UTILITY_KEY("Internal_GetDefaultSkin", "System.Int32"), GUISkin* (*)(int32_t));
KOVEX_ICALL(kGetCopyBuffer, UTILITY_KEY("get_systemCopyBuffer", ""), ZarvikString* (*)());
KOVEX_ICALL(kSetCopyBuffer, UTILITY_KEY("set_systemCopyBuffer", "System.String"), void (*)(ZarvikString*));
KOVEX_ICALL(kSetMouseUsed, UTILITY_KEY("set_mouseUsed", "System.Boolean"), void (*)(bool));
KOVEX_ICALL(kExitGUI, UTILITY_KEY("Internal_ExitGUI", ""), void (*)());
KOVEX_ICALL(kGetGUIDepth, UTILITY_KEY("Internal_GetGUIDepth", ""), int32_t (*)());
#undef UTILITY_KEY

struct UtilityStatics
{
    int32_t s_SkinMode;
    int32_t s_BehaviourInstanceID;
};

ZarvikClass* g_GUIUtility = nullptr;

UtilityStatics* Utility()
{
    return zarvik::Statics<UtilityStatics>(g_GUIUtility);
}

// GUIStateObjectCache: control ID to state object, each held by a handle.
std::unordered_map<int32_t, uint32_t>& StateObjects()
{
    static auto* objects = new std::unordered_map<int32_t, uint32_t>();
    return *objects;
}

void GUIUtility_BeginGUI(ZarvikObject*, int32_t skinMode, int32_t instanceID, int32_t useLayout, const ZarvikMethod*)
{
    Utility()->s_SkinMode = skinMode;
    Utility()->s_BehaviourInstanceID = instanceID;
    GUI_DoSetSkin(nullptr, nullptr);
    if (useLayout != 0)
    {
        GUILayoutUtility_SelectCache(nullptr, instanceID, false);
        GUILayoutUtility_Begin(nullptr, instanceID);
    }
    GUI_set_changed(nullptr, false);
}

void GUIUtility_EndGUI(ZarvikObject*, int32_t layoutType, const ZarvikMethod*)
{
    std::optional<zarvik::ManagedException> pending;
    try
    {
        if (CurrentType() == kEventLayout)
        {
            if (layoutType == 1)
                GUILayoutUtility_Layout();
            else if (layoutType == 2)
                GUILayoutUtility_LayoutToScreen();
        }
        GUILayoutUtility_SelectCache(nullptr, Utility()->s_BehaviourInstanceID, false);
        GUIContent_ClearStaticCache();
    }
    catch (const zarvik::ManagedException& exception)
    {
        pending.emplace(exception);
    }
    kExitGUI.Get()();
    if (pending)
        throw *pending;
}

bool IsExactlyExit(ZarvikObject* exception)
{
    return exception != nullptr && exception->klass == GUIExitException::zarvik_class;
}

bool GUIUtility_EndGUIFromException(ZarvikObject*, ZarvikException* exception, const ZarvikMethod*)
{
    if (exception == nullptr)
        return false;
    auto* object = reinterpret_cast<ZarvikObject*>(exception);
    if (!IsExactlyExit(object) && !IsExactlyExit(reinterpret_cast<ZarvikObject*>(exception->inner)))
        return false;
    kExitGUI.Get()();
    return true;
}

ZarvikObject* GUIUtility_GetControlStateObjectType(ZarvikObject*, ZarvikObject* type, int32_t controlID,
                                                   const ZarvikMethod*)
{
    return GUIUtility_GetControlStateObject(nullptr, zarvik_class_from_system_type(zarvik::NullCheck(type)), controlID);
}

ZarvikString* GUIUtility_get_systemCopyBuffer(ZarvikObject*, const ZarvikMethod*)
{
    return kGetCopyBuffer.Get()();
}
void GUIUtility_set_systemCopyBuffer(ZarvikObject*, ZarvikString* value, const ZarvikMethod*)
{
    kSetCopyBuffer.Get()(value);
}
void GUIUtility_ExitGUI(ZarvikObject*, const ZarvikMethod*)
{
    auto* exception = reinterpret_cast<ZarvikException*>(NewWithDefaultConstructor(GUIExitException::zarvik_class));
    ZarvikRaiseException(exception);
}

Matrix4x4 TRS(Vector3 translation, Vector3 scale)
{
    Matrix4x4 m{};
    m.m00 = scale.x;
    m.m11 = scale.y;
    m.m22 = scale.z;
    m.m33 = 1;
    m.m03 = translation.x;
    m.m13 = translation.y;
    m.m23 = translation.z;
    return m;
}

Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b)
{
    const float* x = &a.m00; // column-major: element (row r, column c) at c * 4 + r
    const float* y = &b.m00;
    Matrix4x4 result{};
    float* out = &result.m00;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += x[k * 4 + r] * y[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    return result;
}

void GUIUtility_ScaleAroundPivot(ZarvikObject*, Vector2 scale, Vector2 pivotPoint, const ZarvikMethod*)
{
    const Matrix4x4 before = GUIClip_GetMatrix();
    const Vector2 p = GUIClip_Unclip(nullptr, pivotPoint);
    const Matrix4x4 a = TRS({p.x, p.y, 0}, {scale.x, scale.y, 1});
    const Matrix4x4 b = TRS({-p.x, -p.y, 0}, {1, 1, 1});
    GUIClip_SetMatrix(nullptr, Multiply(Multiply(a, b), before));
}

void GUIExitException_ctor(GUIExitException*, const ZarvikMethod*) {}
} // namespace

void GUIUtility_CheckInsideGUI(ZarvikObject*, const ZarvikMethod*)
{
    if (kGetGUIDepth.Get()() <= 0)
        ZarvikRaiseException(zarvik_get_exception_argument("You can only call GUI functions from inside OnGUI."));
}
int32_t GUIUtility_GetControlID(ZarvikObject*, int32_t hint, int32_t focus, const ZarvikMethod*)
{
    return kGetControlID.Get()(hint, focus);
}
int32_t GUIUtility_GetControlIDRect(ZarvikObject*, int32_t hint, int32_t focus, Rect position, const ZarvikMethod*)
{
    return kGetControlIDRect.Get()(hint, focus, &position);
}
ZarvikObject* GUIUtility_GetControlStateObject(ZarvikObject*, ZarvikClass* type, int32_t controlID)
{
    auto& objects = StateObjects();
    auto found = objects.find(controlID);
    if (found != objects.end())
    {
        ZarvikObject* object = zarvik_gchandle_get_target(found->second);
        if (object != nullptr && object->klass == type)
            return object;
        zarvik_gchandle_free(found->second);
        objects.erase(found);
    }
    ZarvikObject* object = NewWithDefaultConstructor(type);
    objects[controlID] = zarvik_gchandle_new(object, false);
    return object;
}
int32_t GUIUtility_get_hotControl(ZarvikObject*, const ZarvikMethod*)
{
    return kGetHotControl.Get()();
}
void GUIUtility_set_hotControl(ZarvikObject*, int32_t value, const ZarvikMethod*)
{
    kSetHotControl.Get()(value);
}
int32_t GUIUtility_get_keyboardControl(ZarvikObject*, const ZarvikMethod*)
{
    return kGetKeyboardControl.Get()();
}
float GUIUtility_get_pixelsPerPoint(ZarvikObject*, const ZarvikMethod*)
{
    return kGetPixelsPerPoint.Get()();
}
void GUIUtility_set_mouseUsed(ZarvikObject*, bool value, const ZarvikMethod*)
{
    kSetMouseUsed.Get()(value);
}
GUISkin* GUIUtility_GetDefaultSkin(ZarvikObject*, const ZarvikMethod*)
{
    return kGetDefaultSkin.Get()(Utility()->s_SkinMode);
}

Vector2 GUIClip_Unclip(ZarvikObject*, Vector2 point, const ZarvikMethod*)
{
    GUIClip_Unclip_Vector2(&point);
    return point;
}

void ReleaseUtilityState()
{
    for (const auto& entry : StateObjects())
        zarvik_gchandle_free(entry.second);
    StateObjects().clear();
}

void RegisterGUIUtility(ZarvikImage* image)
{
    g_GUIUtility =
        zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "GUIUtility")
            .static_field("s_SkinMode", &UtilityStatics::s_SkinMode, kZarvikFieldPrivate)
            .static_field("s_BehaviourInstanceID", &UtilityStatics::s_BehaviourInstanceID, kZarvikFieldPrivate)
            .static_method<&GUIUtility_BeginGUI>("BeginGUI")
            .static_method<&GUIUtility_EndGUI>("EndGUI")
            .static_method<&GUIUtility_EndGUIFromException>("EndGUIFromException")
            .static_method<&GUIUtility_CheckInsideGUI>("CheckInsideGUI")
            .static_method<&GUIUtility_GetControlID>("GetControlID")
            .static_method<&GUIUtility_GetControlIDRect>("GetControlID")
            .static_method<&GUIUtility_GetControlStateObjectType>("GetControlStateObject")
            .static_method<&GUIUtility_get_hotControl>("get_hotControl")
            .static_method<&GUIUtility_set_hotControl>("set_hotControl")
            .static_method<&GUIUtility_get_keyboardControl>("get_keyboardControl")
            .static_method<&GUIUtility_get_pixelsPerPoint>("get_pixelsPerPoint")
            .static_method<&GUIUtility_GetDefaultSkin>("GetDefaultSkin")
            .static_method<&GUIUtility_get_systemCopyBuffer>("get_systemCopyBuffer")
            .static_method<&GUIUtility_set_systemCopyBuffer>("set_systemCopyBuffer")
            .static_method<&GUIUtility_set_mouseUsed>("set_mouseUsed")
            .static_method<&GUIUtility_ScaleAroundPivot>("ScaleAroundPivot")
            .static_method<&GUIUtility_ExitGUI>("ExitGUI")
            .done();
    DeclareGUIClipClass(image);
    zarvik::ClassDef<GUIExitException>(image, "KovexEngine", "GUIExitException", zarvik::corlib().exception)
        .method<&GUIExitException_ctor>(".ctor")
        .done();
}
}
