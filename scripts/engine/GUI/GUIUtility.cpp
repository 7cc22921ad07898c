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
// GUIUtility_BeginGUI writes both fields for the pass that starts. GUIUtility_EndGUI reads the
// instance ID back to pick the layout cache, and GUIUtility_GetDefaultSkin reads the skin mode.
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
    // The map is allocated once and not deleted, so no static destructor runs on it at process
    // exit. Its handles are freed by ReleaseUtilityState instead.
    static auto* objects = new std::unordered_map<int32_t, uint32_t>();
    return *objects;
}

// Compares the class pointer itself, so an exception of a derived class does not count. Null gives
// false, which lets the caller pass an inner exception that may be absent.
bool IsExactlyExit(ZarvikObject* exception)
{
    return exception != nullptr && exception->klass == GUIExitException::zarvik_class;
}

// Scales first and then moves: x becomes scale.x * x + translation.x, and likewise for y and z.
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

// The product applies b first and a second to a column vector.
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
            // Walks row r of a against column c of b. For r = 1 and c = 2 it sums x[1], x[5], x[9]
            // and x[13] times y[8] to y[11], and stores the sum in out[9].
            for (int k = 0; k < 4; ++k)
                sum += x[k * 4 + r] * y[c * 4 + k];
            out[c * 4 + r] = sum;
        }
    return result;
}
}

#include "scripts/engine/GUI/GUIUtility.bindings.inc"

void GUIUtility_BeginGUI(ZarvikObject*, int32_t skinMode, int32_t instanceID, int32_t useLayout, const ZarvikMethod*)
{
    // Both statics are set before the calls below, so code that asks for the default skin during
    // them gets this pass's mode.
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

// Layout runs just for a Layout event with type 1 or 2. A managed exception from the body is held
// until the native exit has run, then thrown again, so the pass is closed on both paths.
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
    GUIUtility_Internal_ExitGUI();
    if (pending)
        throw *pending;
}

// Accepts the exit exception itself or one wrapped a single level deep. True means the pass was
// closed here; on false no exit call was made.
bool GUIUtility_EndGUIFromException(ZarvikObject*, ZarvikException* exception, const ZarvikMethod*)
{
    if (exception == nullptr)
        return false;
    auto* object = reinterpret_cast<ZarvikObject*>(exception);
    if (!IsExactlyExit(object) && !IsExactlyExit(reinterpret_cast<ZarvikObject*>(exception->inner)))
        return false;
    GUIUtility_Internal_ExitGUI();
    return true;
}

ZarvikObject* GUIUtility_GetControlStateObjectType(ZarvikObject*, ZarvikObject* type, int32_t controlID,
                                                   const ZarvikMethod*)
{
    return GUIUtility_GetControlStateObject(nullptr, zarvik_class_from_system_type(zarvik::NullCheck(type)), controlID);
}

// Does not return normally: the raised exception unwinds the GUI code, and
// GUIUtility_EndGUIFromException recognises it by its class.
void GUIUtility_ExitGUI(ZarvikObject*, const ZarvikMethod*)
{
    auto* exception = reinterpret_cast<ZarvikException*>(NewWithDefaultConstructor(GUIExitException::zarvik_class));
    ZarvikRaiseException(exception);
}

void GUIUtility_ScaleAroundPivot(ZarvikObject*, Vector2 scale, Vector2 pivotPoint, const ZarvikMethod*)
{
    const Matrix4x4 before = GUIClip_GetMatrix();
    const Vector2 p = GUIClip_Unclip(nullptr, pivotPoint);
    // Moves the pivot to the origin, scales, moves it back, then applies this on top of the
    // earlier matrix. With pivot x 100 and scale 2, x = 110 goes to 10, then 20, then 120, while x
    // = 100 stays put.
    const Matrix4x4 a = TRS({p.x, p.y, 0}, {scale.x, scale.y, 1});
    const Matrix4x4 b = TRS({-p.x, -p.y, 0}, {1, 1, 1});
    GUIClip_SetMatrix(nullptr, Multiply(Multiply(a, b), before));
}

void GUIUtility_CheckInsideGUI(ZarvikObject*, const ZarvikMethod*)
{
    if (GUIUtility_Internal_GetGUIDepth() <= 0)
        ZarvikRaiseException(zarvik_get_exception_argument("You can only call GUI functions from inside OnGUI."));
}
// An object is reused on an exact class match. If another class asks under the same ID, or the
// handle has no target, the old handle is freed and a new object takes its place, so the earlier
// state is lost.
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
GUISkin* GUIUtility_GetDefaultSkin(ZarvikObject*, const ZarvikMethod*)
{
    return GUIUtility_Internal_GetDefaultSkin(Utility()->s_SkinMode);
}

Vector2 GUIClip_Unclip(ZarvikObject*, Vector2 point, const ZarvikMethod*)
{
    // The native call rewrites the by-value parameter in place, so the caller's own point is
    // untouched.
    GUIClip_Unclip_Vector2(&point);
    return point;
}

void ReleaseUtilityState()
{
    // The map holds bare handle numbers, so clearing it alone would leave the handles allocated.
    for (const auto& entry : StateObjects())
        zarvik_gchandle_free(entry.second);
    StateObjects().clear();
}

#include "scripts/engine/GUI/GUIExitException.bindings.inc"

void RegisterGUIUtility(ZarvikImage* image)
{
    g_GUIUtility = DeclareGUIUtilityClass(image);
    DeclareGUIClipClass(image);
    DeclareGUIExitExceptionClass(image);
    RegisterGUIExitExceptionMethods();
}
}
