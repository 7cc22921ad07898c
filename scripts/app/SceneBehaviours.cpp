/*
 * Binds the scene's script classes to rules written without the engine. Most engine callbacks here
 * check that the referenced objects are alive, build a small rule object from the stored fields
 * and a few lambdas over engine calls, run it and drop it, so whatever must last between frames
 * lives in the managed fields or in the engine's own objects. The two video panels are different:
 * they keep a native TestPanelPeer in m_Peer from first use until OnDestroy.
 * RegisterSceneBehaviours publishes the classes, and it reads MonoBehaviour's class pointer, so
 * that must be set beforehand.
 */
#include "scripts/app/SceneBehaviours.h"

#include <type_traits>
#include <vector>

#include "platform/zarvik/ClassDef.h"
#include "scripts/app/EngineGui.h"
#include "scripts/app/EngineValues.h"
#include "scripts/app/SceneHelpers.h"
#include "scripts/app/TargetVideoPlayback.h"
#include "scripts/app/VideoTestPanels.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/Input.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/Services.h"
#include "scripts/engine/Transform.h"

namespace AppScripts
{
namespace
{
using namespace KovexEngine;

Vector2 ScreenSize()
{
    return {static_cast<float>(Screen_get_width(nullptr, nullptr)),
            static_cast<float>(Screen_get_height(nullptr, nullptr))};
}

float FrameTime()
{
    return Time_get_deltaTime(nullptr, nullptr);
}

// Turns a player that is not alive into a null logic pointer, so PlaybackOf is never asked about a
// destroyed one. The callers fetch it anew for each callback instead of keeping it, because the
// player may go away between frames.
TargetVideoPlayback* LogicOf(TargetVideoPlaybackObject* player)
{
    return IsAlive(player) ? &PlaybackOf(player) : nullptr;
}

// Shared by the behaviours whose fields need no starting value of their own.
void Plain_ctor(MonoBehaviour* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}

void ViewportFitter_ctor(ViewportFitterObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
    // Set after the base constructor; 1 is the neutral starting factor handed to FitViewport.
    self->sizeFactor = 1.0f;
}
void ViewportFitter_Start(ViewportFitterObject* self, const ZarvikMethod*)
{
    // A camera that was assigned beforehand is kept; the main camera only fills the gap. The
    // target is the camera on this same object, and without one Update does nothing.
    if (!IsAlive(self->referenceCamera))
        self->referenceCamera = Camera_get_main(nullptr, nullptr);
    self->targetCamera = Component_GetComponentT<Camera>(self);
}
void ViewportFitter_Update(ViewportFitterObject* self, const ZarvikMethod*)
{
    if (!IsAlive(self->topLeftCorner) || !IsAlive(self->bottomRightCorner) || !IsAlive(self->referenceCamera) ||
        !IsAlive(self->targetCamera))
        return;
    // Both corners are projected by the reference camera into screen space, because FitViewport
    // works out the target camera's rectangle from screen positions and the screen size. This is
    // repeated every frame, so the view follows moving corners and a resized screen.
    const Vector3 a =
        Camera_WorldToScreenPoint(self->referenceCamera, Transform_get_position(self->topLeftCorner, nullptr), nullptr);
    const Vector3 b = Camera_WorldToScreenPoint(self->referenceCamera,
                                                Transform_get_position(self->bottomRightCorner, nullptr), nullptr);
    const std::optional<FittedViewport> fit = FitViewport(a, b, ScreenSize(), self->sizeFactor);
    // No fit leaves the target camera as the last successful one set it.
    if (!fit)
        return;
    const FittedViewport& fitted = *fit;
    const Rect current = Camera_get_rect(self->targetCamera, nullptr);
    // The setters are called only when a value differs, so a still picture writes nothing to the
    // camera. The comparison is exact: the smallest change in a corner's projection is passed on.
    if (current.x != fitted.rect.x || current.y != fitted.rect.y || current.width != fitted.rect.width ||
        current.height != fitted.rect.height)
        Camera_set_rect(self->targetCamera, fitted.rect, nullptr);
    if (Camera_get_orthographicSize(self->targetCamera, nullptr) != fitted.orthographicSize)
        Camera_set_orthographicSize(self->targetCamera, fitted.orthographicSize, nullptr);
}

// The rule's state lives in the stored fields: copied in and out.
void RunScreenFit(ScreenFitObject* self, bool start)
{
    if (!IsAlive(self->quad))
        return;
    ScreenFit fit;
    fit.lastWidth = self->lastWidth;
    fit.lastHeight = self->lastHeight;
    fit.screenSize = &ScreenSize;
    GameObject* quad = self->quad;
    // The lambda holds the bare quad pointer, which is fine because fit does not outlive this call
    // and the quad was checked above.
    fit.setQuadScale = [quad](Vector3 scale)
    { Transform_set_localScale(GameObject_get_transform(quad, nullptr), scale, nullptr); };
    // Null when the quad carries no player or the player is destroyed; the rule is then run
    // without one.
    fit.quadPlayback = LogicOf(GameObject_GetComponentT<TargetVideoPlaybackObject>(quad));
    if (start)
        fit.Start();
    else
        fit.Update();
    // Without this copy the next frame would start again from the old size, since fit itself is
    // dropped here.
    self->lastWidth = fit.lastWidth;
    self->lastHeight = fit.lastHeight;
}
void ScreenFit_Start(ScreenFitObject* self, const ZarvikMethod*)
{
    RunScreenFit(self, true);
}
void ScreenFit_Update(ScreenFitObject* self, const ZarvikMethod*)
{
    RunScreenFit(self, false);
}

void MeshMirror_Start(MeshMirrorObject* self, const ZarvikMethod*)
{
    auto* filter = Component_GetComponentT<MeshFilter>(self);
    Mesh* mesh = IsAlive(filter) ? MeshFilter_get_mesh(filter, nullptr) : nullptr;
    if (!IsAlive(mesh))
        return;
    ZarvikArray* uv = Mesh_get_uv(mesh, nullptr);
    for (int32_t i = 0; uv != nullptr && i < zarvik_array_length32(uv); ++i)
    {
        // A reference into the managed array, so the assignment changes the element itself; the
        // mesh is handed the altered array after the loop.
        Vector2& point = zarvik::ArrayAt<Vector2>(uv, i);
        point = MirroredUV(point);
    }
    Mesh_set_uv(mesh, uv, nullptr);
}

// Null as soon as the renderer or its material is not there, which spares the caller both checks.
Material* OwnMaterial(Component* self)
{
    auto* renderer = Component_GetComponentT<Renderer>(self);
    Material* material = IsAlive(renderer) ? Renderer_get_material(renderer, nullptr) : nullptr;
    return IsAlive(material) ? material : nullptr;
}
void TextureFollower_Update(TextureFollowerObject* self, const ZarvikMethod*)
{
    Material* material = OwnMaterial(self);
    if (material == nullptr)
        return;
    // A new follower each frame: it has no memory of earlier frames, and what it compares must
    // come from the player and the material as they are now.
    TextureFollower follower;
    follower.videoPlayback = LogicOf(self->videoPlayback);
    follower.alive = &IsAlive;
    follower.ownTexture = [material] { return Material_get_mainTexture(material, nullptr); };
    // The rule deals in plain Objects so that it needs no engine texture type. The cast relies on
    // it passing nothing but a texture here.
    follower.setOwnTexture = [material](Object* texture)
    { Material_set_mainTexture(material, static_cast<Texture*>(texture), nullptr); };
    follower.Update();
}

// Made afresh for each call, so the progress of a fade is kept in the CanvasGroup's alpha and
// nowhere else. The lambdas capture pointers by value and stay valid when fade is returned. They
// do not check the panel, so callers must do that first.
PanelFadeOut FadeOf(PanelFadeOutObject* self)
{
    PanelFadeOut fade;
    CanvasGroup* panel = self->panel;
    fade.getAlpha = [panel] { return CanvasGroup_get_alpha(panel, nullptr); };
    fade.setAlpha = [panel](float alpha) { CanvasGroup_set_alpha(panel, alpha, nullptr); };
    // This switches off the object that carries the behaviour, which need not be the one that
    // carries the panel.
    fade.deactivate = [self] { GameObject_SetActive(Component_get_gameObject(self, nullptr), false, nullptr); };
    return fade;
}
void PanelFadeOut_Update(PanelFadeOutObject* self, const ZarvikMethod*)
{
    if (IsAlive(self->panel))
        FadeOf(self).Update(FrameTime());
}
void PanelFadeOut_ResetAlpha(PanelFadeOutObject* self, const ZarvikMethod*)
{
    if (IsAlive(self->panel))
        FadeOf(self).Reset();
}

// The panel is checked inside the callback and not up front, so showing and hiding still run their
// rule, including its part for the player, when no panel is set.
PausePanel PauseOf(PausePanelObject* self)
{
    PausePanel pause;
    pause.videoPlayback = LogicOf(self->videoPlayback);
    GameObject* panel = self->panel;
    pause.setPanelActive = [panel](bool active)
    {
        if (IsAlive(panel))
            GameObject_SetActive(panel, active, nullptr);
    };
    return pause;
}
void PausePanel_ShowPausePanel(PausePanelObject* self, const ZarvikMethod*)
{
    PauseOf(self).ShowPausePanel();
}
void PausePanel_HidePausePanel(PausePanelObject* self, const ZarvikMethod*)
{
    PauseOf(self).HidePausePanel();
}

void FixedRotation_ctor(FixedRotationObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
    // Active from the start; a script or scene that does not want the rotation fixed has to clear
    // it.
    self->active = true;
}
void FixedRotation_Update(FixedRotationObject* self, const ZarvikMethod*)
{
    FixedRotation rotation;
    // The flag is copied in but not back, so the rule can read it and not change the stored one.
    rotation.active = self->active;
    rotation.setLocalEulerAngles = [self](Vector3 angles)
    { Transform_set_localEulerAngles(Component_get_transform(self, nullptr), angles, nullptr); };
    rotation.Update();
}

void Billboard_Start(BillboardObject* self, const ZarvikMethod*)
{
    // Whatever the field held is replaced by the main camera of this moment. It is not looked up
    // again: once that camera is destroyed, Update leaves the object's rotation alone.
    self->viewCamera = Camera_get_main(nullptr, nullptr);
}
void Billboard_Update(BillboardObject* self, const ZarvikMethod*)
{
    if (!IsAlive(self->viewCamera))
        return;
    Transform* own = Component_get_transform(self, nullptr);
    const Vector3 camera = Transform_get_position(Component_get_transform(self->viewCamera, nullptr), nullptr);
    // The own position goes in along with the camera's, so the look point is worked out from both
    // and follows either one moving.
    Transform_LookAt(own, BillboardLookPoint(camera, Transform_get_position(own, nullptr)), nullptr);
}

// A panel's logic and its GUI, made on first use over the stored finished
// flag (the touch panel keeps its own, never shown).
struct TestPanelPeer
{
    // The logic is built over gui and ownFinished; both are declared before it and so exist by
    // then, and are destroyed after it.
    TestPanelPeer() : logic(gui, ownFinished) {}
    explicit TestPanelPeer(bool& finished) : logic(gui, finished) {}
    bool ownFinished = false;
    EngineGui gui;
    VideoTestPanel logic;
};

// The single way to a panel's logic, so the callbacks need no fixed order: whichever comes first
// creates the peer.
template <class T>
TestPanelPeer& PanelPeerOf(T* self)
{
    zarvik::NullCheck(self);
    if (self->m_Peer == nullptr)
    {
        // This has to be decided at compile time, because the finished member is used only for
        // VideoTestPanelObject. There the logic works directly on the managed object's field, so
        // the peer must not outlive that object.
        if constexpr (std::is_same_v<T, VideoTestPanelObject>)
            self->m_Peer = new TestPanelPeer(self->finished);
        else
            self->m_Peer = new TestPanelPeer();
    }
    auto& peer = *static_cast<TestPanelPeer*>(self->m_Peer);
    // Refreshed on every access, because the peer lasts for many frames and would otherwise hold
    // on to the logic of a player destroyed meanwhile.
    peer.logic.videoPlayback = LogicOf(self->videoPlayback);
    return peer;
}
// Registered as OnDestroy for both panels. Clearing the pointer makes a second call harmless, and
// a panel that never ran has null here, which delete accepts.
template <class T>
void DestroyPanelPeer(T* self, const ZarvikMethod*)
{
    delete static_cast<TestPanelPeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}

template <class T>
void TestPanel_Start(T* self, const ZarvikMethod*)
{
    PanelPeerOf(self).logic.Start();
}
void TestPanel_OnGUI(VideoTestPanelObject* self, const ZarvikMethod*)
{
    PanelPeerOf(self).logic.OnGUI();
}
void TouchPanel_OnGUI(VideoTouchPanelObject* self, const ZarvikMethod*)
{
    PanelPeerOf(self).logic.OnGUI(true);
}
void TouchPanel_Update(VideoTouchPanelObject* self, const ZarvikMethod*)
{
    const int32_t count = Input_get_touchCount(nullptr, nullptr);
    // Without a touch the rotation is neither read nor written.
    if (count <= 0)
        return;
    std::vector<float> moves;
    // One horizontal movement per finger, in touch order, so moves holds exactly the count entries
    // that TurnedYaw is told to read.
    for (int32_t i = 0; i < count; ++i)
        moves.push_back(Input_GetTouch(nullptr, i, nullptr).m_PositionDelta.x);
    Transform* own = Component_get_transform(self, nullptr);
    // Read, changed and written back as a whole: only y turns, while x and z keep their values.
    Vector3 angles = Transform_get_localEulerAngles(own, nullptr);
    angles.y = TurnedYaw(angles.y, moves.data(), count);
    Transform_set_localEulerAngles(own, angles, nullptr);
}
}

// The quoted names are what scripts and scenes know the classes, fields and callbacks by, so
// renaming a C++ function is free while changing a string breaks that link.
void RegisterSceneBehaviours(ZarvikImage* image)
{
    constexpr const char* kNamespace = "";
    zarvik::ClassDef<ViewportFitterObject>(image, kNamespace, "ViewportFitter", MonoBehaviour::zarvik_class)
        .field("referenceCamera", &ViewportFitterObject::referenceCamera)
        .field("topLeftCorner", &ViewportFitterObject::topLeftCorner)
        .field("bottomRightCorner", &ViewportFitterObject::bottomRightCorner)
        .field("sizeFactor", &ViewportFitterObject::sizeFactor)
        .field("targetCamera", &ViewportFitterObject::targetCamera, kZarvikFieldPrivate)
        .method<&ViewportFitter_ctor>(".ctor")
        .method<&ViewportFitter_Start>("Start")
        .method<&ViewportFitter_Update>("Update")
        .done();
    // The last size is a stored field because RunScreenFit builds its rule anew for each call.
    zarvik::ClassDef<ScreenFitObject>(image, kNamespace, "ScreenFit", MonoBehaviour::zarvik_class)
        .field("quad", &ScreenFitObject::quad)
        .field("lastWidth", &ScreenFitObject::lastWidth, kZarvikFieldPrivate)
        .field("lastHeight", &ScreenFitObject::lastHeight, kZarvikFieldPrivate)
        .method<&Plain_ctor>(".ctor")
        .method<&ScreenFit_Start>("Start")
        .method<&ScreenFit_Update>("Update")
        .done();
    zarvik::ClassDef<MeshMirrorObject>(image, kNamespace, "MeshMirror", MonoBehaviour::zarvik_class)
        .method<&Plain_ctor>(".ctor")
        .method<&MeshMirror_Start>("Start")
        .done();
    zarvik::ClassDef<TextureFollowerObject>(image, kNamespace, "TextureFollower", MonoBehaviour::zarvik_class)
        .field("videoPlayback", &TextureFollowerObject::videoPlayback)
        .method<&Plain_ctor>(".ctor")
        .method<&TextureFollower_Update>("Update")
        .done();
    zarvik::ClassDef<PanelFadeOutObject>(image, kNamespace, "PanelFadeOut", MonoBehaviour::zarvik_class)
        .field("panel", &PanelFadeOutObject::panel)
        .method<&Plain_ctor>(".ctor")
        .method<&PanelFadeOut_Update>("Update")
        .method<&PanelFadeOut_ResetAlpha>("ResetAlpha")
        .done();
    zarvik::ClassDef<PausePanelObject>(image, kNamespace, "PausePanel", MonoBehaviour::zarvik_class)
        .field("videoPlayback", &PausePanelObject::videoPlayback)
        .field("panel", &PausePanelObject::panel)
        .method<&Plain_ctor>(".ctor")
        .method<&PausePanel_ShowPausePanel>("ShowPausePanel")
        .method<&PausePanel_HidePausePanel>("HidePausePanel")
        .done();
    zarvik::ClassDef<FixedRotationObject>(image, kNamespace, "FixedRotation", MonoBehaviour::zarvik_class)
        .field("active", &FixedRotationObject::active)
        .method<&FixedRotation_ctor>(".ctor")
        .method<&FixedRotation_Update>("Update")
        .done();
    zarvik::ClassDef<BillboardObject>(image, kNamespace, "Billboard", MonoBehaviour::zarvik_class)
        .field("viewCamera", &BillboardObject::viewCamera)
        .method<&Plain_ctor>(".ctor")
        .method<&Billboard_Start>("Start")
        .method<&Billboard_Update>("Update")
        .done();
    // Here finished is a field scripts can reach, whereas the touch panel below registers none and
    // uses the flag inside its peer. OnDestroy must stay registered for both, as it is what frees
    // m_Peer.
    zarvik::ClassDef<VideoTestPanelObject>(image, kNamespace, "VideoTestPanel", MonoBehaviour::zarvik_class)
        .field("videoPlayback", &VideoTestPanelObject::videoPlayback)
        .field("finished", &VideoTestPanelObject::finished)
        .field("m_Peer", &VideoTestPanelObject::m_Peer, kZarvikFieldPrivate)
        .method<&Plain_ctor>(".ctor")
        .method<&TestPanel_Start<VideoTestPanelObject>>("Start")
        .method<&TestPanel_OnGUI>("OnGUI")
        .method<&DestroyPanelPeer<VideoTestPanelObject>>("OnDestroy")
        .done();
    zarvik::ClassDef<VideoTouchPanelObject>(image, kNamespace, "VideoTouchPanel", MonoBehaviour::zarvik_class)
        .field("videoPlayback", &VideoTouchPanelObject::videoPlayback)
        .field("m_Peer", &VideoTouchPanelObject::m_Peer, kZarvikFieldPrivate)
        .method<&Plain_ctor>(".ctor")
        .method<&TestPanel_Start<VideoTouchPanelObject>>("Start")
        .method<&TouchPanel_Update>("Update")
        .method<&TouchPanel_OnGUI>("OnGUI")
        .method<&DestroyPanelPeer<VideoTouchPanelObject>>("OnDestroy")
        .done();
}
}
